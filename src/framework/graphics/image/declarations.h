/*
 * Lets headers pass image pointers around without the full class.
 */
#pragma once

#include <memory>

class Image;

using ImagePtr = std::shared_ptr<Image>;
