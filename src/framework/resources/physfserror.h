#pragma once

#include <string>

// The text of the file system library's last error on the calling thread.
std::string physfsLastError();
