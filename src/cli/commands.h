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

// Number values as people write them: an optional minus sign and decimal digits (no
// blanks, no "0x", no "+"); the decimal one also takes a fraction and an exponent.
// CLI11's own conversion lets " 512" and "0x200" pass.
CLI::Validator wholeNumber();
CLI::Validator decimalNumber();
// Every option of the app and its subcommands that takes a value refuses an empty one:
// CLI11 turns "" into the type's default, so `--buffer-size ''` would pass as absent.
void refuseEmptyValues(CLI::App& app);

void addRenderCommand(CLI::App& app, CommandAction& run);
void addConvertCommand(CLI::App& app, CommandAction& run);
void addPlayCommand(CLI::App& app, CommandAction& run);
void addMidiPortsCommand(CLI::App& app, CommandAction& run);

}  // namespace ww::cli
