/*
 * Finds the user's data folder from the environment first and the password database last, taking
 * only absolute paths from the environment.
 */
#include "userdir.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace {

std::string homeDir()
{
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return home;
    // Reached when HOME is unset, empty or relative.
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : "";
}

}

std::string userDataHome()
{
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome == '/')
        return dataHome;
    const std::string home = homeDir();
    return home.empty() ? home : home + "/.local/share";
}
