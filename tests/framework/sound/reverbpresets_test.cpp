/*
 * Checks the table of named reverb presets against the presets of the OpenAL EFX header, and
 * against a few rows written out as numbers. The first comparison goes through a list that pairs
 * each table name with its header macro and covers every parameter. The written rows do not depend
 * on the header, so they also notice when the header's own values change. A further test makes
 * sure that names are matched by exact case and that certain presets are not in the table.
 */
#include <framework/sound/reverbpresets.h>

#include <vector>

#include <AL/efx-presets.h>
#include <gtest/gtest.h>

namespace {

// The header's macros expand to brace lists, which can only initialise a structure, so each one
// needs an object like this before its fields can be compared. The name refers to a string literal
// and stays valid for the whole run.
struct HeaderPreset
{
    std::string_view name;
    EFXEAXREVERBPROPERTIES properties;
};

// Every preset of the table beside the header preset it must equal, in the
// order the table is built.
const HeaderPreset kHeaderPresets[] = {
    {"generic", EFX_REVERB_PRESET_GENERIC},
    {"paddedCell", EFX_REVERB_PRESET_PADDEDCELL},
    {"room", EFX_REVERB_PRESET_ROOM},
    {"bathroom", EFX_REVERB_PRESET_BATHROOM},
    {"livingRoom", EFX_REVERB_PRESET_LIVINGROOM},
    {"stoneRoom", EFX_REVERB_PRESET_STONEROOM},
    {"auditorium", EFX_REVERB_PRESET_AUDITORIUM},
    {"concertHall", EFX_REVERB_PRESET_CONCERTHALL},
    {"cave", EFX_REVERB_PRESET_CAVE},
    {"arena", EFX_REVERB_PRESET_ARENA},
    {"hangar", EFX_REVERB_PRESET_HANGAR},
    {"carpetedHallway", EFX_REVERB_PRESET_CARPETEDHALLWAY},
    {"hallway", EFX_REVERB_PRESET_HALLWAY},
    {"stoneCorridor", EFX_REVERB_PRESET_STONECORRIDOR},
    {"alley", EFX_REVERB_PRESET_ALLEY},
    {"forest", EFX_REVERB_PRESET_FOREST},
    {"city", EFX_REVERB_PRESET_CITY},
    {"mountains", EFX_REVERB_PRESET_MOUNTAINS},
    {"quarry", EFX_REVERB_PRESET_QUARRY},
    {"plain", EFX_REVERB_PRESET_PLAIN},
    {"parkingLot", EFX_REVERB_PRESET_PARKINGLOT},
    {"sewerPipe", EFX_REVERB_PRESET_SEWERPIPE},
    {"underWater", EFX_REVERB_PRESET_UNDERWATER},
    {"drugged", EFX_REVERB_PRESET_DRUGGED},
    {"dizzy", EFX_REVERB_PRESET_DIZZY},
    {"psychotic", EFX_REVERB_PRESET_PSYCHOTIC},
    {"castleSmallRoom", EFX_REVERB_PRESET_CASTLE_SMALLROOM},
    {"castleMediumRoom", EFX_REVERB_PRESET_CASTLE_MEDIUMROOM},
    {"castleLargeRoom", EFX_REVERB_PRESET_CASTLE_LARGEROOM},
    {"castleHall", EFX_REVERB_PRESET_CASTLE_HALL},
    {"castleCupboard", EFX_REVERB_PRESET_CASTLE_CUPBOARD},
    {"castleCourtyard", EFX_REVERB_PRESET_CASTLE_COURTYARD},
    {"castleAlcove", EFX_REVERB_PRESET_CASTLE_ALCOVE},
    {"factoryHall", EFX_REVERB_PRESET_FACTORY_HALL},
    {"factoryShortPassage", EFX_REVERB_PRESET_FACTORY_SHORTPASSAGE},
    {"factoryLongPassage", EFX_REVERB_PRESET_FACTORY_LONGPASSAGE},
    {"factorySmallRoom", EFX_REVERB_PRESET_FACTORY_SMALLROOM},
    {"factoryMediumRoom", EFX_REVERB_PRESET_FACTORY_MEDIUMROOM},
    {"factoryLargeRoom", EFX_REVERB_PRESET_FACTORY_LARGEROOM},
    {"icePalaceAlcove", EFX_REVERB_PRESET_ICEPALACE_ALCOVE},
    {"icePalaceHall", EFX_REVERB_PRESET_ICEPALACE_HALL},
    {"icePalaceLargeRoom", EFX_REVERB_PRESET_ICEPALACE_LARGEROOM},
    {"icePalaceMediumRoom", EFX_REVERB_PRESET_ICEPALACE_MEDIUMROOM},
    {"icePalaceSmallRoom", EFX_REVERB_PRESET_ICEPALACE_SMALLROOM},
    {"spaceStationSmallRoom", EFX_REVERB_PRESET_SPACESTATION_SMALLROOM},
    {"spaceStationMediumRoom", EFX_REVERB_PRESET_SPACESTATION_MEDIUMROOM},
    {"spaceStationLargeRoom", EFX_REVERB_PRESET_SPACESTATION_LARGEROOM},
    {"spaceStationHall", EFX_REVERB_PRESET_SPACESTATION_HALL},
    {"spaceStationCupboard", EFX_REVERB_PRESET_SPACESTATION_CUPBOARD},
    {"spaceStationAlcove", EFX_REVERB_PRESET_SPACESTATION_ALCOVE},
    {"woodenAlcove", EFX_REVERB_PRESET_WOODEN_ALCOVE},
    {"woodenHall", EFX_REVERB_PRESET_WOODEN_HALL},
    {"woodenCupboard", EFX_REVERB_PRESET_WOODEN_CUPBOARD},
    {"woodenSmallRoom", EFX_REVERB_PRESET_WOODEN_SMALLROOM},
    {"woodenMediumRoom", EFX_REVERB_PRESET_WOODEN_MEDIUMROOM},
    {"woodenLargeRoom", EFX_REVERB_PRESET_WOODEN_LARGEROOM},
    {"sportsEmptyStadium", EFX_REVERB_PRESET_SPORT_EMPTYSTADIUM},
    {"sportsSquashCourt", EFX_REVERB_PRESET_SPORT_SQUASHCOURT},
    {"sportsSmallSwimmingPool", EFX_REVERB_PRESET_SPORT_SMALLSWIMMINGPOOL},
    {"sportsLargeSwimmingPool", EFX_REVERB_PRESET_SPORT_LARGESWIMMINGPOOL},
    {"sportsGymnasium", EFX_REVERB_PRESET_SPORT_GYMNASIUM},
    {"sportsFullStadium", EFX_REVERB_PRESET_SPORT_FULLSTADIUM},
    {"sportsStadiumTannoy", EFX_REVERB_PRESET_SPORT_STADIUMTANNOY},
    {"prefabWorkshop", EFX_REVERB_PRESET_PREFAB_WORKSHOP},
    {"prefabSchoolroom", EFX_REVERB_PRESET_PREFAB_SCHOOLROOM},
    {"prefabOutHouse", EFX_REVERB_PRESET_PREFAB_OUTHOUSE},
    {"prefabCaravan", EFX_REVERB_PRESET_PREFAB_CARAVAN},
    {"prefabPractiseRoom", EFX_REVERB_PRESET_PREFAB_PRACTISEROOM},
    {"domeTomb", EFX_REVERB_PRESET_DOME_TOMB},
    {"pipeSmall", EFX_REVERB_PRESET_PIPE_SMALL},
    {"domedSaintPauls", EFX_REVERB_PRESET_DOME_SAINTPAULS},
    {"pipeLongThin", EFX_REVERB_PRESET_PIPE_LONGTHIN},
    {"pipeLarge", EFX_REVERB_PRESET_PIPE_LARGE},
    {"pipeResonant", EFX_REVERB_PRESET_PIPE_RESONANT},
    {"outdoorsBackyard", EFX_REVERB_PRESET_OUTDOORS_BACKYARD},
    {"outdoorsRollingPlains", EFX_REVERB_PRESET_OUTDOORS_ROLLINGPLAINS},
    {"outdoorsDeepCanyon", EFX_REVERB_PRESET_OUTDOORS_DEEPCANYON},
    {"outdoorsCreek", EFX_REVERB_PRESET_OUTDOORS_CREEK},
    {"outdoorsValley", EFX_REVERB_PRESET_OUTDOORS_VALLEY},
    {"moodHeaven", EFX_REVERB_PRESET_MOOD_HEAVEN},
    {"moodHell", EFX_REVERB_PRESET_MOOD_HELL},
    {"moodMemory", EFX_REVERB_PRESET_MOOD_MEMORY},
    {"drivingCommentator", EFX_REVERB_PRESET_DRIVING_COMMENTATOR},
    {"drivingPitGarage", EFX_REVERB_PRESET_DRIVING_PITGARAGE},
    {"drivingFullGrandstand", EFX_REVERB_PRESET_DRIVING_FULLGRANDSTAND},
    {"drivingEmptyGrandstand", EFX_REVERB_PRESET_DRIVING_EMPTYGRANDSTAND},
    {"drivingTunnel", EFX_REVERB_PRESET_DRIVING_TUNNEL},
    {"cityStreets", EFX_REVERB_PRESET_CITY_STREETS},
    {"citySubway", EFX_REVERB_PRESET_CITY_SUBWAY},
    {"cityMuseum", EFX_REVERB_PRESET_CITY_MUSEUM},
    {"cityLibrary", EFX_REVERB_PRESET_CITY_LIBRARY},
    {"cityUnderpass", EFX_REVERB_PRESET_CITY_UNDERPASS},
    {"dustyRoom", EFX_REVERB_PRESET_DUSTYROOM},
    {"chapel", EFX_REVERB_PRESET_CHAPEL},
    {"smallWaterRoom", EFX_REVERB_PRESET_SMALLWATERROOM},
};

// Compares with EXPECT throughout, so a single run reports every field that differs rather than
// just the first. The messages name only the field, and the caller's trace adds the preset.
// Equality is exact, with no tolerance, so even a last digit rounded differently in the table
// fails.
void expectSameParameters(const ReverbPreset& preset, const EFXEAXREVERBPROPERTIES& header)
{
    EXPECT_EQ(preset.density, header.flDensity);
    EXPECT_EQ(preset.diffusion, header.flDiffusion);
    EXPECT_EQ(preset.gain, header.flGain);
    EXPECT_EQ(preset.gainHF, header.flGainHF);
    EXPECT_EQ(preset.gainLF, header.flGainLF);
    EXPECT_EQ(preset.decayTime, header.flDecayTime);
    EXPECT_EQ(preset.decayHFRatio, header.flDecayHFRatio);
    EXPECT_EQ(preset.decayLFRatio, header.flDecayLFRatio);
    EXPECT_EQ(preset.reflectionsGain, header.flReflectionsGain);
    EXPECT_EQ(preset.reflectionsDelay, header.flReflectionsDelay);
    // Both pans are vectors of three components and are compared one component at a time, since
    // comparing the arrays themselves would compare addresses.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(preset.reflectionsPan[i], header.flReflectionsPan[i]);
        EXPECT_EQ(preset.lateReverbPan[i], header.flLateReverbPan[i]);
    }
    EXPECT_EQ(preset.lateReverbGain, header.flLateReverbGain);
    EXPECT_EQ(preset.lateReverbDelay, header.flLateReverbDelay);
    EXPECT_EQ(preset.echoTime, header.flEchoTime);
    EXPECT_EQ(preset.echoDepth, header.flEchoDepth);
    EXPECT_EQ(preset.modulationTime, header.flModulationTime);
    EXPECT_EQ(preset.modulationDepth, header.flModulationDepth);
    EXPECT_EQ(preset.airAbsorptionGainHF, header.flAirAbsorptionGainHF);
    EXPECT_EQ(preset.hfReference, header.flHFReference);
    EXPECT_EQ(preset.lfReference, header.flLFReference);
    EXPECT_EQ(preset.roomRolloffFactor, header.flRoomRolloffFactor);
    // This is the one integer parameter of the header structure; the others are floats.
    EXPECT_EQ(preset.decayHFLimit, header.iDecayHFLimit);
}

} // namespace

