/*
 * Recognises a request for help among the arguments and formats the text that answers it.
 */
#include "usage.h"

#include <algorithm>

#include <fmt/format.h>

namespace {

constexpr std::string_view kHelpOptions[] = {"--help", "-h", "/?"};

// Options are listed two blanks in, their descriptions from column 31 on.
std::string optionLine(std::string_view option, std::string_view description)
{
    // "--help, -h, /?" is 14 characters long and gets 14 blanks. An option longer than 28 is not
    // cut but pushes its description to the right.
    return fmt::format("  {:<28}{}\n", option, description);
}

} // namespace

bool isHelpRequested(const std::vector<std::string>& arguments)
{
    return std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
        return std::find(std::begin(kHelpOptions), std::end(kHelpOptions), argument) != std::end(kHelpOptions);
    });
}

std::string usageText(std::string_view program)
{
    return fmt::format("Usage: {} [options]\n\nGeneral options:\n", program) +
        optionLine("--help, -h, /?", "Show this help message and exit");
}
