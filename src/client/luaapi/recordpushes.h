#pragma once

// Every game record's Lua form, for the code that hands records to scripts.
// Each record is a new table with the keys listed in its header; a feature-
// or level-gated key that does not apply is left out (nil), sequences are
// arrays from 1 and empty ones empty tables, never nil.

#include <client/assets/assetrecordpushes.h>
#include <client/assets/outfitlightcasts.h>
#include <client/game/inspectionrecordpushes.h>
#include <client/game/sessionrecordpushes.h>
#include <client/luaapi/outfitwindowpushes.h>
#include <client/protocol/bestiaryrecordpushes.h>
#include <client/protocol/blessrecordpushes.h>
#include <client/protocol/bosstiaryrecordpushes.h>
#include <client/protocol/cyclopediaappearancepushes.h>
#include <client/protocol/cyclopediastatspushes.h>
#include <client/protocol/cyclopediasummarypushes.h>
#include <client/protocol/dailyrewardrecordpushes.h>
#include <client/protocol/forgerecordpushes.h>
#include <client/protocol/imbuementrecordpushes.h>
#include <client/protocol/partyanalyzerrecordpushes.h>
#include <client/protocol/storerecordpushes.h>
