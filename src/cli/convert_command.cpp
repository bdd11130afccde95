// wirewright-cli convert: reads a patch text (older product's texts included) and writes
// it back with our writer: the whole patch, no settings.
#include <unistd.h>

#include <memory>

#include "cli/commands.h"
#include "cli/patch_loading.h"
#include "file/PatchWriter.h"
#include "file/ReplacingFile.h"

namespace ww::cli {

namespace {

struct ConvertOptions {
    std::string in;
    std::string out;
};

// The text goes to standard output under the name "-", as the file save names its text
// after the path it was given.
std::error_code writeToStandardOutput(LoadedPatch& loaded) {
    const std::string text = patchText({loaded.synth->modules(), loaded.session.viewOffset, &loaded.settings},
                                       {std::string(kStandardStream), false, false});
    ReplacingFile out(STDOUT_FILENO);
    out.write(text);
    return out.commit();
}

int convert(const ConvertOptions& o) {
    LoadedPatch loaded(o.in);
    if (!loaded.result.ok()) return kExitFailure;
    const std::error_code ec = o.out == kStandardStream ? writeToStandardOutput(loaded)
                                                        : loaded.session.savePatchFile(o.out, false, false);
    if (ec) {
        printError("cannot write " + outputName(o.out) + ": " + ec.message());
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace

void addConvertCommand(CLI::App& app, CommandAction& run) {
    auto options = std::make_shared<ConvertOptions>();
    auto* sub = app.add_subcommand("convert",
                                   "Read a patch (older texts included) and write it in the current format");
    sub->add_option("IN", options->in, "Patch text to read (- reads standard input)")->required();
    sub->add_option("OUT", options->out, "Patch file to write (- writes standard output)")->required();
    sub->callback([&run, options] { run = [options] { return convert(*options); }; });
}

}  // namespace ww::cli
