#pragma once

// What the sound system does right now, for scripts that show it: the
// master switch and volume, the twelve client channels, the playing
// sources, the active item ambiences and the server sounds of the last
// moments. A plain value, made by SoundManager::getDebugSnapshot.

#include "soundplaybackhistory.h"

#include <framework/core/point.h>
#include <framework/core/position.h>

#include <cstdint>
#include <string>
#include <vector>

struct SoundChannelSnapshot
{
    int32_t id = 0;
    std::string name;
    // A channel that was never made: gain 1, enabled.
    float gain = 1.0f;
    bool enabled = true;
    int32_t activeSources = 0;
    // The sum of its playing sources' gains, each taken up to 1, and the sum up to 1.
    float activity = 0;
};

struct SoundSourceSnapshot
{
    std::string name;
    std::string channelName;
    // "item-ambient", "music", "ambient", "protocol-main", "ui",
    // "protocol-secondary", "direct" or "channel".
    std::string kind;
    int32_t channelId = 0;
    // At least 0; not capped.
    float gain = 0;
    Point position;
    bool relative = false;
    bool looping = false;
    bool streaming = false;
    bool combined = false;
};

struct ItemAmbienceSnapshot
{
    // The first item on the nearest tile that emits the ambience; 0 when none.
    uint16_t itemId = 0;
    // The item ambience.
    uint32_t effectId = 0;
    // The loop for the count; 0 when none.
    uint32_t audioFileId = 0;
    uint32_t itemCount = 0;
    // To the nearest emitting tile.
    float distance = 0;
    Position position;
    std::string fileName;
};

struct SoundDebugSnapshot
{
    bool audioEnabled = false;
    bool debugMode = false;
    // The setting "soundMaster", 0 to 100.
    int32_t masterVolume = 100;
    // The sum of the playing sources' gains, each taken up to 1, and the sum up to 1.
    float masterActivity = 0;
    int32_t totalSources = 0;
    // Ids 1 to 12, in order.
    std::vector<SoundChannelSnapshot> channels;
    // By gain down, then channel id up, then name.
    std::vector<SoundSourceSnapshot> sources;
    // By distance up, then item count down.
    std::vector<ItemAmbienceSnapshot> items;
    // Newest first, each with its age.
    std::vector<SoundPlaybackRecord> events;
};
