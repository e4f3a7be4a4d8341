/*
 * Checks that a GameConfig gets its fonts through a source backed by a FontManager. The fixture
 * starts TTFLoader, writes a real TrueType file and hands the source to the config. The test then
 * imports a default font, reads the setup file and loads the fonts, in that order.
 */
#include <framework/graphics/text/fontmanager.h>
#include <framework/graphics/text/fontmanagergamefontsource.h>
#include <framework/graphics/text/ttfloader.h>
#include <framework/resources/configmanager.h>
#include <framework/resources/gameconfig.h>

#include <support/logcapture.h>
#include <support/truetypefont.h>
#include <support/vfsfixture.h>

#include <gtest/gtest.h>

namespace {

class GameFontsTest : public testing::Test, public VfsFixture
{
protected:
    void SetUp() override
    {
        TTFLoader::init();
        writeReal("work/data/fonts/ttf/DejaVuSans.ttf", readDejaVuSans());
        m_config.setFontSource(&m_source);
    }

    // Declared before m_source, which is built from it, and so destroyed after it.
    FontManager m_fonts;
    FontManagerGameFontSource m_source{m_fonts};
    ConfigManager m_configs;
    GameConfig m_config;
};

}

TEST_F(GameFontsTest, theGameFontsComeFromTheFontManager)
{
    // An entry reads name, size, stroke width and stroke colour, so the first becomes
    // DejaVuSans_14_s1_000000ff; the widget entry names the imported font directly.
    writeReal("work/data/setup.zbml",
        "font\n  creature-text: DejaVuSans|14|1|#000000ff\n  animated-text: DejaVuSans|0\n"
        "  widget: DejaVuSans_12\n");
    ASSERT_TRUE(m_fonts.importFont("DejaVuSans.ttf"));
    m_config.init(m_configs);
    const LogCapture log;
    m_config.loadFonts();

    EXPECT_EQ(m_config.getCreatureNameFontName(), "DejaVuSans_14_s1_000000ff");
    EXPECT_EQ(m_config.getCreatureTextFont(), m_fonts.getFont("DejaVuSans_14_s1_000000ff"));
    // An unknown name gives the default font, the first one imported.
    EXPECT_EQ(m_config.getAnimatedTextFontName(), "DejaVuSans_12");
    EXPECT_TRUE(log.saw("font 'DejaVuSans|0' not found"));
    EXPECT_EQ(m_config.getWidgetTextFont(), m_fonts.getFont("DejaVuSans_12"));
    EXPECT_EQ(m_fonts.getDefaultWidgetFont(), m_config.getWidgetTextFont());
}
