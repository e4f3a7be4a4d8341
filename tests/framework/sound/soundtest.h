#pragma once

#include <support/oggwriter.h>
#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// A work directory of sound files for the sound tests: tones encoded on the
// spot and raw bytes for the broken ones, under "/sounds/".
class SoundFilesTest : public testing::Test, public VfsFixture
{
protected:
    // The virtual path of the file written.
    std::string writeSound(std::string_view name, std::string_view bytes) const
    {
        writeReal(std::string("work/sounds/") + std::string(name), bytes);
        return "/sounds/" + std::string(name);
    }
    std::string writeTone(std::string_view name, const OggTone& tone) const { return writeSound(name, encodeOggTone(tone)); }
};
