#pragma once

#include <CLI/CLI.hpp>
#include <iostream>

namespace vantrel {

// The main routine of a host tool, and the one place where its errors are reported: status 2 for a
// bad command line, 1 for whatever `work` throws.
template <typename Options>
int run_command(const char* name, int argc, char** argv, void (*declare)(CLI::App&, Options&),
                void (*work)(const Options&)) {
  try {
    Options options;
    CLI::App app("", name);
    declare(app, options);
    try {
      app.parse(argc, argv);
    } catch (const CLI::Success& help) {
      return app.exit(help);
    }
    work(options);
    return 0;
  } catch (const CLI::ParseError& error) {
    std::cerr << name << ": " << error.what() << "; see --help\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << name << ": " << error.what() << '\n';
    return 1;
  }
}

}  // namespace vantrel
