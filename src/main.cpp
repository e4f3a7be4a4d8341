#include <framework/app/selfupdate.h>
#include <framework/app/startupoptions.h>
#include <framework/app/usage.h>
#include <framework/core/logger.h>
#include <framework/platform/executablepath.h>

#include <cstdio>

namespace {

bool startedNewerExecutable(const std::vector<std::string>& arguments)
{
    const auto executable = currentExecutablePath();
    return executable && startNewerExecutable(*executable, arguments);
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> arguments = collectArguments(argc, argv);

    if (startedNewerExecutable(arguments))
        return 0;

    if (isHelpRequested(arguments)) {
        std::fputs(usageText(arguments.front()).c_str(), stdout);
        return 0;
    }

    if (const std::string options = joinStartupOptions(arguments); !options.empty())
        g_logger.info(startupOptionsLine(options));
    return 0;
}
