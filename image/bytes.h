#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace vantrel {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

constexpr uint32_t kMiB = 1 << 20;

// Appends the low `width` bytes of `value`.
inline void append_big_endian(Bytes& bytes, uint32_t value, int width = 4) {
  while (width-- > 0) bytes.push_back(static_cast<uint8_t>(value >> (8 * width)));
}

inline uint32_t big_endian(ByteView field) {
  uint32_t value = 0;
  for (const uint8_t byte : field) value = value << 8 | byte;
  return value;
}

// "0x80060000"
inline std::string hex(uint32_t value) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08x", value);
  return text;
}

// "24,772,608"
inline std::string grouped(uint64_t value) {
  std::string text = std::to_string(value);
  for (size_t end = text.size(); end > 3; end -= 3) text.insert(end - 3, ",");
  return text;
}

}  // namespace vantrel
