/*
 * Turns a snapshot of the sound system into nested Lua tables for debugging scripts. The last
 * overload builds the outer table, and its four lists hold the channel, source, item and event
 * records that the overloads before it describe. Each overload returns 1 for the one table it
 * leaves on the stack. Values are copied as the snapshot holds them, with nothing computed here.
 */
#include <client/luaapi/sounddebugsnapshotpushes.h>

#include <client/protocol/recordtable.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/lua/luageometrycasts.h>
#include <framework/sound/sounddebugsnapshot.h>

using recordtable::setField;

int luavalue_push(const SoundChannelSnapshot& channel)
{
    // The number matches the setField calls below, here and in the other overloads; adding a key
    // means raising it too.
    recordtable::pushRecord(6);
    setField("id", channel.id);
    setField("name", channel.name);
    setField("gain", channel.gain);
    setField("enabled", channel.enabled);
    setField("activeSources", channel.activeSources);
    setField("activity", channel.activity);
    return 1;
}

int luavalue_push(const SoundSourceSnapshot& source)
{
    // A source carries both the id and the name of its channel, so a script can label it without
    // searching the channel list.
    recordtable::pushRecord(10);
    setField("name", source.name);
    setField("channelName", source.channelName);
    setField("kind", source.kind);
    setField("channelId", source.channelId);
    setField("gain", source.gain);
    setField("position", source.position);
    setField("relative", source.relative);
    setField("looping", source.looping);
    setField("streaming", source.streaming);
    setField("combined", source.combined);
    return 1;
}

int luavalue_push(const ItemAmbienceSnapshot& item)
{
    recordtable::pushRecord(7);
    setField("itemId", item.itemId);
    setField("effectId", item.effectId);
    setField("audioFileId", item.audioFileId);
    setField("itemCount", item.itemCount);
    setField("distance", item.distance);
    // Has a z as well, unlike a source's position, which is x and y alone.
    setField("position", item.position);
    setField("fileName", item.fileName);
    return 1;
}

int luavalue_push(const SoundPlaybackRecord& event)
{
    recordtable::pushRecord(11);
    setField("soundEffectId", event.soundEffectId);
    setField("audioFileId", event.audioFileId);
    setField("soundSource", event.soundSource);
    setField("channelId", event.channelId);
    setField("gain", event.gain);
    setField("distance", event.distance);
    // The time and the age are both taken from the record; the age is not worked out at the push,
    // so it does not grow while a script keeps the table.
    setField("timestamp", event.timestamp);
    setField("ageMs", event.ageMs);
    setField("secondary", event.secondary);
    setField("position", event.position);
    setField("fileName", event.fileName);
    return 1;
}

int luavalue_push(const SoundDebugSnapshot& snapshot)
{
    recordtable::pushRecord(9);
    setField("audioEnabled", snapshot.audioEnabled);
    setField("debugMode", snapshot.debugMode);
    setField("masterVolume", snapshot.masterVolume);
    setField("masterActivity", snapshot.masterActivity);
    // A member of its own, not the length of "sources", so scripts should not assume that the two
    // agree.
    setField("totalSources", snapshot.totalSources);
    setField("channels", snapshot.channels);
    setField("sources", snapshot.sources);
    setField("items", snapshot.items);
    setField("events", snapshot.events);
    return 1;
}
