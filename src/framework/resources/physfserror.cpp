/*
 * Turns the last PhysicsFS error into text; fetching the code also clears it, so ask once per
 * failure.
 */
#include "physfserror.h"

#include <physfs.h>

std::string physfsLastError()
{
    const char* text = PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    return text ? text : "unknown error";
}
