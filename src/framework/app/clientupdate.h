#pragma once

#include <set>
#include <string>

// The update of the client by its scripts: downloaded files written over the
// work directory's own. A new executable is stored beside the files under a
// new name (see selfupdate.h) and runs from the next start on; a bad name or
// a missing download ends the program.
void updateClientFiles(const std::set<std::string>& files);
void updateClientExecutable(std::string fileName);
