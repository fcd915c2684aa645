// The simulated boot monitor.
#pragma once

#include "sim/board.h"

namespace vantrel {

// Loads the boot image's segment and returns its entry point. Sets a0 and a1 to a count and an
// array of strings (a name, then the command line), a2 to an empty environment and a3 to the size
// of the RAM. Throws, saying what is wrong, if `file` is no boot image.
uint32_t load_boot_image(Board& board, ByteView file);

}  // namespace vantrel
