/*
 * Checks how outfits and lights cross between C++ and Lua as tables. luavalue_push writes the
 * fields as keys and luavalue_cast reads them back from the value at a stack index, returning
 * false for a value that is no table. Some outfit keys are written and read only while a game
 * feature is on. The features belong to the global g_game, so the tables of cases clear them
 * before each row and then turn on the ones that row needs.
 */
#include <client/luaapi/recordtest.h>

#include <client/assets/light.h>
#include <client/assets/outfit.h>
#include <client/assets/outfitlightcasts.h>
#include <framework/lua/luabinder.h>

#include <fmt/format.h>

namespace {

class OutfitLightTest : public RecordTest
{
protected:
    // Every field has a value of its own, so two fields mixed up in a conversion cannot go
    // unnoticed. The category is 1 as a number.
    static Outfit sampleOutfit()
    {
        Outfit outfit;
        outfit.setCategory(ThingCategoryCreature);
        outfit.setLookType(128);
        outfit.setAuxType(7);
        outfit.setAddons(3);
        outfit.setHead(10);
        outfit.setBody(20);
        outfit.setLegs(30);
        outfit.setFeet(40);
        outfit.setMount(368);
        outfit.setFamiliar(992);
        outfit.setWings(5);
        outfit.setEffect(6);
        outfit.setAura(8);
        outfit.setShader("outfit_rainbow");
        return outfit;
    }

