#include "image/link.h"

#include <stdexcept>

#include "image/elf.h"
#include "image/files.h"
#include "image/process.h"

namespace vantrel {
namespace {

// The tool carries the compiled loader and its script, so that it works wherever it is copied.
constexpr uint8_t kLoaderArchive[] = {
#include "libloader.a.inc"
};
constexpr uint8_t kLinkerScript[] = {
#include "loader.ld.inc"
};

}  // namespace

Bytes link_loader(ByteView stream) {
  // The linker sees only these fixed names, never one of the user's.
  const TemporaryDirectory directory;
  write_file(directory.path() / "libloader.a", kLoaderArchive);
  write_file(directory.path() / "loader.ld", kLinkerScript);
  write_file(directory.path() / "stream.lzma", stream);
  const Finished linker =
      run_program({"mips-linux-gnu-ld", "--gc-sections", "-T", "loader.ld", "-o", "loader.elf"},
                  directory.path());
  if (linker.status != 0) {
    throw std::runtime_error("the linker failed with status " + std::to_string(linker.status) +
                             ": " + linker.err.substr(0, linker.err.find('\n')));
  }
  return read_segment(read_file(directory.path() / "loader.elf")).bytes;
}

}  // namespace vantrel
