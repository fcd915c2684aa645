#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantrel {

struct Finished {
  int status;  // The exit status, or 128 plus the signal that ended the program.
  std::string out;
  std::string err;
};

// Runs a program in `directory`, with no shell in between, and waits for it.
Finished run_program(std::vector<std::string> command, const std::filesystem::path& directory);

}  // namespace vantrel
