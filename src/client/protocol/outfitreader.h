#pragma once

// Reads an outfit as server messages carry it: the look type (uint16 with
// feature 42, else uint8); for a creature look the four colour bytes and,
// with feature 44, the addons; for look type 0 the item look (uint16),
// where 0 means the effect outfit. With parseMount, feature 12 adds the
// mount (and from client version 1281 four colour bytes after a mount,
// dropped) and feature 118 the wings, aura, effect and shader. A look past
// the loaded types is logged and read as 0.

#include <client/assets/outfit.h>

class InputMessage;

namespace OutfitReader {

// The look of an effect outfit.
constexpr uint16_t kEffectOutfitAuxType = 13;

Outfit getOutfit(InputMessage& message, bool parseMount);

}
