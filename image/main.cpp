#include <unistd.h>

#include <charconv>
#include <csignal>
#include <iomanip>

#include "board/board.h"
#include "image/command.h"
#include "image/compress.h"
#include "image/elf.h"
#include "image/files.h"
#include "image/limits.h"
#include "image/link.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

struct Options {
  std::string kernel;
  std::string image;
  LzmaProperties properties;
  std::string ram = "32M";
};

uint64_t parse_ram_size(const std::string& text) {
  const std::map<std::string, int> shifts = {{"", 0}, {"k", 10}, {"m", 20}, {"g", 30}};
  uint32_t count = 0;
  const auto [suffix, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  std::string unit = suffix;
  for (char& letter : unit) letter = static_cast<char>(std::tolower(static_cast<uint8_t>(letter)));
  if (error != std::errc() || count == 0 || !shifts.contains(unit)) {
    throw CLI::ValidationError("--ram",
                               "'" + text + "' is no size such as 33554432, 32768K or 32M");
  }
  return uint64_t{count} << shifts.at(unit);
}

CLI::Validator digit_up_to(char highest) {
  const std::string range = std::string("0 to ") + highest;
  return {[=](const std::string& text) {
            const bool valid = text.size() == 1 && text[0] >= '0' && text[0] <= highest;
            return valid ? "" : "'" + text + "' is not a number from " + range;
          },
          range};
}

Bytes read_kernel(const fs::path& path) {
  // Far more than fits, so that a refusal can say by how much; but a device may never end.
  constexpr size_t kMostRead = size_t{128} * kMiB;
  Bytes kernel = read_file(path, kMostRead);
  const std::string name = "'" + path.string() + "'";
  if (kernel.empty()) throw std::runtime_error(name + " is empty; give a raw kernel");
  if (is_elf(kernel)) {
    throw std::runtime_error(name +
                             " is an ELF file; make a raw kernel of it with "
                             "'mips-linux-gnu-objcopy -O binary'");
  }
  if (kernel.size() == kMostRead) {
    throw std::runtime_error(name + " has " + grouped(kMostRead) +
                             " bytes or more; give a raw kernel of at most " +
                             grouped(KERNEL_ROOM));
  }
  check_kernel_fits(kernel.size());
  return kernel;
}

Bytes compress_showing_progress(ByteView kernel, const LzmaProperties& properties) {
  if (isatty(STDERR_FILENO) == 0) return compress_kernel(kernel, properties);
  Bytes stream = compress_kernel(kernel, properties, [&](uint64_t done) {
    std::cerr << "\rCompressing... " << done * 100 / kernel.size() << '%';
  });
  std::cerr << "\r\033[K";
  return stream;
}

void print_figure(const char* label, uint64_t bytes, const std::string& remark = "") {
  std::cout << "  " << std::left << std::setw(11) << label << std::right << std::setw(11)
            << grouped(bytes) << " bytes" << remark << '\n';
}

void make_image(const Options& options) {
  const uint64_t ram_size = parse_ram_size(options.ram);
  const Bytes kernel = read_kernel(options.kernel);
  std::error_code no_image_yet;
  if (fs::equivalent(options.kernel, options.image, no_image_yet)) {
    throw std::runtime_error("'" + options.image + "' is the kernel itself; give -o another name");
  }

  const Bytes stream = compress_showing_progress(kernel, options.properties);
  const Bytes raw_image = link_loader(stream);
  check_image_fits(raw_image.size(), options.properties, ram_size);
  const Bytes image = wrap_raw_image(raw_image);
  replace_file(options.image, image);

  std::cout << "Wrote " << options.image << '\n';
  print_figure("kernel", kernel.size());
  print_figure("stream", stream.size());
  print_figure("loader", raw_image.size() - stream.size());
  print_figure("ELF file", image.size());
  print_figure("room left", KERNEL_ROOM - kernel.size(), " for the kernel");
  print_figure("RAM needed", ram_needed(raw_image.size(), options.properties),
               " of " + grouped(ram_size));
}

void declare_options(CLI::App& app, Options& options) {
  app.description("Makes a boot image of a raw MIPS32 big-endian kernel.");
  app.add_option("KERNEL", options.kernel,
                 "Raw kernel, entered at its first byte at " + hex(KERNEL_LOAD_ADDRESS))
      ->type_name("FILE")
      ->required();
  app.add_option("-o,--output", options.image, "Boot image to write")
      ->type_name("IMAGE")
      ->required();
  app.option_defaults()->always_capture_default();
  app.add_option("--lc", options.properties.lc, "Literal context bits")->check(digit_up_to('8'));
  app.add_option("--lp", options.properties.lp, "Literal position bits")->check(digit_up_to('4'));
  app.add_option("--pb", options.properties.pb, "Position bits")->check(digit_up_to('4'));
  app.add_option("--ram", options.ram, "The board's RAM, in bytes or with K, M or G")
      ->type_name("SIZE");
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
  // A write beyond the file size limit must fail like any other, so that it is cleaned up.
  std::signal(SIGXFSZ, SIG_IGN);
  return vantrel::run_command("vantrel-image", argc, argv, vantrel::declare_options,
                              vantrel::make_image);
}
