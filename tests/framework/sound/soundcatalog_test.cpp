/*
 * Small sound banks and a JSON catalogue are written to disk, loaded through SoundCatalog, and the
 * tables that result are compared as text. The first test goes through loading: which entries are
 * taken, what a later bank replaces, and what is returned and logged when a bank or the catalogue
 * itself fails. The second loads one bank and puts questions to the lookups built on its tables.
 * The rows of the loading test share one directory on disk, so each row has to clear it before
 * writing its own files.
 */
#include "soundtest.h"

#include <support/logcapture.h>
#include <support/soundbankwriter.h>

#include <framework/sound/soundcatalog.h>

#include <fmt/format.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using SoundCatalogTest = SoundFilesTest;

// An empty list gives "[]", which is how an effect without random sounds shows in the expected
// texts.
std::string joined(const std::vector<uint32_t>& ids)
{
    return fmt::format("[{}]", fmt::join(ids, " "));
}

// The tables in a line each, for rows to compare at a glance.
std::string summary(const SoundCatalog& catalog)
{
    // A catalogue that loaded nothing gives an empty string, so rows that expect no tables compare
    // against "".
    std::string text;
    for (const auto& [id, name] : catalog.getAudioFileNames())
        text += fmt::format("name {}={}\n", id, name);
    for (const auto& [id, effect] : catalog.getSoundEffects())
        text += fmt::format("effect {} kind {} simple {} random {}\n", id, static_cast<uint32_t>(effect.type), effect.simpleSoundId,
            joined(effect.randomSoundIds));
    for (const auto& [id, ambience] : catalog.getItemAmbiences()) {
        text += fmt::format("ambience {} items {} distance {} loops", id, joined(ambience.itemTypeIds), ambience.maxSoundDistance);
        // The file id comes first here and the count second, the reverse of what the bank writer
        // takes: the pairs {1, 2} and {3, 4} given to ambience 10 print as "2x1 4x3".
        for (const auto& [loop, count] : ambience.loops)
            text += fmt::format(" {}x{}", loop, count);
        text += "\n";
    }
    // Copying into an ordered map puts the lines in ascending item id, whatever order the
    // catalogue's own container walks in.
    const std::map<uint32_t, std::vector<uint32_t>> byItem(catalog.getItemAmbiencesByItemId().begin(), catalog.getItemAmbiencesByItemId().end());
    for (const auto& [item, ambiences] : byItem)
        text += fmt::format("item {} {}\n", item, joined(ambiences));
    // A distance of 0 prints no line; otherwise the summary of an empty catalogue would not be
    // empty.
    if (catalog.getMaxItemAmbienceDistance() != 0)
        text += fmt::format("farthest {}\n", catalog.getMaxItemAmbienceDistance());
    return text;
}

