// The two skins: palettes, readable text colours, the header strip and the title font.

#include "EditorTestKit.h"
#include "look/Skins.h"

using namespace orvo::velunor;

namespace
{
/** Restores the process-wide skin after a test that switches it. */
struct SkinGuard
{
    // Runs at the end of the test's scope even when a failed assertion leaves it early, so a later
    // test in the same process doesn't inherit the switched skin.
    ~SkinGuard() { currentSkin = saved; }
    // Read when the guard is constructed, so the guard has to be declared before the test's first
    // write to currentSkin.
    const int saved = currentSkin;
};
} // namespace

TEST (Skins, PalettesByNumber)
{
    const juce::uint32 orvo[] = { 0xff1a1917, 0xff1f1e1b, 0xff35342f, 0xff131211, 0xff242320, 0xff504f49,
                                  0xff2e2d29, 0xff77756b, 0xffe4e2da, 0xff9fb8bf, 0xffd2b77a, 0xffc9a35a };
    const juce::uint32 noche[] = { 0xff151a21, 0xff1b2129, 0xff2f3946, 0xff10141a, 0xff222a34, 0xff4b5868,
                                   0xff2a3340, 0xff7d8b99, 0xffdfe4e8, 0xff9cc4d0, 0xffdcc58e, 0xffc7a25e };
    // The cast turns the array position into the role, so both arrays above must stay in the order
    // of the enumerators. A mismatch prints the index.
    for (size_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ (paletteOf (0)[(PaletteRole) i].getARGB(), orvo[i]) << i;
        EXPECT_EQ (paletteOf (1)[(PaletteRole) i].getARGB(), noche[i]) << i;
    }
    EXPECT_FALSE (paletteOf (0).titleFace);
    EXPECT_TRUE (paletteOf (1).titleFace);

    SkinGuard guard;
    // Checked before the loop writes to currentSkin. It holds only while each test that ran
    // earlier in the process has put the skin back.
    EXPECT_EQ (currentSkin, 1);   // as the program starts
    // Pairs of skin number and expected palette. The numbers 7 and -1 lie outside the two skins
    // and both have to end at palette 1.
    for (const auto& [skin, palette] : { std::pair (0, 0), { 1, 1 }, { 7, 1 }, { -1, 1 } })
    {
        currentSkin = skin;
        // Addresses are compared, so both functions have to refer to the same lasting palette
        // object; an equal copy would fail.
        EXPECT_EQ (&currentPalette(), &paletteOf (palette)) << skin;
    }
}

TEST (Skins, EachRoleNamesItsColourInBothSkins)
{
    // A role out of the palette's order would paint everything of it in another's colour.
    const std::tuple<PaletteRole, juce::uint32, juce::uint32> roles[] = {
        { PaletteRole::windowBackground, 0xff1a1917, 0xff151a21 }, { PaletteRole::raisedBackground, 0xff1f1e1b, 0xff1b2129 },
        { PaletteRole::outline, 0xff35342f, 0xff2f3946 },          { PaletteRole::panelFill, 0xff131211, 0xff10141a },
        { PaletteRole::highlightedFill, 0xff242320, 0xff222a34 },  { PaletteRole::spare, 0xff504f49, 0xff4b5868 },
        { PaletteRole::line, 0xff2e2d29, 0xff2a3340 },             { PaletteRole::dimText, 0xff77756b, 0xff7d8b99 },
        { PaletteRole::text, 0xffe4e2da, 0xffdfe4e8 },             { PaletteRole::coolAccent, 0xff9fb8bf, 0xff9cc4d0 },
        { PaletteRole::goldAccent, 0xffd2b77a, 0xffdcc58e },       { PaletteRole::deepGold, 0xffc9a35a, 0xffc7a25e },
    };

    SkinGuard guard;
    for (const auto& [role, orvo, noche] : roles)
    {
        EXPECT_EQ (paletteOf (orvoSkin)[role].getARGB(), orvo) << (int) role;
        EXPECT_EQ (paletteOf (nocheSkin)[role].getARGB(), noche) << (int) role;
        for (const int skin : { orvoSkin, nocheSkin })
        {
            // skinColour takes no skin argument and follows currentSkin, whereas paletteOf above
            // is told the number and needs no switch.
            currentSkin = skin;
            EXPECT_EQ (skinColour (role), paletteOf (skin)[role]) << (int) role << " " << skin;
        }
    }
}

