/*
 * Boots an image in two runs on one board: the loader up to the hand-off, then the kernel. The
 * first run decides the exit status, since any end but a hand-off throws, while the end of the
 * second is merely reported. The guest's console goes to standard output and the reports go to
 * standard error, so either can be captured alone.
 */
#include "board/board.h"
#include "image/command.h"
#include "image/files.h"
#include "sim/board.h"
#include "sim/monitor.h"

namespace vantrel {
namespace {

struct Options {
  std::string image;
  // The largest kernel takes about half of this if it does not compress at all.
  uint64_t loader_budget = 10'000'000'000;
  uint64_t kernel_budget = 200'000'000;
};

std::string describe(const Stop& stop) {
  const std::string place = hex(stop.block);
  switch (stop.reason) {
    case Stop::kHandOff:
      // Met for the kernel alone, because `boot` describes a loader just when it did not reach the
      // hand-off.
      return "started over at " + place;
    case Stop::kParked:
      return "halted at " + place;
    case Stop::kFault:
      return "faulted near " + place + ": " + stop.fault;
    case Stop::kOutOfBudget:
      break;
  }
  return "was still running at " + place + " when its instruction budget ran out";
}

uint32_t load(Board& board, const std::string& path) {
  const Bytes file = read_file(path, board.ram_size());
  // The file is read outside this block, so a failure to read it is not reported as a bad image.
  try {
    return load_boot_image(board, file);
  } catch (const std::exception& error) {
    throw std::runtime_error("'" + path + "' is no boot image: " + error.what());
  }
}

void boot(const Options& options) {
  // Flushing after each character shows an unfinished line while the guest is still running.
  Board board({.transmit = [](char character) { std::cout << character << std::flush; }});
  const Stop loader = board.run(load(board, options.image), options.loader_budget);
  if (loader.reason != Stop::kHandOff) {
    throw std::runtime_error("the kernel was not entered: the loader " + describe(loader));
  }
  std::cerr << "vantrel-sim: " << grouped(loader.instructions)
            << " instructions from startup to the hand-off\n";

  // The verdict is on the loader: a kernel may well need more of a board than this one has.
  board.mirror_ram();
  // RAM and registers carry over from the loader, but the instruction count starts again at 0.
  const Stop kernel = board.run(KERNEL_LOAD_ADDRESS, options.kernel_budget);
  std::cerr << "vantrel-sim: the kernel " << describe(kernel) << '\n';
}

void declare_options(CLI::App& app, Options& options) {
  app.description(
      "Boots an image on a simulated board and shows the serial console.\n"
      "Exits with 0 only if the kernel was entered.");
  app.add_option("IMAGE", options.image, "Boot image made by vantrel-image")
      ->type_name("FILE")
      ->required();
  // Affects the options added after it, so IMAGE shows no default.
  app.option_defaults()->always_capture_default();
  const auto count = CLI::Range(int64_t{1}, INT64_MAX).description("");
  app.add_option("--loader-budget", options.loader_budget, "Instructions the loader may run")
      ->check(count);
  app.add_option("--kernel-budget", options.kernel_budget, "Instructions the kernel may run")
      ->check(count);
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
  return vantrel::run_command("vantrel-sim", argc, argv, vantrel::declare_options, vantrel::boot);
}
