#pragma once

// The minimap's blocks as a minimap widget draws them: one picture per
// block of 64 x 64 tiles, one pixel per tile, scaled to the widget's grid.

#include <framework/core/rect.h>

class Position;

// Into the current pool, for a valid content rectangle and a camera inside
// the map: the blocks of g_minimap on the camera floor that the widget's
// grid reaches, from its top-left block on. A block marked for a new
// picture gets it first: 255 (unknown) opaque black, 1..215 the opaque
// colour of the 8-bit palette, any other value transparent; a block of
// nothing but 255 has none and draws nothing. A picture's GL storage is
// made on the main thread, when it is first drawn. Nothing is drawn where a
// block is a pixel or less.
void drawMinimapBlocks(const Rect& content, const Position& camera, float scale);