TEST (Skins, ReadableColourMovesLightnessUntilTheContrastHolds)
{
    // The dim text of each skin on its raised background falls short of 5 : 1 and is
    // lightened just far enough: the first step that reaches 5.
    for (const auto& [dim, raised, before] : { std::tuple (0xff77756bu, 0xff1f1e1bu, 3.6f), { 0xff7d8b99u, 0xff1b2129u, 4.65f } })
    {
        const juce::Colour fg (dim), bg (raised);
        // Pins the starting contrast below 5, so that the checks after it really exercise the
        // lightening and not the early return of a passing colour.
        EXPECT_NEAR (contrastRatio (fg, bg), before, 0.05f);
        const auto readable = readableColour (fg, bg, 5.0f);
        EXPECT_GE (contrastRatio (readable, bg), 5.0f);
        // The upper bound catches a search with steps too coarse or one that runs on: the result
        // may overshoot 5 by less than 0.12.
        EXPECT_LT (contrastRatio (readable, bg), 5.12f);
        EXPECT_GT (readable.getPerceivedBrightness(), fg.getPerceivedBrightness());
        // Only nearly equal, as rounding to 8-bit channels shifts the hue a little.
        EXPECT_NEAR (readable.getHue(), fg.getHue(), 0.02f);
        EXPECT_EQ (readable.getAlpha(), 255);
    }

    // Already readable: the same colour, made opaque.
    const auto passing = juce::Colour (0x80e4e2da);
    EXPECT_EQ (readableColour (passing, juce::Colour (0xff1f1e1b), 5.0f).getARGB(), 0xffe4e2dau);

    // Out of reach: white on a dark background, black on a light one.
    EXPECT_EQ (readableColour (juce::Colour (0xff77756b), juce::Colour (0xff1f1e1b), 30.0f).getARGB(), 0xffffffffu);
    // Same text colour and same target as the line before, so the background alone decides between
    // white and black.
    EXPECT_EQ (readableColour (juce::Colour (0xff77756b), juce::Colour (0xfff0f0f0), 30.0f).getARGB(), 0xff000000u);

    // Darkened on a light background; a grey stays grey.
    const auto dark = readableColour (juce::Colour (0xff808080), juce::Colour (0xffeeeeee), 7.0f);
    EXPECT_GE (contrastRatio (dark, juce::Colour (0xffeeeeee)), 7.0f);
    EXPECT_TRUE (dark.getRed() == dark.getGreen() && dark.getGreen() == dark.getBlue());
    EXPECT_LT (dark.getRed(), 0x80);

    SkinGuard guard;
    for (int skin : { 0, 1 })
    {
        currentSkin = skin;
        EXPECT_GE (contrastRatio (quietColour(), skinColour (PaletteRole::raisedBackground)), 3.0f);
    }
}

TEST (Skins, HeaderTextsSplitIntoBadgeAndTitle)
{
    // Text, badge, title. Digits make a badge only when a blank or the end follows them: "07"
    // does, "3A" doesn't and stays in the title. Blanks in front of the title go, those inside it
    // stay.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        { "07  THE MIXER", "07", "THE MIXER" },
        { "LAS", "", "LAS" },
        { "LAS GOTAS", "", "LAS GOTAS" },
        { "3A  X", "", "3A  X" },
        { " LEADING  BLANK", "", "LEADING  BLANK" },
        { "12", "12", "" },
        { "", "", "" },
    };
    for (const auto& [text, badge, title] : cases)
    {
        const auto split = splitHeader (text);
        EXPECT_EQ (split.badge, badge) << text;
        EXPECT_EQ (split.title, title) << text;
    }
}

TEST (Skins, HeaderStripBadgeAndOutline)
{
    SkinGuard guard;
    for (int skin : { 0, 1 })
    {
        currentSkin = skin;
        for (bool active : { true, false })
        {
            // Cleared to transparent, so the pixels keep the strip's own alpha and can be compared
            // with colours that aren't blended with a canvas.
            juce::Image image (juce::Image::ARGB, 200, 40, true);
            {
                // The inner block ends the Graphics before any pixel is read, so its drawing is
                // complete by then.
                juce::Graphics g (image);
                drawHeader (g, { 0.0f, 0.0f, 200.0f, 40.0f }, "12", active);
            }

            const auto strip = skinColour (PaletteRole::raisedBackground).withAlpha ((juce::uint8) 0xdb);
            const auto badge = active ? skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0xd1)
                                      : skinColour (PaletteRole::dimText).withAlpha ((juce::uint8) 0xcc);
            EXPECT_TRUE (editorkit::near (image.getPixelAt (100, 32), strip));
            EXPECT_TRUE (editorkit::near (image.getPixelAt (13, 16), strip.overlaidWith (badge)));

            // The badge's dark digits read at 3 : 1 on it, lit or idle, over the canvas.
            const auto badgeGround = skinColour (PaletteRole::windowBackground).overlaidWith (strip).overlaidWith (badge);
            EXPECT_GE (contrastRatio (skinColour (PaletteRole::panelFill), badgeGround), 3.0f) << skin << (active ? " lit" : " idle");
            const auto outline = skinColour (PaletteRole::outline);
            EXPECT_TRUE (editorkit::near (image.getPixelAt (100, 0),
                                          active ? outline : strip.overlaidWith (outline.withAlpha ((juce::uint8) 0x80)), 6));
        }
    }
}

TEST (Skins, TitleFontBySkin)
{
    SkinGuard guard;
    // Skin, requested height, resulting height. In skin 0, 11 becomes 14.3 (times 1.3), 10.5 and 8
    // both stop at 14, and 16 and 20 stay as they are. In skin 1, 20 becomes 14.4 (times 0.72),
    // while 10.5 and 11, which that factor would take to 7.56 and 7.92, both stop at 8.658009.
    const std::tuple<int, float, float> cases[] = {
        { 0, 10.5f, 14.0f }, { 0, 11.0f, 14.3f }, { 0, 16.0f, 16.0f }, { 0, 20.0f, 20.0f }, { 0, 8.0f, 14.0f },
        { 1, 10.5f, 8.658009f }, { 1, 20.0f, 14.4f }, { 1, 11.0f, 8.658009f },
    };
    for (const auto& [skin, height, expected] : cases)
    {
        currentSkin = skin;
        EXPECT_NEAR (uiFont (height).getHeight(), expected, 1e-4f) << skin << " " << height;
    }
}
