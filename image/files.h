// Files, for the host tools. Every failure throws a message that names the file.
#pragma once

#include <filesystem>
#include <limits>

#include "image/bytes.h"

namespace vantrel {

// Reads no more than `most` bytes.
Bytes read_file(const std::filesystem::path& path,
                size_t most = std::numeric_limits<size_t>::max());

void write_file(const std::filesystem::path& path, ByteView bytes);

// Either `path` holds all of `bytes` afterwards, or nothing on the disk has changed.
void replace_file(const std::filesystem::path& path, ByteView bytes);

// A new directory that goes, with its contents, when this object does.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace vantrel
