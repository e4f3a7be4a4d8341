/*
 * Holds a raw pointer to the installed list, which is not owned here and must be reset to null
 * before that list is destroyed.
 */
#include "tiletextlist.h"

#include <framework/core/standin.h>

namespace {

TileTextList* g_tileTextList = nullptr;

}

bool TileTextList::exists() const
{
    return false;
}

void TileTextList::add(const TilePtr& tile)
{
    (void)tile;
}

void TileTextList::remove(const TilePtr& tile)
{
    (void)tile;
}

TileTextList& tileTextList()
{
    return g_tileTextList ? *g_tileTextList : standIn<TileTextList>();
}

void setTileTextList(TileTextList* list)
{
    g_tileTextList = list;
}
