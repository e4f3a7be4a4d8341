#pragma once

#include <string>

// The folder under which applications keep their users' data: XDG_DATA_HOME,
// or ~/.local/share when that is not set. Empty when neither can be found.
std::string userDataHome();
