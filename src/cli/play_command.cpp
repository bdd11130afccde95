#include <iostream>

#include "cli/commands.h"

namespace ww::cli {

// Not built yet.
void addPlayCommand(CLI::App& app, CommandAction& run) {
    auto* sub = app.add_subcommand("play", "(not available yet)");
    sub->callback([&run] {
        run = [] {
            std::cerr << "wirewright-cli: play is not available yet\n";
            return kExitFailure;
        };
    });
}

}  // namespace ww::cli
