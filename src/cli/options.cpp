// Checks of option values shared by the subcommands.
#include <regex>

#include "cli/commands.h"

namespace ww::cli {

namespace {

// The regex is compiled once and shared by every copy of the validator; regex_match needs the
// whole value to match, so "12x" fails.
CLI::Validator matching(const std::string& pattern, const std::string& what) {
    const auto re = std::make_shared<std::regex>(pattern);
    return CLI::Validator(
        [re, what](std::string& value) -> std::string {
            return std::regex_match(value, *re) ? std::string() : "'" + value + "' is not " + what;
        },
        "");
}

}  // namespace

CLI::Validator wholeNumber() { return matching("-?[0-9]+", "a whole number"); }

CLI::Validator decimalNumber() {
    // Takes "1.", ".5", "1e3" and "-2.5E-1"; ".", "e3" and "+1" fail, because a digit must stand
    // before or after the point.
    return matching(R"(-?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?)", "a number");
}

void refuseEmptyValues(CLI::App& app) {
    const CLI::Validator notEmpty(
        [](std::string& value) {
            return value.empty() ? std::string("an empty value is not allowed") : std::string();
        },
        "");
    // Only named options that take a value get the check: positionals and flags, whose expected
    // maximum is 0, do not.
    for (CLI::Option* option : app.get_options())
        if (!option->get_positional() && option->get_expected_max() > 0) option->check(notEmpty);
    // Recurses, so nested subcommands are covered as well.
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) refuseEmptyValues(*sub);
}

}  // namespace ww::cli
