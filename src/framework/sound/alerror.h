#pragma once

#include <string_view>

// OpenAL's text for an error code, for the log lines of failed calls.
std::string_view alErrorText(int error);
