// A simulated board: a 24Kc core, RAM and the transmit side of the UART. It has no caches and no
// timer, and it stops at an exception instead of taking it.
#pragma once

#include <functional>
#include <memory>

#include "image/bytes.h"

struct uc_struct;

namespace vantrel {

// General registers by number.
enum Register : int { kV0 = 2, kA0 = 4, kA1, kA2, kA3, kSp = 29, kRa = 31 };

struct Uart {
  // Status reads for which it stays busy: at the start, and after each character. A character
  // stored while it is busy is lost.
  static constexpr int kBusyReads = 2;
  uint32_t busy_status = 0;
  std::function<void(char)> transmit = [](char) {};
};

struct Access {
  bool is_write;
  uint32_t address;
  uint32_t size;
  uint32_t value;  // Of a write.
};

struct Stop {
  enum Reason {
    kHandOff,  // Code at or above the link address jumped to the kernel load address.
    kParked,   // In a branch to itself, or waiting for an interrupt.
    kFault,
    kOutOfBudget,
  };
  Reason reason;
  uint32_t block;         // The straight run of instructions in which, or before which, it stopped.
  uint64_t instructions;  // Every delay slot counts, even one that a branch-likely annuls.
  std::string fault;
};

class Board {
 public:
  // Enough for any image within the limits of the memory map.
  static constexpr uint32_t kDefaultRamSize = 64 * kMiB;
  static constexpr uint8_t kRamFill = 0xa5;

  explicit Board(Uart uart, uint32_t ram_size = kDefaultRamSize);
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // The RAM at kseg0 addresses; both throw beyond its ends.
  ByteView read(uint32_t address, size_t length) const;
  void write(uint32_t address, ByteView bytes);
  uint32_t word(uint32_t address) const { return big_endian(read(address, 4)); }
  uint32_t ram_size() const { return static_cast<uint32_t>(ram_.size()); }

  uint32_t get(int general_register) const;
  void set(int general_register, uint32_t value);

  // Linux sizes the RAM by looking for its mirror image. Until this call, an access there is a
  // fault, so that a loader cannot get away with one.
  void mirror_ram();

  // Observers, called before each instruction and each load or store. Set them before running.
  void watch_instructions(std::function<void(uint32_t address)> observer);
  void watch_accesses(std::function<void(const Access&)> observer);

  Stop run(uint32_t start, uint64_t instruction_budget);

 private:
  void enter_block(uint32_t address, uint32_t size);
  bool branches_to_itself(uint32_t address) const;
  uint32_t read_device(uint32_t address);
  void write_device(uint32_t address, uint32_t value);

  Uart uart_;
  int uart_busy_for_ = Uart::kBusyReads;
  Bytes ram_;
  std::unique_ptr<uc_struct, void (*)(uc_struct*)> engine_;
  std::function<void(uint32_t)> instruction_observer_;
  std::function<void(const Access&)> access_observer_;
  uint64_t budget_ = 0;
  Stop stop_{};
};

}  // namespace vantrel
