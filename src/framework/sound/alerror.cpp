/*
 * Replaces a null answer from alGetString with a fixed text.
 */
#include "alerror.h"

#include <AL/al.h>

std::string_view alErrorText(int error)
{
    const ALchar* text = alGetString(error);
    return text ? std::string_view(text) : std::string_view("unknown error");
}
