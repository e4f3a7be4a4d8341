#pragma once

#include <client/version/gamefeature.h>
