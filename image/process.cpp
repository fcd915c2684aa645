/*
 * Runs a child process with its standard output and standard error sent to two files in a
 * temporary directory, and reads them back once it has ended. With files instead of pipes, a child
 * that prints a lot on both cannot block for want of a reader.
 */
#include "image/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>

#include "image/files.h"

namespace vantrel {
namespace {

std::string read_text(const std::filesystem::path& path) {
  const Bytes bytes = read_file(path);
  return {bytes.begin(), bytes.end()};
}

}  // namespace

Finished run_program(std::vector<std::string> command, const std::filesystem::path& directory) {
  std::vector<char*> arguments;
  arguments.reserve(command.size() + 1);
  // These pointers reach into the strings of `command`, which must stay unchanged until the spawn.
  for (std::string& word : command) arguments.push_back(word.data());
  arguments.push_back(nullptr);

  const TemporaryDirectory logs;
  const auto out = logs.path() / "out";
  const auto err = logs.path() / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT, 0600);
  // File actions run in order, so both logs are opened before the child's directory changes.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t child = 0;
  int error = posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);

  int status = 0;
  if (error == 0 && waitpid(child, &status, 0) < 0) error = errno;
  if (error != 0)
    throw std::system_error(error, std::generic_category(), "cannot run " + command[0]);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), read_text(out),
          read_text(err)};
}

}  // namespace vantrel
