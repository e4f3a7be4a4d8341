// Drawing 500 creatures into the map pool (two addons, colour bands, half of
// them mounted, a paperdoll and an attached effect each) beside the same
// thing-type draws from a prepared list; and their information blocks (name,
// health and mana bars, skull and shield) beside the same rects, textures and
// cached texts added directly.

#include <client/assets/spritemanager.h>
#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/things/attachedeffect.h>
#include <client/things/creature.h>
#include <client/things/luabindings.h>
#include <client/things/paperdoll.h>
#include <client/things/paperdollmanager.h>
#include <client/things/player.h>
#include <framework/core/clock.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/compositionmode.h>
#include <framework/graphics/gl/texturemanager.h>
#include <framework/graphics/image/pngencoder.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/gameconfig.h>
#include <framework/resources/gamefontsource.h>
#include <framework/resources/resourcemanager.h>

#include <support/datwriter.h>
#include <support/memorystream.h>
#include <support/sprwriter.h>
#include <support/syntheticfont.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Weighs what drawing through Creature costs in two pairs of benchmarks: one function of a pair
// makes the creature's own call, the other the plain draws it stands for. Each function first
// builds a CreatureDrawScene, which writes sprites and icons to a temporary directory, sets up the
// global managers and makes 500 creatures. The timed loops then step the shared clock by one frame
// and record into a draw pool through preDraw. As the scene works on process-wide globals, two
// scenes must not be alive at once.
constexpr int64_t kDrawFrameMicros = 16'667;
constexpr uint16_t kBenchOutfit = 1;
constexpr uint16_t kBenchMount = 2;
constexpr uint16_t kBenchPaperdoll = 3;
const Color kManaFill(0x00, 0x00, 0xFF);

// Every font the game configuration asks for is the synthetic one; with
// `font` null, none.
class BenchFontSource : public GameFontSource
{
public:
    explicit BenchFontSource(std::shared_ptr<BitmapFont> font) : m_font(std::move(font)) {}
    std::string loadTTFFont(const std::string&, int, int, const Color&) override { return {}; }
    // The name is handed back only with a font, so a null m_font gives a null pointer and an empty
    // name together.
    Font getFont(const std::string& name) override { return {m_font, m_font ? name : std::string()}; }
    void setDefaultWidgetFont(const std::shared_ptr<BitmapFont>&) override {}

private:
    std::shared_ptr<BitmapFont> m_font;
};

// An icon of the information block: 11 x 11 pixels of one colour.
void writeIcon(const std::filesystem::path& file, uint8_t red)
{
    std::vector<uint8_t> pixels;
    for (int n = 0; n < 11 * 11; ++n)
        pixels.insert(pixels.end(), {red, 40, 40, 255});
    std::ofstream out(file, std::ios::binary);
    savePng(out, 11, 11, 4, pixels.data());
}

