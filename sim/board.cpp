/*
 * Runs MIPS code in Unicorn on RAM that the host shares, with a small device window beside it.
 * `run` hands control to Unicorn, which calls enter_block before each block; that counts
 * instructions, decides whether to stop and leaves the reason in stop_ for `run` to return. Loads
 * and stores in the window arrive at read_device and write_device. The callbacks hold a pointer to
 * the Board, so it must stay at one address while its engine lives.
 */
#include "sim/board.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "board/board.h"

#ifdef __SANITIZE_ADDRESS__
// Unicorn 2.0 does not free its bitmap of a page whose code was overwritten, as startup's is.
extern "C" const char* __lsan_default_suppressions() { return "leak:tb_invalidate_phys_page_fast"; }
#endif

namespace vantrel {
namespace {

// Strips the segment bits of a kseg0 or kseg1 address: 0x80060000 and 0xa0060000 both give
// 0x00060000.
constexpr uint32_t kPhysicalMask = 0x1fffffff;

constexpr uint32_t kDevices = 0x18000000;
constexpr uint32_t kDevicesSize = kMiB;
constexpr uint32_t kUartTransmit = UART_BASE & kPhysicalMask;
constexpr uint32_t kUartLineStatus = kUartTransmit + 0x14;
constexpr uint32_t kUartIdle = 0x60;
constexpr uint32_t kChipIdentity = 0x18060090;
constexpr uint32_t kQca9563 = 0x1150;

void check(uc_err error) {
  if (error != UC_ERR_OK) throw std::runtime_error(std::string("Unicorn: ") + uc_strerror(error));
}

uc_engine* open_engine() {
  uc_engine* engine = nullptr;
  check(uc_open(UC_ARCH_MIPS, static_cast<uc_mode>(UC_MODE_MIPS32 | UC_MODE_BIG_ENDIAN), &engine));
  return engine;
}

// The cast to void* drops the callback's signature, so the compiler cannot tell whether it suits
// the hook type.
template <typename Callback>
void add_hook(uc_engine* engine, int type, Board* board, Callback* callback) {
  uc_hook hook = 0;
  // A range whose start, 1, lies above its end, 0, makes Unicorn apply the hook to every address.
  check(uc_hook_add(engine, &hook, type, reinterpret_cast<void*>(callback), board, 1, 0));
}

Board& board_of(void* pointer) { return *static_cast<Board*>(pointer); }

}  // namespace

Board::Board(Uart uart, uint32_t ram_size)
    : uart_(std::move(uart)),
      ram_(ram_size, kRamFill),
      engine_(open_engine(), [](uc_engine* engine) { uc_close(engine); }) {
  // The plainest core of the family: a DSP or floating-point instruction traps.
  check(uc_ctl_set_cpu_model(engine_.get(), UC_CPU_MIPS32_24KC));
  // The engine works directly on the storage of ram_, which must therefore never be resized. As
  // engine_ is declared after ram_, it is closed before that storage is freed.
  check(uc_mem_map_ptr(engine_.get(), 0, ram_.size(), UC_PROT_ALL, ram_.data()));
  check(uc_mmio_map(
      engine_.get(), kDevices, kDevicesSize,
      [](uc_engine*, uint64_t offset, unsigned, void* self) -> uint64_t {
        return board_of(self).read_device(kDevices + static_cast<uint32_t>(offset));
      },
      this,
      [](uc_engine*, uint64_t offset, unsigned, uint64_t value, void* self) {
        board_of(self).write_device(kDevices + static_cast<uint32_t>(offset),
                                    static_cast<uint32_t>(value));
      },
      this));
  add_hook(
      engine_.get(), UC_HOOK_BLOCK, this,
      +[](uc_engine*, uint64_t address, uint32_t size, void* self) {
        board_of(self).enter_block(static_cast<uint32_t>(address), size);
      });
}

ByteView Board::read(uint32_t address, size_t length) const {
  const uint32_t offset = address - RAM_BASE;
  // An address below RAM_BASE wraps round to a huge offset, so with a 64-bit size_t this
  // comparison catches both ends.
  if (offset + length > ram_.size()) {
    throw std::out_of_range(grouped(length) + " bytes at " + hex(address) + " are not in the RAM");
  }
  return ByteView(ram_).subspan(offset, length);
}

void Board::write(uint32_t address, ByteView bytes) {
  // Called for its bounds check alone, so a write that does not fit throws before it changes a
  // byte.
  read(address, bytes.size());
  std::ranges::copy(bytes, ram_.begin() + (address - RAM_BASE));
}

uint32_t Board::get(int general_register) const {
  uint32_t value = 0;
  check(uc_reg_read(engine_.get(), UC_MIPS_REG_0 + general_register, &value));
  return value;
}

void Board::set(int general_register, uint32_t value) {
  check(uc_reg_write(engine_.get(), UC_MIPS_REG_0 + general_register, &value));
}

void Board::mirror_ram() {
  // With 64 MiB of RAM the copies start at 64, 128, 192, 256 and 320 MiB, and the last ends where
  // the devices begin. They are mapped for reading, so a store there is still a fault.
  for (size_t base = ram_.size(); base + ram_.size() <= kDevices; base += ram_.size()) {
    check(uc_mem_map_ptr(engine_.get(), base, ram_.size(), UC_PROT_READ, ram_.data()));
  }
}

void Board::watch_instructions(std::function<void(uint32_t)> observer) {
  instruction_observer_ = std::move(observer);
  add_hook(
      engine_.get(), UC_HOOK_CODE, this, +[](uc_engine*, uint64_t address, uint32_t, void* self) {
        board_of(self).instruction_observer_(static_cast<uint32_t>(address));
      });
}

void Board::watch_accesses(std::function<void(const Access&)> observer) {
  access_observer_ = std::move(observer);
  add_hook(
      engine_.get(), UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE, this,
      +[](uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t value, void* self) {
        board_of(self).access_observer_({type == UC_MEM_WRITE, static_cast<uint32_t>(address),
                                         static_cast<uint32_t>(size),
                                         static_cast<uint32_t>(value)});
      });
}

Stop Board::run(uint32_t start, uint64_t instruction_budget) {
  budget_ = instruction_budget;
  // Unicorn returns by itself, and without an error, only at a `wait`.
  stop_ = {.reason = Stop::kParked};
  // No instruction can start at this unaligned address, so Unicorn's own end condition is never
  // met.
  constexpr uint64_t kNoEndAddress = 0xffffffff;
  const uc_err error = uc_emu_start(engine_.get(), start, kNoEndAddress, 0, 0);
  if (error != UC_ERR_OK) {
    stop_.reason = Stop::kFault;
    stop_.fault = uc_strerror(error);
  }
  return stop_;
}

void Board::enter_block(uint32_t address, uint32_t size) {
  // `run` has cleared stop_, so the first block finds 0 here. That is why a run that starts at the
  // kernel load address does not count as a hand-off.
  const uint32_t previous = std::exchange(stop_.block, address);
  // The budget is tested last and per block. With 9 of 10 instructions counted, a block of 5 still
  // runs whole and brings the count to 14. The block that causes a stop is not counted.
  if (address == KERNEL_LOAD_ADDRESS && previous >= LINK_ADDRESS) {
    stop_.reason = Stop::kHandOff;
  } else if (address == previous && size == 8 && branches_to_itself(address)) {
    stop_.reason = Stop::kParked;
  } else if (stop_.instructions >= budget_) {
    stop_.reason = Stop::kOutOfBudget;
  } else {
    stop_.instructions += size / 4;
    return;
  }
  uc_emu_stop(engine_.get());
}

bool Board::branches_to_itself(uint32_t address) const {
  constexpr uint32_t kBranchToItself = 0x1000ffff;
  // A jump holds bits 2 to 27 of its target: at 0x80010000 the word is 0x08004000.
  const uint32_t jump_to_itself = 0x08000000 | (address >> 2 & 0x03ffffff);
  // The remainder brings an address in a mirror image back to the RAM itself.
  const uint32_t instruction = word(RAM_BASE + (address & kPhysicalMask) % ram_size());
  return instruction == kBranchToItself || instruction == jump_to_itself;
}

uint32_t Board::read_device(uint32_t address) {
  if (address == kChipIdentity) return kQca9563;
  if (address != kUartLineStatus) return 0;
  // After a character two reads find the UART busy, and the third finds it idle.
  if (uart_busy_for_ == 0) return kUartIdle;
  --uart_busy_for_;
  return uart_.busy_status;
}

void Board::write_device(uint32_t address, uint32_t value) {
  if (address != kUartTransmit || uart_busy_for_ > 0) return;
  uart_busy_for_ = Uart::kBusyReads;
  uart_.transmit(static_cast<char>(value));
}

}  // namespace vantrel
