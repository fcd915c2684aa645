#pragma once

#include "image/bytes.h"

namespace vantrel {

// The raw image: the loader's code and strings, linked for this stream, and then the stream.
Bytes link_loader(ByteView stream);

}  // namespace vantrel
