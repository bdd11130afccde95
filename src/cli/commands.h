// The subcommands of wirewright-cli. Each adds itself to the app and, when chosen, runs
// and returns the process exit code: 0 success, 1 the patch could not be read or
// written, 2 wrong usage.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>

namespace ww::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Registers a subcommand; `run` is set to its action when it is the one chosen.
using CommandAction = std::function<int()>;

void addRenderCommand(CLI::App& app, CommandAction& run);
void addConvertCommand(CLI::App& app, CommandAction& run);
void addPlayCommand(CLI::App& app, CommandAction& run);

}  // namespace ww::cli
