#include "console/console.h"

int32_t format_number(char* buffer, uint32_t value, uint32_t base, bool negative, int32_t width,
                      bool left_adjust, char pad, bool upper) {
  // Division yields the last digit first, so the field is built backwards and then reversed.
  int32_t used = 0;
  do {
    const uint32_t digit = value % base;
    buffer[used++] = static_cast<char>(digit < 10 ? '0' + digit : (upper ? 'A' : 'a') + digit - 10);
    value /= base;
  } while (value != 0);
  if (negative) buffer[used++] = '-';

  const int32_t length = used < width ? width : used;
  const char fill = left_adjust ? ' ' : pad;
  for (int32_t i = used; i < length; ++i) buffer[i] = fill;
  if (negative && fill == '0') {
    // Zeros belong between the sign and the digits.
    buffer[used - 1] = '0';
    buffer[length - 1] = '-';
  }

  for (int32_t low = 0, high = (left_adjust ? used : length) - 1; low < high; ++low, --high) {
    const char held = buffer[low];
    buffer[low] = buffer[high];
    buffer[high] = held;
  }
  return length;
}