// Creature 1: two layers, three addon rows, two z patterns (mounted);
// creature 2 a mount and 3 a paperdoll look; effect 1 of three phases. The
// creatures are players, whose information blocks show a mana bar, named in
// the synthetic font, with a skull and a shield.
class CreatureDrawScene
{
public:
    CreatureDrawScene()
    {
        // mkdtemp replaces the six X characters in place and returns the same buffer, so the
        // pattern has to be a writable string that lives until m_dir has copied it.
        std::string pattern = (std::filesystem::temp_directory_path() / "zbbench-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        SprWriter sprites(false, false);
        for (int id = 0; id < 120; ++id)
            sprites.sprite(solidSprite(32, static_cast<uint8_t>(id * 2), 90, 180));
        // The temporary stream closes at the end of the statement, so the file is fully written
        // before loadSpr reads it below.
        std::ofstream(m_dir / "creatures.spr", std::ios::binary) << sprites.bytes();
        writeIcon(m_dir / "skull.png", 200);
        writeIcon(m_dir / "shield.png", 90);
        // The source has to be set before loadFonts. It is a member of the scene, so the
        // destructor must replace the pointer before m_fonts goes.
        g_gameConfig.setFontSource(&m_fonts);
        g_gameConfig.loadFonts();
        g_resources.init(nullptr);
        g_resources.addSearchPath(m_dir.string());
        g_lua.init();
        registerAttachableObjectBindings();
        registerThingBindings();
        registerCreatureBindings();
        registerPlayerBindings();
        registerPaperdollBindings();
        registerAttachedEffectBindings();
        // The same version as in the DatLayout below; the two have to change together, or the
        // reader would expect another layout than the writer produced.
        g_game.setClientVersion(1100);
        g_sprites.loadSpr("/creatures");
        g_things.init();
        // Ids follow the order of the records within a category, so the three creature records
        // have to stay in the order of kBenchOutfit, kBenchMount and kBenchPaperdoll. The outfit's
        // three y patterns are the body and its two addons, which setAddons(3) below turns on
        // together.
        g_things.readDat(*memoryStream(DatWriter(DatLayout{.clientVersion = 1100})
                                           .item(DatRecord().group(DatGroup{}))
                                           .creature(DatRecord().group(DatGroup{.layers = 2, .patternX = 4, .patternY = 3, .patternZ = 2}))
                                           .creature(DatRecord().group(DatGroup{.patternX = 4}))
                                           .creature(DatRecord().group(DatGroup{.layers = 2, .patternX = 4}))
                                           .effect(DatRecord().group(DatGroup{.phases = 3}))
                                           .bytes()));
        g_drawPool.init();
        g_paperdolls.registerPaperdoll(1, kBenchPaperdoll);

        // The benchmarks index this list without a bounds check, so an Arg above 500 needs more
        // creatures here.
        for (int index = 0; index < 500; ++index) {
            const CreaturePtr creature = Player::create();
            Outfit look;
            look.setLookType(kBenchOutfit);
            look.setAddons(3);
            look.setHead(static_cast<uint8_t>(index % 133));
            look.setBody(20);
            if (index % 2 == 0)
                look.setMount(kBenchMount);
            creature->setOutfit(look, false);
            creature->setName("Creature " + std::to_string(index));
            // Health runs from 1 to 100 and is never 0, mana from 0 to 100: creature 100 has
            // health 1 and mana 100, creature 101 health 2 and mana 0.
            creature->setHealthPercent(static_cast<uint8_t>(1 + index % 100));
            creature->setManaPercent(static_cast<uint8_t>(index % 101));
            creature->setSkull(1);
            creature->setShield(1);
            creature->setSkullTexture("/skull");
            creature->setShieldTexture("/shield", false);
            creature->attachPaperdoll(g_paperdolls.getById(1)->clone());
            creature->attachEffect(AttachedEffect::create(1, ThingCategoryEffect));
            m_creatures.push_back(creature);
        }
    }
    // Takes the scene down from the users to what they use. The creatures are cleared by hand
    // because members are destroyed after this body, when the thing types, the draw pool and Lua
    // are already terminated. The directory goes last.
    ~CreatureDrawScene()
    {
        m_creatures.clear();
        g_paperdolls.clear();
        g_drawPool.terminate();
        g_things.terminate();
        g_sprites.unload();
        g_textures.clearCache();
        // Loading from an empty source replaces the synthetic fonts in the configuration, which
        // outlives the scene. This source is a local, so its pointer is cleared again before the
        // destructor returns.
        BenchFontSource none(nullptr);
        g_gameConfig.setFontSource(&none);
        g_gameConfig.loadFonts();
        g_gameConfig.setFontSource(nullptr);
        g_game.setClientVersion(0);
        g_lua.terminate();
        g_resources.terminate();
        std::filesystem::remove_all(m_dir);
    }

    const std::vector<CreaturePtr>& creatures() const { return m_creatures; }
    // Lays the creatures out in rows of 25 squares of 32 pixels: index 27 is at (64, 32) and the
    // last, 499, at (768, 608).
    static Point destOf(size_t index) { return {static_cast<int>(index % 25) * 32, static_cast<int>(index / 25) * 32}; }
    // A square away from the view's edges, so that no name or bar is
    // moved inside them.
    static Point informationDestOf(size_t index) { return destOf(index) + Point(32, 32); }
    static Creature::InformationGeometry informationGeometry() { return {.rect = Rect(0, 0, 880, 680)}; }
    // Moves the shared clock on by 16.667 ms, about a sixtieth of a second, so each recorded frame
    // has a later time than the one before.
    static void nextFrame() { g_clock.setCurrentMicros(g_clock.micros() + kDrawFrameMicros); }

private:
    std::filesystem::path m_dir;
    BenchFontSource m_fonts{makeSyntheticFont()};
    std::vector<CreaturePtr> m_creatures;
};

void BM_CreatureDraw(benchmark::State& state)
{
    const CreatureDrawScene scene;
    const size_t count = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        CreatureDrawScene::nextFrame();
        g_drawPool.preDraw(DrawPoolType::Map, [&] {
            for (size_t index = 0; index < count; ++index)
                scene.creatures()[index]->draw(CreatureDrawScene::destOf(index));
        });
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_CreatureDraw)->Arg(500)->Unit(benchmark::kMillisecond);

// The same thing-type draws at the same points: the mount, two outfit rows
// with their four bands, the paperdoll with its bands, and the effect.
void BM_CreatureDrawBaseline(benchmark::State& state)
{
    const CreatureDrawScene scene;
    const size_t count = static_cast<size_t>(state.range(0));
    // The types are looked up once, outside the timed loop, so the lookup is not counted. The
    // pointers are used only while the scene keeps g_things loaded.
    ThingType* outfit = g_things.getThingTypePtr(kBenchOutfit, ThingCategoryCreature);
    ThingType* mount = g_things.getThingTypePtr(kBenchMount, ThingCategoryCreature);
    ThingType* paperdoll = g_things.getThingTypePtr(kBenchPaperdoll, ThingCategoryCreature);
    ThingType* effect = g_things.getThingTypePtr(1, ThingCategoryEffect);
    for (auto _ : state) {
        CreatureDrawScene::nextFrame();
        g_drawPool.preDraw(DrawPoolType::Map, [&] {
            DrawPool* pool = g_drawPool.getCurrentPool();
            // One creature takes 22 draws: the effect, three rows of five for the outfit and six
            // for the paperdoll; a mount makes it 23. For 500 creatures, half of them mounted,
            // that is 11,250 draws a frame.
            for (size_t index = 0; index < count; ++index) {
                const Point dest = CreatureDrawScene::destOf(index);
                const Outfit& look = scene.creatures()[index]->getOutfit();
                const int z = look.getMount() > 0 ? 1 : 0;
                effect->draw(dest, 0, 0, 0, 0, 0, Color::white);
                if (z == 1)
                    mount->draw(dest, 0, 2, 0, 0, 0, Color::white);
                for (int row = 0; row < 3; ++row) {
                    outfit->draw(dest, 0, 2, row, z, 0, Color::white);
                    // The bands multiply their colour into the plain picture just drawn, so they
                    // have to follow it; 4, 1, 2 and 3 take the head, body, legs and feet colours.
                    // Normal mode is restored after them, or the next row's plain picture would be
                    // multiplied too.
                    pool->setCompositionMode(CompositionMode::Multiply);
                    outfit->draw(dest, 4, 2, row, z, 0, look.getHeadColor());
                    outfit->draw(dest, 1, 2, row, z, 0, look.getBodyColor());
                    outfit->draw(dest, 2, 2, row, z, 0, look.getLegsColor());
                    outfit->draw(dest, 3, 2, row, z, 0, look.getFeetColor());
                    pool->setCompositionMode(CompositionMode::Normal);
                }
                paperdoll->draw(dest, 0, 2, 0, 0, 0, Color::white);
                paperdoll->draw(dest, 0, 2, 0, 0, 0, Color::white);
                pool->setCompositionMode(CompositionMode::Multiply);
                for (int band = 1; band <= 4; ++band)
                    paperdoll->draw(dest, band, 2, 0, 0, 0, Color::white);
                pool->setCompositionMode(CompositionMode::Normal);
            }
        });
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_CreatureDrawBaseline)->Arg(500)->Unit(benchmark::kMillisecond);

// The bars are brought up to date ahead of the recording, then each creature draws its own block.
// The update goes over the whole list and the drawing over the first count, the same 500 here.
void BM_CreatureInformation(benchmark::State& state)
{
    const CreatureDrawScene scene;
    const size_t count = static_cast<size_t>(state.range(0));
    const Creature::InformationGeometry geometry = CreatureDrawScene::informationGeometry();
    const int flags = Creature::InformationHealthBar | Creature::InformationName | Creature::InformationManaBar;
    for (auto _ : state) {
        CreatureDrawScene::nextFrame();
        for (const CreaturePtr& creature : scene.creatures())
            creature->updateInformationBars();
        g_drawPool.preDraw(DrawPoolType::CreatureInformation, [&] {
            for (size_t index = 0; index < count; ++index)
                scene.creatures()[index]->drawInformation(geometry, CreatureDrawScene::informationDestOf(index), flags);
        });
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_CreatureInformation)->Arg(500)->Unit(benchmark::kMillisecond);

// The same bars, name texts and icons at the places the information block
// puts them, computed before: the health bar at the block's anchor (16
// pixels right of the square, 2 above it), the mana bar sharing its last
// row, the name 12 pixels above, the skull and the shield on the mana bar's
// row.
void BM_CreatureInformationBaseline(benchmark::State& state)
{
    const CreatureDrawScene scene;
    const size_t count = static_cast<size_t>(state.range(0));
    // What stays the same from frame to frame, worked out once per creature before the timed loop.
    // The text is the block's own copy.
    struct Block
    {
        Rect healthBar;
        Rect manaBar;
        Rect name;
        Point skull;
        Point shield;
        CachedText nameText;
    };
    std::vector<Block> blocks;
    for (size_t index = 0; index < count; ++index) {
        const Point dest = CreatureDrawScene::informationDestOf(index);
        const CachedText& name = scene.creatures()[index]->getNameCache();
        const Size nameSize = name.getTextSize();
        // For creature 0 at (32, 32) the health bar starts at (32, 30) and is 4 high, so its last
        // row and the mana bar's top are both 33. The skull lands at (59, 38), the shield at (47,
        // 38), and a name 40 wide would start at (28, 18).
        const Rect healthBar(dest.x, dest.y - 2, 31, 4);
        const Rect manaBar(healthBar.left(), healthBar.bottom(), 31, 4);
        blocks.push_back({healthBar, manaBar, Rect(Point(dest.x + 16 - nameSize.width / 2, dest.y - 14), nameSize),
            Point(dest.x + 27, manaBar.top() + 5), Point(dest.x + 15, manaBar.top() + 5), name});
    }
    for (auto _ : state) {
        CreatureDrawScene::nextFrame();
        g_drawPool.preDraw(DrawPoolType::CreatureInformation, [&] {
            DrawPool* pool = g_drawPool.getCurrentPool();
            for (size_t index = 0; index < count; ++index) {
                const Creature& creature = *scene.creatures()[index];
                Block& block = blocks[index];
                const Color& fill = creature.getInformationColor();
                // A bar is 31 wide with a border of 1 on each side, which leaves 29 pixels for 100
                // percent, or 0.29 for one. The cast cuts the fraction: 50 percent gives 14
                // pixels, while 3 percent gives 0.87 and so 0, and then no fill is added.
                const int health = static_cast<int>(creature.getShownHealth() * 0.29f);
                const int mana = static_cast<int>(creature.getManaPercent() * 0.29f);
                g_drawPool.addFilledRect(block.healthBar, Color::black);
                if (health > 0)
                    g_drawPool.addFilledRect(Rect(block.healthBar.left() + 1, block.healthBar.top() + 1, health, 2), fill);
                g_drawPool.addFilledRect(block.manaBar, Color::black);
                if (mana > 0)
                    g_drawPool.addFilledRect(Rect(block.manaBar.left() + 1, block.manaBar.top() + 1, mana, 2), kManaFill);
                // Names and icons go to the second draw order and the bars to the first, so the
                // order is set back before the next creature adds its bars.
                pool->setDrawOrder(DrawOrder::Second);
                block.nameText.draw(block.name, fill);
                g_drawPool.addTexturedPos(creature.getSkullTexture(), block.skull.x, block.skull.y);
                g_drawPool.addTexturedPos(creature.getShieldTexture(), block.shield.x, block.shield.y);
                pool->setDrawOrder(DrawOrder::First);
            }
        });
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_CreatureInformationBaseline)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
