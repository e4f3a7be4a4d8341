/*
 * Builds the table of named reverb presets from the macros of the OpenAL EFX header. Each macro is
 * a braced list of values that initialises a ReverbPreset field by field, so the struct has to
 * follow the header's own property struct. The checks at compile time guard that layout and the
 * number of rows. At run time the only work is copying the constant array into the table the
 * caller receives.
 */
#include "reverbpresets.h"

#include <cstddef>
#include <iterator>
#include <utility>

#include <AL/efx-presets.h>

// The macros carry no field names: the first value goes to the first field, the second to the
// second, and so on. A field added to or removed from ReverbPreset changes its size and stops the
// build here, before the values after it could slide into the wrong places.
static_assert(sizeof(ReverbPreset) == sizeof(EFXEAXREVERBPROPERTIES), "presets must keep the EFX field layout");
// The limit flag is the last field of the header's struct and its only integer, so its offset
// confirms that what stands before it takes the same room. Neither check can see two float fields
// that have changed places; their order has to be kept by hand.
static_assert(offsetof(ReverbPreset, decayHFLimit) == offsetof(EFXEAXREVERBPROPERTIES, iDecayHFLimit));

namespace {

// The header names a preset EFX_REVERB_PRESET_ followed by its group and name
// in capitals; ours are the same words in camel case.
#define ZB_PRESET(name, macro)                                                                                                             \
    std::pair<std::string_view, ReverbPreset>                                                                                              \
    {                                                                                                                                      \
        name, EFX_REVERB_PRESET_##macro                                                                                                    \
    }

// The names are what a preset is asked for by, so changing one breaks whoever uses it. They cannot
// be worked out from the macros by rule: "sportsGymnasium" stands for SPORT_GYMNASIUM and
// "domedSaintPauls" for DOME_SAINTPAULS, while "domeTomb" keeps the header's word. That is why
// each row spells out both. The views point at string literals, which live as long as the program.
// A new row needs a macro that the header defines, or it does not compile.
constexpr std::pair<std::string_view, ReverbPreset> kReverbPresets[] = {
    ZB_PRESET("generic", GENERIC),
    ZB_PRESET("paddedCell", PADDEDCELL),
    ZB_PRESET("room", ROOM),
    ZB_PRESET("bathroom", BATHROOM),
    ZB_PRESET("livingRoom", LIVINGROOM),
    ZB_PRESET("stoneRoom", STONEROOM),
    ZB_PRESET("auditorium", AUDITORIUM),
    ZB_PRESET("concertHall", CONCERTHALL),
    ZB_PRESET("cave", CAVE),
    ZB_PRESET("arena", ARENA),
    ZB_PRESET("hangar", HANGAR),
    ZB_PRESET("carpetedHallway", CARPETEDHALLWAY),
    ZB_PRESET("hallway", HALLWAY),
    ZB_PRESET("stoneCorridor", STONECORRIDOR),
    ZB_PRESET("alley", ALLEY),
    ZB_PRESET("forest", FOREST),
    ZB_PRESET("city", CITY),
    ZB_PRESET("mountains", MOUNTAINS),
    ZB_PRESET("quarry", QUARRY),
    ZB_PRESET("plain", PLAIN),
    ZB_PRESET("parkingLot", PARKINGLOT),
    ZB_PRESET("sewerPipe", SEWERPIPE),
    ZB_PRESET("underWater", UNDERWATER),
    ZB_PRESET("drugged", DRUGGED),
    ZB_PRESET("dizzy", DIZZY),
    ZB_PRESET("psychotic", PSYCHOTIC),
    ZB_PRESET("castleSmallRoom", CASTLE_SMALLROOM),
    ZB_PRESET("castleMediumRoom", CASTLE_MEDIUMROOM),
    ZB_PRESET("castleLargeRoom", CASTLE_LARGEROOM),
    ZB_PRESET("castleHall", CASTLE_HALL),
    ZB_PRESET("castleCupboard", CASTLE_CUPBOARD),
    ZB_PRESET("castleCourtyard", CASTLE_COURTYARD),
    ZB_PRESET("castleAlcove", CASTLE_ALCOVE),
    ZB_PRESET("factoryHall", FACTORY_HALL),
    ZB_PRESET("factoryShortPassage", FACTORY_SHORTPASSAGE),
    ZB_PRESET("factoryLongPassage", FACTORY_LONGPASSAGE),
    ZB_PRESET("factorySmallRoom", FACTORY_SMALLROOM),
    ZB_PRESET("factoryMediumRoom", FACTORY_MEDIUMROOM),
    ZB_PRESET("factoryLargeRoom", FACTORY_LARGEROOM),
    ZB_PRESET("icePalaceAlcove", ICEPALACE_ALCOVE),
    ZB_PRESET("icePalaceHall", ICEPALACE_HALL),
    ZB_PRESET("icePalaceLargeRoom", ICEPALACE_LARGEROOM),
    ZB_PRESET("icePalaceMediumRoom", ICEPALACE_MEDIUMROOM),
    ZB_PRESET("icePalaceSmallRoom", ICEPALACE_SMALLROOM),
    ZB_PRESET("spaceStationSmallRoom", SPACESTATION_SMALLROOM),
    ZB_PRESET("spaceStationMediumRoom", SPACESTATION_MEDIUMROOM),
    ZB_PRESET("spaceStationLargeRoom", SPACESTATION_LARGEROOM),
    ZB_PRESET("spaceStationHall", SPACESTATION_HALL),
    ZB_PRESET("spaceStationCupboard", SPACESTATION_CUPBOARD),
    ZB_PRESET("spaceStationAlcove", SPACESTATION_ALCOVE),
    ZB_PRESET("woodenAlcove", WOODEN_ALCOVE),
    ZB_PRESET("woodenHall", WOODEN_HALL),
    ZB_PRESET("woodenCupboard", WOODEN_CUPBOARD),
    ZB_PRESET("woodenSmallRoom", WOODEN_SMALLROOM),
    ZB_PRESET("woodenMediumRoom", WOODEN_MEDIUMROOM),
    ZB_PRESET("woodenLargeRoom", WOODEN_LARGEROOM),
    ZB_PRESET("sportsEmptyStadium", SPORT_EMPTYSTADIUM),
    ZB_PRESET("sportsSquashCourt", SPORT_SQUASHCOURT),
    ZB_PRESET("sportsSmallSwimmingPool", SPORT_SMALLSWIMMINGPOOL),
    ZB_PRESET("sportsLargeSwimmingPool", SPORT_LARGESWIMMINGPOOL),
    ZB_PRESET("sportsGymnasium", SPORT_GYMNASIUM),
    ZB_PRESET("sportsFullStadium", SPORT_FULLSTADIUM),
    ZB_PRESET("sportsStadiumTannoy", SPORT_STADIUMTANNOY),
    ZB_PRESET("prefabWorkshop", PREFAB_WORKSHOP),
    ZB_PRESET("prefabSchoolroom", PREFAB_SCHOOLROOM),
    ZB_PRESET("prefabOutHouse", PREFAB_OUTHOUSE),
    ZB_PRESET("prefabCaravan", PREFAB_CARAVAN),
    ZB_PRESET("prefabPractiseRoom", PREFAB_PRACTISEROOM),
    ZB_PRESET("domeTomb", DOME_TOMB),
    ZB_PRESET("pipeSmall", PIPE_SMALL),
    ZB_PRESET("domedSaintPauls", DOME_SAINTPAULS),
    ZB_PRESET("pipeLongThin", PIPE_LONGTHIN),
    ZB_PRESET("pipeLarge", PIPE_LARGE),
    ZB_PRESET("pipeResonant", PIPE_RESONANT),
    ZB_PRESET("outdoorsBackyard", OUTDOORS_BACKYARD),
    ZB_PRESET("outdoorsRollingPlains", OUTDOORS_ROLLINGPLAINS),
    ZB_PRESET("outdoorsDeepCanyon", OUTDOORS_DEEPCANYON),
    ZB_PRESET("outdoorsCreek", OUTDOORS_CREEK),
    ZB_PRESET("outdoorsValley", OUTDOORS_VALLEY),
    ZB_PRESET("moodHeaven", MOOD_HEAVEN),
    ZB_PRESET("moodHell", MOOD_HELL),
    ZB_PRESET("moodMemory", MOOD_MEMORY),
    ZB_PRESET("drivingCommentator", DRIVING_COMMENTATOR),
    ZB_PRESET("drivingPitGarage", DRIVING_PITGARAGE),
    ZB_PRESET("drivingFullGrandstand", DRIVING_FULLGRANDSTAND),
    ZB_PRESET("drivingEmptyGrandstand", DRIVING_EMPTYGRANDSTAND),
    ZB_PRESET("drivingTunnel", DRIVING_TUNNEL),
    ZB_PRESET("cityStreets", CITY_STREETS),
    ZB_PRESET("citySubway", CITY_SUBWAY),
    ZB_PRESET("cityMuseum", CITY_MUSEUM),
    ZB_PRESET("cityLibrary", CITY_LIBRARY),
    ZB_PRESET("cityUnderpass", CITY_UNDERPASS),
    ZB_PRESET("dustyRoom", DUSTYROOM),
    ZB_PRESET("chapel", CHAPEL),
    ZB_PRESET("smallWaterRoom", SMALLWATERROOM),
};

#undef ZB_PRESET

// Catches a row lost or added by accident; whoever changes the table on purpose changes this
// number too. It counts rows and not different names, so a name entered twice in place of another
// would pass.
static_assert(std::size(kReverbPresets) == 95);

} // namespace

// The braces hold the two ends of the array, from which the table takes all 95 rows. Each call
// builds a new table that belongs to the caller: changing it leaves the constant array and earlier
// results as they are, and code that looks presets up often does better to keep one than to call
// this each time.
ReverbPresetTable makeReverbPresets()
{
    return {std::begin(kReverbPresets), std::end(kReverbPresets)};
}
