#include "board/board.h"
#include "console/console.h"

namespace {

constexpr uint32_t kTransmitHolding = UART_BASE + 0x00;
constexpr uint32_t kLineStatus = UART_BASE + 0x14;
constexpr int32_t kHoldingEmpty = 0x20;

volatile int32_t& uart_register(uint32_t address) {
  return *reinterpret_cast<volatile int32_t*>(address);
}

void wait_until_holding_empty() {
  while ((uart_register(kLineStatus) & kHoldingEmpty) == 0) {
  }
}

}  // namespace

void uart_put_char(char character) {
  static_assert(char{-1} < 0, "the character is stored with its sign");
  wait_until_holding_empty();
  uart_register(kTransmitHolding) = character;  // NOLINT(bugprone-signed-char-misuse)
  wait_until_holding_empty();
}
