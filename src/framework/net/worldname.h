#pragma once

#include <functional>
#include <string>

// The name of the world the session logs into, which a protocol announces in
// one raw line when it connects from client version 1200 on. The game
// session owns it and installs its reader here; until one is installed the
// name is empty.
using WorldNameSource = std::function<std::string()>;

void setWorldNameSource(WorldNameSource source);
const WorldNameSource& getWorldNameSource();
std::string worldName();
