// wirewright-cli: renders, converts and plays patches without the GUI.
#include <iostream>

#include "cli/commands.h"

// Builds the app, lets each subcommand's callback store its action in `run`, and calls that action
// once parsing succeeds. refuseEmptyValues must come after every add call, since it checks only
// the options already registered. Help and version leave with app.exit's code; other parse errors
// exit 2.
int main(int argc, char** argv) {
    CLI::App app{"Wirewright command-line tool: render, convert and play patches.", "wirewright-cli"};
    app.set_version_flag("--version", std::string("wirewright-cli ") + WW_VERSION);
    app.require_subcommand(1);
    ww::cli::CommandAction run;
    ww::cli::addRenderCommand(app, run);
    ww::cli::addConvertCommand(app, run);
    ww::cli::addPlayCommand(app, run);
    ww::cli::addMidiPortsCommand(app, run);
    ww::cli::refuseEmptyValues(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);  // --help, --version
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return ww::cli::kExitUsage;
    }
    return run ? run() : ww::cli::kExitUsage;
}