TEST(ReverbPresets, HoldExactlyTheNamedHeaderPresets)
{
    // The two counts complete the loop below. The loop proves that each listed name is in the
    // table, and with 95 distinct names on one side and 95 entries on the other, the table can
    // hold no further preset. The fixed number also catches a preset removed from both places at
    // once.
    ASSERT_EQ(std::size(kHeaderPresets), 95u);
    EXPECT_EQ(g_reverbPresets.size(), 95u);
    for (const HeaderPreset& expected : kHeaderPresets) {
        SCOPED_TRACE(expected.name);
        const auto it = g_reverbPresets.find(expected.name);
        // This has to be fatal, because the next line reads through the iterator and the end
        // iterator refers to no entry. The remaining presets are then left unchecked in that run.
        ASSERT_NE(it, g_reverbPresets.end());
        expectSameParameters(it->second, expected.properties);
    }
}

TEST(ReverbPresets, NamesAreCaseExactAndLeftOutPresetsAreAbsent)
{
    // A name that must be found comes first, so that a table which is empty, or a lookup that
    // always fails, cannot pass this test.
    EXPECT_TRUE(g_reverbPresets.contains("smallWaterRoom"));
    // Three sorts of names are tried: "generic" in other cases, presets that the header defines
    // but the table leaves out, such as the castle passages, and the empty name. Adding one of the
    // left-out presets to the table means removing it from this list and raising the count of 95.
    for (const char* absent : {"Generic", "GENERIC", "castleShortPassage", "castleLongPassage", "factoryCupboard", "icePalaceCourtyard",
             "spaceStationShortPassage", "woodenCourtyard", "drivingIncarRacer", "cityAbandoned", ""}) {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(g_reverbPresets.contains(absent));
    }
}

