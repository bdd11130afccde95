#include <iostream>

#include "cli/commands.h"

namespace ww::cli {

// Not built yet.
void addRenderCommand(CLI::App& app, CommandAction& run) {
    auto* sub = app.add_subcommand("render", "(not available yet)");
    sub->callback([&run] {
        run = [] {
            std::cerr << "wirewright-cli: render is not available yet\n";
            return kExitFailure;
        };
    });
}

}  // namespace ww::cli
