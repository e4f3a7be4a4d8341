#pragma once

// Geometry, colours and map positions as Lua values. A binding file that
// takes or returns one of these types includes this header.
//
//   Point     {x = , y = }                     or the text "x y"
//   Size      {width = , height = }            or the text "width height"
//   Rect      {x = , y = , width = , height = } or the text "x y width height"
//   Color     {r = , g = , b = , a = } (0-255)  or a colour text
//   Position  {x = , y = , z = }; the invalid position is nil
//
// Read from Lua, a missing or non-numeric table field is 0 (so a colour
// without "a" is transparent) and integers keep their low bits. A text must
// be nothing but its numbers, separated by blanks: "10 20 " does not convert.
// nil gives (0, 0), the empty rectangle or white; a position needs a table.

template<typename T>
class TPoint;
template<typename T>
class TSize;
template<typename T>
class TRect;
class Color;
class Position;

bool luavalue_cast(int index, TPoint<int>& point);
bool luavalue_cast(int index, TSize<int>& size);
bool luavalue_cast(int index, TRect<int>& rect);
bool luavalue_cast(int index, Color& color);
bool luavalue_cast(int index, Position& position);

int luavalue_push(const TPoint<int>& point);
int luavalue_push(const TSize<int>& size);
int luavalue_push(const TRect<int>& rect);
int luavalue_push(const Color& color);
int luavalue_push(const Position& position);
