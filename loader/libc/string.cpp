#include "loader/libc/string.h"

// The decoder copies only the last few bytes of a cut stream, so speed does not matter.
void* memcpy(void* destination, const void* source, size_t length) {
  auto* to = static_cast<char*>(destination);
  const auto* from = static_cast<const char*>(source);
  for (size_t i = 0; i < length; ++i) to[i] = from[i];
  return destination;
}
