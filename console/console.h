// Text on the serial line: console_printf -> lp_Print -> console_write -> uart_put_char.
#pragma once

#include <stdarg.h>
#include <stdint.h>

// A conversion is %[l][-][0][width][.digits] and one of b c d D o O s u U x X; the l and the
// precision have no effect, and any other conversion character prints itself. A literal run or a
// field of more than 256 bytes stops the board.
void console_printf(const char* format, ...);
extern "C" void lp_Print(const char* format, va_list arguments);

// Writes the field to `buffer`, without a terminator, and returns its length: the larger of
// `width` and the number's own length, which is at most 33.
int32_t format_number(char* buffer, uint32_t value, uint32_t base, bool negative, int32_t width,
                      bool left_adjust, char pad, bool upper);

// Sends each line feed as LF CR. A run of one NUL, with which lp_Print ends, sends nothing.
void console_write(uint32_t context, const char* bytes, int32_t length);

// Returns once the UART has taken the character out of its holding register.
void uart_put_char(char character);