// A few rows written out, so that a table built against a different header
// revision is caught too.
TEST(ReverbPresets, TellingRows)
{
    struct Row
    {
        std::string_view name;
        // The position in the array is the only link between a number and its field: 0 is the
        // density, 5 the decay time, 12 the echo time and 19 the high-frequency decay limit. A row
        // with fewer than 20 numbers would still compile, with zeros filling the end.
        float values[20]; // density .. lfReference in field order without the pans and the rolloff, then decayHFLimit
    };
    // The rows differ in places where a mix-up would show. "underWater" has its own modulation
    // time and depth, 1.18 and 0.348 at positions 14 and 15, and "castleSmallRoom" has reference
    // frequencies other than the usual 5000 and 250. "drivingFullGrandstand" is the only one here
    // with the decay limit off, a 0 at the end.
    const Row rows[] = {
        {"generic",
            {1.0f, 1.0f, 0.3162f, 0.8913f, 1.0f, 1.49f, 0.83f, 1.0f, 0.05f, 0.007f, 1.2589f, 0.011f, 0.25f, 0.0f, 0.25f, 0.0f, 0.9943f,
                5000.0f, 250.0f, 1}},
        {"paddedCell",
            {0.1715f, 1.0f, 0.3162f, 0.001f, 1.0f, 0.17f, 0.1f, 1.0f, 0.25f, 0.001f, 1.2691f, 0.002f, 0.25f, 0.0f, 0.25f, 0.0f, 0.9943f,
                5000.0f, 250.0f, 1}},
        {"underWater",
            {0.3645f, 1.0f, 0.3162f, 0.01f, 1.0f, 1.49f, 0.1f, 1.0f, 0.5963f, 0.007f, 7.0795f, 0.011f, 0.25f, 0.0f, 1.18f, 0.348f, 0.9943f,
                5000.0f, 250.0f, 1}},
        {"castleSmallRoom",
            {1.0f, 0.89f, 0.3162f, 0.3981f, 0.1f, 1.22f, 0.83f, 0.31f, 0.8913f, 0.022f, 1.9953f, 0.011f, 0.138f, 0.08f, 0.25f, 0.0f,
                0.9943f, 5168.6001f, 139.5f, 1}},
        {"moodHeaven",
            {1.0f, 0.94f, 0.3162f, 0.7943f, 0.4467f, 5.04f, 1.12f, 0.56f, 0.2427f, 0.02f, 1.2589f, 0.029f, 0.25f, 0.08f, 2.742f, 0.05f,
                0.9977f, 5000.0f, 250.0f, 1}},
        {"drivingFullGrandstand",
            {1.0f, 1.0f, 0.3162f, 0.2818f, 0.631f, 3.01f, 1.37f, 1.28f, 0.3548f, 0.09f, 0.1778f, 0.049f, 0.25f, 0.0f, 0.25f, 0.0f, 0.9943f,
                10420.2002f, 250.0f, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ReverbPreset& p = g_reverbPresets.at(row.name);
        // The fields must be listed in the same order as the numbers in the rows above; two
        // swapped here would be compared with each other's values. The decay limit is converted to
        // float so that it fits in the same array.
        const float actual[20] = {p.density, p.diffusion, p.gain, p.gainHF, p.gainLF, p.decayTime, p.decayHFRatio, p.decayLFRatio,
            p.reflectionsGain, p.reflectionsDelay, p.lateReverbGain, p.lateReverbDelay, p.echoTime, p.echoDepth, p.modulationTime,
            p.modulationDepth, p.airAbsorptionGainHF, p.hfReference, p.lfReference, float(p.decayHFLimit)};
        // The index is added to the message because all fields share one check. A failure at
        // "value 5" for "generic" would mean a decay time other than 1.49.
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(actual[i], row.values[i]) << "value " << i;
        // The pans and the rolloff are left out of the rows because they are 0 in all six presets.
        // Pans other than zero are therefore covered only by the comparison with the header.
        for (float pan : p.reflectionsPan)
            EXPECT_EQ(pan, 0.0f);
        for (float pan : p.lateReverbPan)
            EXPECT_EQ(pan, 0.0f);
        EXPECT_EQ(p.roomRolloffFactor, 0.0f);
    }
}
