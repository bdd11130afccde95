#include <iostream>

#include "cli/commands.h"

namespace ww::cli {

// Not built yet.
void addConvertCommand(CLI::App& app, CommandAction& run) {
    auto* sub = app.add_subcommand("convert", "(not available yet)");
    sub->callback([&run] {
        run = [] {
            std::cerr << "wirewright-cli: convert is not available yet\n";
            return kExitFailure;
        };
    });
}

}  // namespace ww::cli