    // The outfit the Lua value of `expression` converts to, as text; "fails"
    // when it does not convert.
    static std::string castOf(const std::string& expression)
    {
        // Leaves the value on top of the Lua stack, where index -1 finds it. The pop comes before
        // the early return, so the stack is level again whether or not the cast succeeds.
        g_lua.evaluateExpression(expression);
        Outfit outfit;
        const bool converted = luavalue_cast(-1, outfit);
        g_lua.pop();
        if (!converted)
            return "fails";
        return fmt::format("category={} type={} auxType={} addons={} head={} body={} legs={} feet={} mount={} "
                           "familiar={} wings={} effect={} aura={} shader='{}'",
            static_cast<int>(outfit.getCategory()), outfit.getLookType(), outfit.getAuxType(), outfit.getAddons(), outfit.getHead(),
            outfit.getBody(), outfit.getLegs(), outfit.getFeet(), outfit.getMount(), outfit.getFamiliar(), outfit.getWings(),
            outfit.getEffect(), outfit.getAura(), outfit.getShader());
    }
};

// The keys written whatever features are on. Each row of the next test adds its own to these.
const Fields kUngatedOutfitFields = {
    {"type", "128"},
    {"auxType", "7"},
    {"category", "1"},
    {"head", "10"},
    {"body", "20"},
    {"legs", "30"},
    {"feet", "40"},
};

TEST_F(OutfitLightTest, OutfitKeysFollowTheFeaturesOn)
{
    // Three keys of the last feature are plural, effects, auras and shaders, although the setters
    // in sampleOutfit are singular. The shader is quoted because it is shown as a Lua string.
    const struct
    {
        const char* name;
        std::vector<Zmb::GameFeature> features;
        Fields gatedFields;
    } cases[] = {
        {"no features", {}, {}},
        {"addons", {Zmb::GameOutfitAddons}, {{"addons", "3"}}},
        {"mounts", {Zmb::GameMounts}, {{"mount", "368"}}},
        {"familiars", {Zmb::GameFamiliars}, {{"familiar", "992"}}},
        {"wings, effects, auras and shaders", {Zmb::GameWingsAurasEffectsShader},
            {{"wings", "5"}, {"effects", "6"}, {"auras", "8"}, {"shaders", "\"outfit_rainbow\""}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Without this, the features of the row before would add their keys to this one.
        clearFeatures();
        for (const Zmb::GameFeature feature : row.features)
            g_game.enableFeature(feature);
        Fields fields = kUngatedOutfitFields;
        fields.insert(fields.end(), row.gatedFields.begin(), row.gatedFields.end());
        // The whole table is compared, so a key that appears without its feature fails the row
        // just as a missing one does.
        EXPECT_EQ(shown(sampleOutfit()), table(fields));
    }
}

// The features have to be looked at on each conversion. A table kept from the first one would
// still hold the mount after the feature is turned off.
TEST_F(OutfitLightTest, TheSameOutfitConvertsAgainAfterAFeatureChange)
{
    const Outfit outfit = sampleOutfit();
    g_game.enableFeature(Zmb::GameMounts);
    EXPECT_NE(shown(outfit).find("mount=368"), std::string::npos);
    g_game.disableFeature(Zmb::GameMounts);
    // Searches for the key alone, so a mount written as 0 would fail too.
    EXPECT_EQ(shown(outfit).find("mount="), std::string::npos);
}

TEST_F(OutfitLightTest, OutfitCasts)
{
    const std::vector<Zmb::GameFeature> allGates = {
        Zmb::GameOutfitAddons, Zmb::GameMounts, Zmb::GameFamiliars, Zmb::GameWingsAurasEffectsShader};
    // Where no usable category is given, type 0 with an auxType other than 0 implies category 0,
    // and the rest imply 1, even the empty table. The value 260 is not below 4 as it stands, nor
    // cut to a byte, where it is 4. Numbers are cut to the width of their field: 65536 + 130 gives
    // type 130, 300 gives head 44 and -1 gives body 255. A numeric string such as '12' counts as
    // its number, and other text as 0.
    const struct
    {
        const char* expression;
        std::vector<Zmb::GameFeature> features;
        const char* expected;
    } cases[] = {
        // The category: a number below 4 is taken, anything else implies one.
        {"{category = 9, type = 0, auxType = 3000}", {},
            "category=0 type=0 auxType=3000 addons=0 head=0 body=0 legs=0 feet=0 mount=0 familiar=0 wings=0 effect=0 aura=0 shader=''"},
        {"{type = 128}", {},
            "category=1 type=128 auxType=0 addons=0 head=0 body=0 legs=0 feet=0 mount=0 familiar=0 wings=0 effect=0 aura=0 shader=''"},
        {"{}", {}, "category=1 type=0 auxType=0 addons=0 head=0 body=0 legs=0 feet=0 mount=0 familiar=0 wings=0 effect=0 aura=0 shader=''"},
        {"{category = 2, type = 5}", {},
            "category=2 type=5 auxType=0 addons=0 head=0 body=0 legs=0 feet=0 mount=0 familiar=0 wings=0 effect=0 aura=0 shader=''"},
        {"{category = 4, type = 0, auxType = 3}", {},
            "category=0 type=0 auxType=3 addons=0 head=0 body=0 legs=0 feet=0 mount=0 familiar=0 wings=0 effect=0 aura=0 shader=''"},
        {"{category = 260, type = 5}", {},
            "category=1 type=5 auxType=0 addons=0 head=0 body=0 legs=0 feet=0 mount=0 familiar=0 wings=0 effect=0 aura=0 shader=''"},
        // A category that is no number reads as 0, the item category.
        {"{category = 'creature', type = 5}", {},
            "category=0 type=5 auxType=0 addons=0 head=0 body=0 legs=0 feet=0 mount=0 familiar=0 wings=0 effect=0 aura=0 shader=''"},
        // Narrowing, and fields that are no numbers.
        {"{type = 65536 + 130, head = 300, body = -1, legs = 'x', feet = '12'}", {},
            "category=1 type=130 auxType=0 addons=0 head=44 body=255 legs=0 feet=12 mount=0 familiar=0 wings=0 effect=0 aura=0 shader=''"},
        // Gated keys are read only with their feature on.
        {"{type = 1, addons = 3, mount = 2, familiar = 4, wings = 5, effects = 6, auras = 7, shaders = 'glow'}", {},
            "category=1 type=1 auxType=0 addons=0 head=0 body=0 legs=0 feet=0 mount=0 familiar=0 wings=0 effect=0 aura=0 shader=''"},
        {"{type = 1, addons = 3, mount = 2, familiar = 4, wings = 5, effects = 6, auras = 7, shaders = 'glow'}", allGates,
            "category=1 type=1 auxType=0 addons=3 head=0 body=0 legs=0 feet=0 mount=2 familiar=4 wings=5 effect=6 aura=7 shader='glow'"},
        {"{shaders = 12}", allGates,
            "category=1 type=0 auxType=0 addons=0 head=0 body=0 legs=0 feet=0 mount=0 familiar=0 wings=0 effect=0 aura=0 shader='12'"},
        {"{shaders = {}}", allGates,
            "category=1 type=0 auxType=0 addons=0 head=0 body=0 legs=0 feet=0 mount=0 familiar=0 wings=0 effect=0 aura=0 shader=''"},
        // Only a table is an outfit.
        {"nil", {}, "fails"},
        {"128", {}, "fails"},
        {"'{type = 128}'", {}, "fails"},
        {"true", {}, "fails"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.expression);
        // Rows with an empty list rely on this to have all gates closed, whatever the row before
        // turned on.
        clearFeatures();
        for (const Zmb::GameFeature feature : row.features)
            g_game.enableFeature(feature);
        EXPECT_EQ(castOf(row.expression), row.expected);
    }
}

TEST_F(OutfitLightTest, CastColoursAreCachedOnlyForIndexesOtherThanZero)
{
    // Index 0 is white in the palette and a new outfit is white already, so the head reads the
    // same whether or not the cast works out its colour. Body 77 is orange, so its colour has to
    // come from the cast.
    g_lua.evaluateExpression("{head = 0, body = 77}");
    Outfit outfit;
    ASSERT_TRUE(luavalue_cast(-1, outfit));
    EXPECT_EQ(outfit.getHeadColor().rgba(), Color::white.rgba());
    EXPECT_EQ(outfit.getBodyColor().rgba(), getOutfitColor(77).rgba());
}

TEST_F(OutfitLightTest, AnOutfitComesBackAsItWentOut)
{
    // All four gates are needed for a full round trip. With GameMounts off, for instance, the push
    // would leave out the mount of 368 and it would come back as 0.
    enableFeatures({Zmb::GameOutfitAddons, Zmb::GameMounts, Zmb::GameFamiliars, Zmb::GameWingsAurasEffectsShader});
    const Outfit outfit = sampleOutfit();
    luavalue_push(outfit);
    Outfit back;
    ASSERT_TRUE(luavalue_cast(-1, back));
    EXPECT_EQ(back, outfit);
    // The colours are not among the keys, so the cast has to derive them again from the indexes;
    // here legs 30.
    EXPECT_EQ(back.getLegsColor().rgba(), outfit.getLegsColor().rgba());
}

TEST_F(OutfitLightTest, ABoundFunctionRefusesAnOutfitThatIsNoTable)
{
    // The parameter type makes the binder cast the Lua argument to an Outfit before the lambda
    // runs. A failed cast becomes a Lua error, which pcall turns into a message. That message is
    // searched as plain text, so anything around the expected words does not matter.
    g_lua.bindGlobalFunction("lookTypeOf", [](const Outfit& outfit) { return outfit.getLookType(); });
    run(R"(
        assert(lookTypeOf({type = 75}) == 75)
        local ok, message = pcall(lookTypeOf, nil)
        assert(not ok)
        assert(message:find("attempt to cast a 'nil' lua value to 'class Outfit'", 1, true), message)
    )");
}

TEST_F(OutfitLightTest, Lights)
{
    // A light always has both keys, with no feature involved.
    EXPECT_EQ(shown(Light{.intensity = 6, .color = 215}), table({{"color", "215"}, {"intensity", "6"}}));

    // As with outfits, numbers are cut to a byte, so 300 becomes 44 and -1 becomes 255. The string
    // '7' counts as 7 and 'red' as 0.
    const struct
    {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"{color = 100, intensity = 3}", "100/3"},
        {"{color = 300, intensity = -1}", "44/255"},
        // Missing fields read as 0, not as the default light colour.
        {"{}", "0/0"},
        {"{color = 'red', intensity = '7'}", "0/7"},
        {"nil", "fails"},
        {"'100 3'", "fails"},
        {"5", "fails"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.expression);
        g_lua.evaluateExpression(row.expression);
        // A new light starts with its own default colour, so the expected 0/0 for an empty table
        // shows that the cast overwrites fields whose keys are missing.
        Light light;
        const bool converted = luavalue_cast(-1, light);
        g_lua.pop();
        // When the cast fails, the light is not looked at; only the failure is compared.
        EXPECT_EQ(converted ? fmt::format("{}/{}", light.color, light.intensity) : "fails", row.expected);
    }
}

} // namespace
