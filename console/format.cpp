#include "board/mips.h"
#include "console/console.h"

namespace {

// The size of the conversion buffer, and the limit for a literal run as well.
constexpr int32_t kMaxLength = 256;

struct Layout {
  bool left_adjust;
  char pad;
  int32_t width;
};

void halt_if_too_long(int32_t length) {
  if (length <= kMaxLength) return;
  alignas(4) static constexpr char kMessage[] = "fatal error in lp_Print!";
  console_write(0, kMessage, sizeof kMessage - 1);
  park();
}

bool is_digit(char character) { return character >= '0' && character <= '9'; }

bool skip(const char*& format, char wanted) {
  if (*format != wanted) return false;
  ++format;
  return true;
}

// Moves `format` from behind a '%' to the conversion character.
Layout parse_layout(const char*& format) {
  Layout layout;
  skip(format, 'l');
  layout.left_adjust = skip(format, '-');
  layout.pad = skip(format, '0') ? '0' : ' ';
  for (layout.width = 0; is_digit(*format); ++format) {
    // A width that is already too large stops growing, so it cannot wrap back into range.
    if (layout.width <= kMaxLength) layout.width = layout.width * 10 + (*format - '0');
  }
  if (skip(format, '.')) {
    while (is_digit(*format)) ++format;
  }
  return layout;
}

// The base of a numeric conversion; 0 for any other.
uint32_t base_of(char conversion) {
  if (conversion == 'b') return 2;
  const int lower_case = conversion | ('a' - 'A');
  if (lower_case == 'o') return 8;
  if (lower_case == 'd' || lower_case == 'u') return 10;
  return lower_case == 'x' ? 16 : 0;
}

void send_number(char* buffer, char conversion, uint32_t word, const Layout& layout) {
  halt_if_too_long(layout.width);
  const bool negative = (conversion == 'd' || conversion == 'D') && static_cast<int32_t>(word) < 0;
  const int32_t length =
      format_number(buffer, negative ? 0 - word : word, base_of(conversion), negative, layout.width,
                    layout.left_adjust, layout.pad, conversion == 'X');
  console_write(0, buffer, length);
}

void send_text(char* buffer, const char* text, int32_t text_length, const Layout& layout) {
  const int32_t length = text_length < layout.width ? layout.width : text_length;
  halt_if_too_long(length);
  const int32_t start = layout.left_adjust ? 0 : length - text_length;
  for (int32_t i = 0; i < length; ++i) buffer[i] = ' ';
  for (int32_t i = 0; i < text_length; ++i) buffer[start + i] = text[i];
  console_write(0, buffer, length);
}

int32_t length_before(const char* text, char stop) {
  int32_t length = 0;
  while (text[length] != '\0' && text[length] != stop) ++length;
  return length;
}

}  // namespace

void lp_Print(const char* format, va_list arguments) {
  char buffer[kMaxLength];
  for (;;) {
    const int32_t run = length_before(format, '%');
    halt_if_too_long(run);
    console_write(0, format, run);
    format += run;
    if (!skip(format, '%')) break;

    const Layout layout = parse_layout(format);
    const char conversion = *format;
    if (conversion == '\0') continue;
    if (conversion == 'c') {
      const char character = static_cast<char>(va_arg(arguments, uint32_t));
      send_text(buffer, &character, 1, layout);
    } else if (conversion == 's') {
      const char* text = va_arg(arguments, const char*);
      send_text(buffer, text, length_before(text, '\0'), layout);
    } else if (base_of(conversion) != 0) {
      send_number(buffer, conversion, va_arg(arguments, uint32_t), layout);
    } else {
      console_write(0, format, 1);
    }
    ++format;
  }
  console_write(0, "", 1);
}