TEST_F(SoundCatalogTest, ACatalogueLoadsTheBanksItLists)
{
    // The two banks overlap in sound 2 alone. Loaded one after the other, they show that names
    // merge, with "old.ogg" giving way to "b.ogg", while effect 3 and ambience 9 disappear in
    // favour of the second bank's effect 4 and ambience 10.
    const std::string first = SoundBankWriter().sound(1, "a.ogg").sound(2, "old.ogg").effect(3, 4, 1).ambience(9, {5}, {{1, 1}}, 20).bytes();
    const std::string second = SoundBankWriter().sound(2, "b.ogg").effect(4, 7, 0, {1, 2}).ambience(10, {7}, {{1, 2}, {3, 4}}).bytes();
    struct Case
    {
        const char* name;
        std::string catalog;
        std::map<std::string, std::string> banks;
        uint16_t clientVersion;
        // A bank that fails still leaves this true; it is false when the catalogue file is
        // missing, is no valid JSON or has an entry of the wrong shape.
        bool result;
        const char* tables;
        // Text to be found in the single line logged, or "" when the load must log nothing.
        const char* logged;
    };
    // An ambience given without a distance gets 8. In the row with the duplicate id the second
    // record asks for 30, yet the farthest distance stays 8 and item 5 lists ambience 9 once, so
    // nothing of the dropped record reaches the derived tables.
    const Case cases[] = {
        {"an entry of another type", soundCatalogJson({{"appearances", "first.dat"}}), {{"first.dat", first}}, 1300, true, "", ""},
        {"an entry without a type", R"([{"file": "first.dat"}])", {{"first.dat", first}}, 1300, true, "", ""},
        {"two banks: names from both, effects and ambiences from the second",
            soundCatalogJson({{"sounds", "first.dat"}, {"sounds", "second.dat"}}), {{"first.dat", first}, {"second.dat", second}}, 1300,
            true,
            "name 1=a.ogg\nname 2=b.ogg\neffect 4 kind 7 simple 0 random [1 2]\nambience 10 items [7] distance 8 loops 2x1 4x3\n"
            "item 7 [10]\nfarthest 8\n",
            ""},
        {"a top-level object walks its values", R"({"x": {"type": "sounds", "file": "first.dat"}})", {{"first.dat", first}}, 1300, true,
            "name 1=a.ogg\nname 2=old.ogg\neffect 3 kind 4 simple 1 random []\nambience 9 items [5] distance 20 loops 1x1\nitem 5 "
            "[9]\nfarthest 20\n",
            ""},
        {"a duplicate ambience id: the first record, its items counted once",
            soundCatalogJson({{"sounds", "twice.dat"}}),
            {{"twice.dat", SoundBankWriter().ambience(9, {5, 6}, {}).ambience(9, {5}, {}, 30).bytes()}}, 1300, true,
            "ambience 9 items [5 6] distance 8 loops\nitem 5 [9]\nitem 6 [9]\nfarthest 8\n", ""},
        {"a broken bank leaves the tables as they were", soundCatalogJson({{"sounds", "first.dat"}, {"sounds", "bad.dat"}}),
            {{"first.dat", first}, {"bad.dat", "\x0a\xff\xff"}}, 1300, true,
            "name 1=a.ogg\nname 2=old.ogg\neffect 3 kind 4 simple 1 random []\nambience 9 items [5] distance 20 loops 1x1\nitem 5 "
            "[9]\nfarthest 20\n",
            "ERROR: Failed to load soundbank 'bad.dat': Couldn't parse appearances lib."},
        {"a bank outside the catalogue's directory", soundCatalogJson({{"sounds", "../first.dat"}}), {{"../first.dat", first}}, 1300, true,
            "", "ERROR: Failed to load soundbank '../first.dat': "},
        {"a missing bank", soundCatalogJson({{"sounds", "none.dat"}}), {}, 1300, true, "",
            "ERROR: Failed to load soundbank 'none.dat': unable to open file '/sounds/catalog/none.dat'"},
        {"broken JSON", "[{", {}, 1300, false, "", "WARNING: Failed to load '/sounds/catalog/' (Sounds): "},
        {"an element that is not an object", "[1]", {}, 1300, false, "", "WARNING: Failed to load '/sounds/catalog/' (Sounds): "},
        {"a file that is not a text", R"([{"type": "sounds", "file": 5}])", {}, 1300, false, "", "WARNING: Failed to load"},
        {"no catalogue from client version 1300", "", {}, 1300, false, "", "WARNING: Failed to load '/sounds/catalog/' (Sounds): unable to open"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The whole sounds directory goes, not just the catalogue's, because one row writes its
        // bank a level higher through "../". Without this the last row would find the catalogue of
        // the row before it.
        std::filesystem::remove_all(root() / "work/sounds");
        // An empty text stands for a catalogue file that does not exist, not for an empty file.
        if (!row.catalog.empty())
            writeSound("catalog/catalog-sound.json", row.catalog);
        for (const auto& [name, bytes] : row.banks)
            writeSound("catalog/" + name, bytes);
        SoundCatalog catalog;
        const LogCapture log;
        EXPECT_EQ(catalog.loadClientFiles("/sounds/catalog/", row.clientVersion), row.result);
        EXPECT_EQ(summary(catalog), row.tables);
        if (*row.logged == '\0') {
            EXPECT_TRUE(log.lines().empty()) << log.text();
        } else {
            // Exactly one line: a failure reported twice breaks the row too.
            EXPECT_EQ(log.lines().size(), 1u) << log.text();
            EXPECT_TRUE(log.saw(row.logged)) << log.text();
        }
    }
    // Older clients have no sound catalogue to miss.
    const LogCapture log;
    // The last row left no catalogue on disk, so this call differs from it in the version alone:
    // 1299 fails silently where 1300 warns.
    EXPECT_FALSE(SoundCatalog().loadClientFiles("/sounds/catalog/", 1299));
    EXPECT_TRUE(log.lines().empty()) << log.text();
}

TEST_F(SoundCatalogTest, LookupsAnswerFromTheTables)
{
    writeSound("catalog/catalog-sound.json", soundCatalogJson({{"sounds", "bank.dat"}}));
    // Effect 1 has a simple sound and a random list, effect 2 the simple sound alone, effect 3
    // neither and effect 4 the list alone. Effect 5, asked for below, is not in the bank.
    writeSound("catalog/bank.dat",
        SoundBankWriter().sound(7, "seven.ogg").effect(1, 3, 7, {20, 21, 22}).effect(2, 9, 7).effect(3, 12, 0).effect(4, 1, 0, {30}).bytes());
    SoundCatalog catalog;
    ASSERT_TRUE(catalog.loadClientFiles("/sounds/catalog/", 1300));

    EXPECT_EQ(catalog.getAudioFileNameById(7), "seven.ogg");
    EXPECT_EQ(catalog.getAudioFileNameById(8), "");
    struct Case
    {
        uint16_t effect;
        ClientSoundType type;
        // A random list wins over the simple sound: effect 1 answers 20 to 22 and leaves out its
        // 7, while effect 2, without a list, answers its 7 as a list of one.
        std::vector<uint32_t> randomIds;
        // Empty when no draw may return an id.
        std::set<uint32_t> picks;
    };
    const Case cases[] = {
        {1, SoundTypeSpellSupport, {20, 21, 22}, {20, 21, 22}},
        {2, SoundTypeFoodAndDrink, {7}, {7}},
        {3, SoundTypeUI, {}, {}},
        {4, SoundTypeSpellAttack, {30}, {30}},
        {5, SoundTypeUnknown, {}, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.effect);
        EXPECT_EQ(catalog.getSoundEffectType(row.effect), row.type);
        EXPECT_EQ(catalog.getRandomSoundIds(row.effect), row.randomIds);
        // Every member of a random list is picked, and nothing else.
        std::set<uint32_t> picked;
        // If three ids are equally likely, the chance that one is never drawn in 200 tries is
        // about 3 * (2/3)^200, far below 1e-30, so the random picks do not make the test flicker.
        for (int draw = 0; draw < 200; ++draw) {
            if (const auto id = catalog.pickAudioFileId(row.effect))
                picked.insert(*id);
        }
        EXPECT_EQ(picked, row.picks);
    }

    // Ids 0 and 13 lie just outside the named channels and fall back to "Direct".
    const std::vector<std::pair<int, std::string>> channels = {{0, "Direct"}, {1, "Music"}, {10, "UI"}, {12, "Secondary"}, {13, "Direct"}};
    for (const auto& [id, name] : channels)
        EXPECT_EQ(getSoundChannelName(id), name) << id;
}

}
