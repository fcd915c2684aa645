// The shipped loader on the simulated board, with probes attached.
#pragma once

#include <array>
#include <set>

#include "sim/board.h"

namespace vantrel {

// The tests state the addresses themselves, so that a change to board/board.h does not pass unseen.
constexpr uint32_t kLoad = 0x80060000;
constexpr uint32_t kLink = 0x81800000;
constexpr uint32_t kRoom = 24'772'608;
constexpr uint32_t kUartTransmit = 0xb8020000;
constexpr uint32_t kUartStatus = 0xb8020014;

// As on the wire.
inline const std::string kBanner =
    "\n\r\n\rVantrel kernel loader for AR7XXX/AR9XXX\n\rMIPS32 big-endian, LZMA kernel\n\r";
inline const std::string kBooted =
    kBanner + "Decompressing kernel... done!\n\rStarting kernel at 80060000...\n\r\n\r";
inline const std::string kHalted = "\n\rSystem halted!\n\r";
inline const std::string kBadProperties =
    kBanner + "Incorrect LZMA stream properties!\n\r" + kHalted;
inline const std::string kBadSize = kBanner + "Incorrect kernel size!\n\r" + kHalted;
inline const std::string kDataError =
    kBanner + "Decompressing kernel... failed, data error!\n\r" + kHalted;

// The link address of a routine or of the stream's start, which is the same in every image.
uint32_t address_of(const std::string& name);

Bytes machine_code(std::initializer_list<uint32_t> instructions);
Bytes image_of(ByteView stream);
Bytes image_with(ByteView kernel);

using Registers = std::array<uint32_t, 32>;
Registers registers_of(const Board& board);

// The regions that an image may use. With a bad header, its kernel and workspace are empty.
struct Map {
  explicit Map(ByteView raw_image);

  uint32_t kernel_end = kLoad;
  uint32_t zero_area;
  uint32_t stack_top;
  uint32_t workspace_end;
};

// One boot of a boot image.
class Rig {
 public:
  // The monitor loads the image at `load_address`, whatever the file says.
  explicit Rig(Bytes image, uint32_t load_address = kLoad);

  // Fills `trace`, `at_main` and `stack_depth` during the boot, which then takes longer.
  void follow_instructions();

  // Fails the test unless the boot keeps to the memory map and ends as its console text says.
  void boot();

  Bytes read(uint32_t address, size_t length) const;

  std::string wire;
  const Bytes raw_image;
  const Map map;
  Board board;

  // Cache and coprocessor 0 instructions, barriers and the console's lines, in order.
  std::vector<std::string> trace;
  struct {
    Registers registers;
    Bytes zero_area;
  } at_main{};
  uint32_t stack_depth = 0;
  uint32_t highest_write = 0;

 private:
  void note_instruction(uint32_t address);
  void note_access(const Access& access);
  bool is_allowed(const Access& access) const;

  uint32_t load_address_;
  bool moving_;
  bool after_mtc0_ = false;
  size_t wire_traced_ = 0;
  std::set<uint32_t> flushed_lines_;
  std::string first_bad_access_;
};

}  // namespace vantrel
