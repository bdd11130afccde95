// wirewright-cli convert: reads a patch text (older product's texts included) and writes
// it back with our writer: the whole patch, no settings.
#include <memory>

#include "cli/commands.h"
#include "cli/patch_loading.h"

namespace ww::cli {

namespace {

struct ConvertOptions {
    std::string in;
    std::string out;
};

int convert(const ConvertOptions& o) {
    LoadedPatch loaded(o.in);
    if (!loaded.result.ok()) return kExitFailure;
    if (const std::error_code ec = loaded.session.savePatchFile(o.out, false, false)) {
        printError("cannot write " + o.out + ": " + ec.message());
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace

void addConvertCommand(CLI::App& app, CommandAction& run) {
    auto options = std::make_shared<ConvertOptions>();
    auto* sub = app.add_subcommand("convert",
                                   "Read a patch (older texts included) and write it in the current format");
    sub->add_option("IN", options->in, "Patch text to read")->required();
    sub->add_option("OUT", options->out, "Patch file to write")->required();
    sub->callback([&run, options] { run = [options] { return convert(*options); }; });
}

}  // namespace ww::cli
