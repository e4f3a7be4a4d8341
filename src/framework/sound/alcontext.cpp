/*
 * Numbers contexts from 1 up; end keeps g_last, so serials are not reused.
 */
#include "alcontext.h"

namespace alcontext {

namespace {

uint64_t g_current = 0;
uint64_t g_last = 0;

}

uint64_t current()
{
    return g_current;
}

uint64_t begin()
{
    g_current = ++g_last;
    return g_current;
}

void end()
{
    g_current = 0;
}

}
