#pragma once

// Markup nodes as Lua values. Node values are text in the markup; on the way
// to Lua they become what they spell: "true" and "false" booleans, "12" an
// integer, "2.5" a number, anything else a string.
//
// A node becomes its typed value when it has one, otherwise the table of its
// visible children: a unique child under its tag, the others in order from
// index 2 (index 1 stays empty, as scripts expect). A node pointer, as a
// bound function returns it, is always the table of its children.
//
// Read back, a Lua table becomes a new node tree: every string or number key
// tags a unique child (array elements become the children "1", "2", ...),
// any other key gives an untagged child. A table that contains itself does
// not convert.

#include <framework/resources/zbmldeclarations.h>

// The Lua form of the node: its typed value, the table of its children, or
// nil when neither gives anything. Pushes one value.
int luavalue_push(const ZBMLNode& node);
// The table of the node's children, nil for an empty pointer. Pushes one value.
int luavalue_push(const ZBMLNodePtr& node);

// Builds a new tree from the table at `index`; false for any other value, and
// for a table that contains itself or nests too deep (logged), with `node`
// then an empty node.
bool luavalue_cast(int index, ZBMLNodePtr& node);
