#include "image/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

[[noreturn]] void fail(const char* action, const fs::path& path, int error = errno) {
  throw std::system_error(error, std::generic_category(),
                          std::string("cannot ") + action + " '" + path.string() + "'");
}

bool write_all(const File& file, ByteView bytes) {
  return file && (bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file.get()) == 1) &&
         std::fflush(file.get()) == 0;
}

mode_t mode_for_new_files() {
  const mode_t mask = umask(0);
  umask(mask);
  return DEFFILEMODE & ~mask;
}

}  // namespace

Bytes read_file(const fs::path& path, size_t most) {
  const File file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) fail("read", path);
  Bytes bytes;
  while (bytes.size() < most && std::feof(file.get()) == 0) {
    const size_t have = bytes.size();
    const size_t wanted = std::min<size_t>(most - have, 65536);
    bytes.resize(have + wanted);
    bytes.resize(have + std::fread(&bytes[have], 1, wanted, file.get()));
    if (std::ferror(file.get()) != 0) fail("read", path);
  }
  return bytes;
}

void write_file(const fs::path& path, ByteView bytes) {
  const File file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!write_all(file, bytes)) fail("write", path);
}

void replace_file(const fs::path& path, ByteView bytes) {
  // A rename would replace a symbolic link or a device itself, not what it stands for.
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::status_known(status)) fail("write", path, error.value());
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    throw std::runtime_error("cannot write '" + path.string() + "': it is not a regular file");
  }
  fs::path target = path;
  while (fs::is_symlink(target)) target = target.parent_path() / fs::read_symlink(target);

  std::string draft = target.parent_path() / ".vantrel-XXXXXX";
  const int descriptor = mkstemp(draft.data());
  if (descriptor < 0) fail("write", path);
  const File file(fdopen(descriptor, "wb"), std::fclose);
  if (!write_all(file, bytes) || fchmod(descriptor, mode_for_new_files()) != 0 ||
      fsync(descriptor) != 0 || std::rename(draft.c_str(), target.c_str()) != 0) {
    const int cause = errno;
    unlink(draft.c_str());
    fail("write", path, cause);
  }
}

TemporaryDirectory::TemporaryDirectory() {
  const char* chosen = std::getenv("TMPDIR");
  const fs::path parent = chosen != nullptr && *chosen != '\0' ? chosen : P_tmpdir;
  std::string name = fs::absolute(parent) / "vantrel-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) fail("make a temporary directory in", parent);
  path_ = name;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace vantrel
