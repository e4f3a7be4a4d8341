// Records handed to scripts per second: the outfit that every creature
// change carries (both ways), and a bestiary page, the largest record with
// nested arrays and a map array.

#include <client/assets/outfit.h>
#include <client/assets/outfitlightcasts.h>
#include <client/game/game.h>
#include <client/protocol/bestiarydata.h>
#include <client/protocol/bestiaryrecordpushes.h>
#include <framework/lua/luainterface.h>

#include <benchmark/benchmark.h>

namespace {

// Measures how fast records cross between C++ and Lua in the global g_lua. Each benchmark opens a
// LuaState first, which starts the interpreter and switches on four game features, and undoes both
// at the end; the record is built once, before timing. The push benchmarks pop what they pushed in
// every round, while the cast benchmark reads one pushed value again and again.
class LuaState
{
public:
    LuaState()
    {
        g_lua.init();
        for (const Zmb::GameFeature feature :
            {Zmb::GameOutfitAddons, Zmb::GameMounts, Zmb::GameFamiliars, Zmb::GameWingsAurasEffectsShader})
            g_game.enableFeature(feature);
    }
    ~LuaState()
    {
        // The feature flags live in g_game and outlast the interpreter, so this list has to match
        // the constructor's, or later benchmarks would inherit them.
        for (const Zmb::GameFeature feature :
            {Zmb::GameOutfitAddons, Zmb::GameMounts, Zmb::GameFamiliars, Zmb::GameWingsAurasEffectsShader})
            g_game.disableFeature(feature);
        g_lua.terminate();
    }
};

Outfit sampleOutfit()
{
    Outfit outfit;
    outfit.setCategory(ThingCategoryCreature);
    outfit.setLookType(128);
    outfit.setHead(78);
    outfit.setBody(69);
    outfit.setLegs(58);
    outfit.setFeet(76);
    outfit.setAddons(3);
    outfit.setMount(368);
    outfit.setShader("outfit_rainbow");
    return outfit;
}

void BM_PushOutfit(benchmark::State& state)
{
    LuaState lua;
    const Outfit outfit = sampleOutfit();
    for (auto _ : state) {
        benchmark::DoNotOptimize(luavalue_push(outfit));
        // Popping in the loop keeps the Lua stack from growing with the number of rounds.
        g_lua.pop();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PushOutfit);

void BM_CastOutfit(benchmark::State& state)
{
    LuaState lua;
    // Index -1 in the loop is this value, which holds only while each cast leaves the stack as it
    // found it.
    luavalue_push(sampleOutfit());
    Outfit outfit;
    for (auto _ : state)
        benchmark::DoNotOptimize(luavalue_cast(-1, outfit));
    g_lua.pop();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CastOutfit);

void BM_PushBestiaryPage(benchmark::State& state)
{
    LuaState lua;
    BestiaryMonsterData page{.id = 35, .className = "Dragons", .currentLevel = 3};
    for (uint16_t id = 0; id < 20; ++id)
        page.loot.push_back({.itemId = static_cast<uint16_t>(3000 + id), .diffculty = 2, .name = "loot item", .amount = 1});
    for (uint8_t element = 0; element < 8; ++element)
        page.combat[element] = 100;
    page.location = "Darashia and the dragon lairs";
    for (auto _ : state) {
        benchmark::DoNotOptimize(luavalue_push(page));
        g_lua.pop();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PushBestiaryPage);

}
