/*
 * Compares a count with the largest value its message field can hold; a count equal to it still
 * fits.
 */
#include "countfield.h"

#include <framework/core/logger.h>

bool countFitsField(std::string_view sender, std::string_view field, size_t count, size_t largest)
{
    if (count <= largest)
        return true;
    g_logger.error("{}: {} {} is more than the message holds ({}); nothing is sent", sender, field, count, largest);
    return false;
}
