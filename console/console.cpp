#include "console/console.h"

void console_printf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  lp_Print(format, arguments);
  va_end(arguments);
}

void console_write(uint32_t /*context*/, const char* bytes, int32_t length) {
  if (length == 1 && bytes[0] == '\0') return;
  for (int32_t i = 0; i < length; ++i) {
    uart_put_char(bytes[i]);
    if (bytes[i] == '\n') uart_put_char('\r');
  }
}
