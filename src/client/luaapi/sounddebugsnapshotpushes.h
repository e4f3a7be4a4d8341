#pragma once

// The sound debug snapshot as a Lua table: "audioEnabled", "debugMode",
// "masterVolume", "masterActivity", "totalSources", "channels" (array of
// {"id", "name", "gain", "enabled", "activeSources", "activity"}),
// "sources" (array of {"name", "channelName", "kind", "channelId", "gain",
// "position" {x, y}, "relative", "looping", "streaming", "combined"}),
// "items" (array of {"itemId", "effectId", "audioFileId", "itemCount",
// "distance", "position" {x, y, z}, "fileName"}) and "events" (array of
// {"soundEffectId", "audioFileId", "soundSource", "channelId", "gain",
// "distance", "timestamp", "ageMs", "secondary", "position" {x, y, z},
// "fileName"}).

struct SoundChannelSnapshot;
struct SoundSourceSnapshot;
struct ItemAmbienceSnapshot;
struct SoundPlaybackRecord;
struct SoundDebugSnapshot;

int luavalue_push(const SoundChannelSnapshot& channel);
int luavalue_push(const SoundSourceSnapshot& source);
int luavalue_push(const ItemAmbienceSnapshot& item);
int luavalue_push(const SoundPlaybackRecord& event);
int luavalue_push(const SoundDebugSnapshot& snapshot);
