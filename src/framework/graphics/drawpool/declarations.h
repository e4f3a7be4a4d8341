/*
 * Forward declarations for headers that need only pointers or references.
 */
#pragma once

#include <framework/graphics/gl/declarations.h>

class DrawPool;
class DrawPoolManager;
