#pragma once

// Where the tiles that show a text or a countdown timer over themselves are
// listed for drawing: the text-tile list of the client's main map view,
// whose foreground pass draws them. The client installs it
// (setTileTextList) with its map widget; the stand-in answers as a client
// without one: there is no list, and nothing is listed.
//
// Every call comes from the logic thread.

#include "declarations.h"

class TileTextList
{
public:
    virtual ~TileTextList() = default;

    // Whether the client holds a main map widget now.
    virtual bool exists() const;
    // Into the list once, when there is one; the text objects stay the tile's.
    virtual void add(const TilePtr& tile);
    virtual void remove(const TilePtr& tile);
};

TileTextList& tileTextList();
// Null restores the stand-in.
void setTileTextList(TileTextList* list);
