// The look-and-feel's drawing of keys, knobs and faders in both skins, sampled away from
// any text, and its placement of tooltips.

#include "EditorTestKit.h"
#include "look/LookAndFeel.h"
#include "look/Skins.h"

#include <cmath>
#include <limits>

using namespace orvo::velunor;

namespace
{
struct LookAndFeelTest : ::testing::TestWithParam<int>
{
    LookAndFeelTest() { currentSkin = GetParam(); }
    ~LookAndFeelTest() override { currentSkin = saved; }

    /** A control wearing the look, at a size. */
    template <typename Control>
    void dress (Control& control, int w, int h)
    {
        control.setLookAndFeel (&lnf);
        control.setBounds (0, 0, w, h);
    }

    const int saved = currentSkin;
    LookAndFeel lnf;
};

/** The pixel at radius r and angle a (0 at twelve o'clock, clockwise) round the centre. */
juce::Colour pixelAt (const juce::Image& image, float cx, float cy, float r, float a)
{
    return image.getPixelAt ((int) std::floor (cx + r * std::sin (a)), (int) std::floor (cy - r * std::cos (a)));
}
} // namespace

INSTANTIATE_TEST_SUITE_P (BothSkins, LookAndFeelTest, ::testing::Values (0, 1));

TEST_P (LookAndFeelTest, KeysLightWhenHeardAndRingWhenHeardDiffers)
{
    juce::TextButton key ("K");
    dress (key, 120, 24);
    const auto idle = [&] { return editorkit::paintedImage (key).getPixelAt (100, 12); };
    const auto ring = [&] { return editorkit::paintedImage (key).getPixelAt (100, 1); };
    const auto lit = [] (PaletteRole accent) { return skinColour (accent).withAlpha ((juce::uint8) 0xd9); };

    // No style draws as a pill; at rest the box is the panel fill.
    EXPECT_TRUE (editorkit::near (idle(), skinColour (PaletteRole::panelFill)));
    const auto plainEdge = ring();

    key.getProperties().set ("style", "roll");
    key.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (editorkit::near (idle(), lit (PaletteRole::coolAccent)));
    const auto litEdge = ring();

    // Heard on while set off: lit, and ringed in gold.
    key.setToggleState (false, juce::dontSendNotification);
    key.getProperties().set ("heard", true);
    EXPECT_TRUE (editorkit::near (idle(), lit (PaletteRole::coolAccent)));
    EXPECT_FALSE (editorkit::near (ring(), litEdge, 12));
    EXPECT_GT (ring().getRed(), litEdge.getRed());   // gold pulls the edge towards red

    // Heard off while set on: a plain box with the ring.
    key.setToggleState (true, juce::dontSendNotification);
    key.getProperties().set ("heard", false);
    EXPECT_TRUE (editorkit::near (idle(), skinColour (PaletteRole::panelFill)));
    EXPECT_FALSE (editorkit::near (ring(), plainEdge, 12));

    // A "light" key is gold itself: its ring is the text colour.
    key.getProperties().set ("style", "light");
    key.getProperties().set ("heard", true);
    key.setToggleState (false, juce::dontSendNotification);
    EXPECT_TRUE (editorkit::near (idle(), lit (PaletteRole::goldAccent)));
    EXPECT_GT (ring().getBlue(), idle().getBlue() + 20);
}

TEST_P (LookAndFeelTest, KnobTicksFollowWhatIsHeardAndThePointerWhatIsSet)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (-1.0, 1.0);
    knob.getProperties().set ("side", "roll");
    dress (knob, 60, 60);

    const auto params = knob.getRotaryParameters();
    const float start = params.startAngleRadians, range = params.endAngleRadians - params.startAngleRadians;
    const float cx = 30.0f, cy = 30.0f, r = 28.0f;   // 56 across: 28 ticks
    const auto tick = [&] (int i) { return start + ((float) i + 0.5f) * range / 28.0f; };
    // A lit tick reaches in to r - 6; an unlit one stops at r - 3.5.
    const auto isLit = [&] (const juce::Image& image, int i)
    {
        const auto pixel = pixelAt (image, cx, cy, r - 5.0f, tick (i));
        return pixel.getAlpha() > 90 && editorkit::near (pixel.withAlpha ((juce::uint8) 255), skinColour (PaletteRole::coolAccent), 40);
    };

    knob.setValue (1.0);
    auto image = editorkit::paintedImage (knob);
    EXPECT_TRUE (isLit (image, 0));
    EXPECT_TRUE (isLit (image, 27));

    knob.setValue (-1.0);
    image = editorkit::paintedImage (knob);
    EXPECT_FALSE (isLit (image, 0));

    // Bipolar at the middle: the ticks sit half a step off it, so none is lit.
    knob.getProperties().set ("bipolar", true);
    knob.setValue (0.0);
    image = editorkit::paintedImage (knob);
    EXPECT_FALSE (isLit (image, 13));
    EXPECT_FALSE (isLit (image, 14));

    // Heard at the top while set at the middle: the upper half lights, the pointer stays.
    knob.getProperties().set ("heard", 1.0);
    image = editorkit::paintedImage (knob);
    EXPECT_FALSE (isLit (image, 13));
    EXPECT_TRUE (isLit (image, 14));
    EXPECT_TRUE (isLit (image, 27));
    EXPECT_GT (pixelAt (image, cx, cy, 0.6f * (r - 9.0f), start + 0.5f * range).getBrightness(),
               skinColour (PaletteRole::panelFill).getBrightness() + 0.4f);

    // Out of range heard values are drawn at the ends; a disabled knob lights nothing.
    knob.getProperties().set ("heard", 7.0);
    EXPECT_TRUE (isLit (editorkit::paintedImage (knob), 27));
    knob.setEnabled (false);
    EXPECT_FALSE (isLit (editorkit::paintedImage (knob), 27));
}

TEST_P (LookAndFeelTest, AHeardMarkRepaintsTheKnobsRowsItReachesAndAnOddValueTheWholeKnob)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (0.0, 1.0);
    dress (knob, 60, 60);

    // At the top of its travel the mark's change stays in the upper rows, across the knob.
    const auto top = LookAndFeel::heardChangeArea (knob, 0.5, 0.55);
    EXPECT_EQ (top.getX(), 0);
    EXPECT_EQ (top.getWidth(), 60);
    EXPECT_LT (top.getBottom(), 20);

    // A value no knob can show repaints it whole, and returns.
    const auto odd = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ (LookAndFeel::heardChangeArea (knob, odd, 0.5), knob.getLocalBounds());
}

TEST_P (LookAndFeelTest, ADisabledKnobIsDrawnFadedAsAWhole)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5);
    dress (knob, 36, 36);

    const auto strongestAlpha = [&]
    {
        const auto image = editorkit::paintedImage (knob);
        int strongest = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                strongest = std::max (strongest, (int) image.getPixelAt (x, y).getAlpha());
        return strongest;
    };

    // Enabled, its disc and ticks are solid; disabled, no mark of it is (the ticks, the
    // disc and its rim fade with the pointer), so it reads apart from a knob at rest.
    EXPECT_EQ (strongestAlpha(), 255);
    knob.setEnabled (false);
    EXPECT_LE (strongestAlpha(), 128);
}

TEST_P (LookAndFeelTest, AFileListsSizesAndDatesReadOnTheirRows)
{
    juce::TimeSliceThread thread ("file list");
    juce::DirectoryContentsList contents (nullptr, thread);
    juce::FileListComponent list (contents);
    list.setLookAndFeel (&lnf);

    // A row of a wide list, plain and selected, on the list's ground: the strongest
    // contrast in the size and date columns is that of their text against the row.
    for (const bool selected : { false, true })
    {
        juce::Image row (juce::Image::RGB, 600, 20, true);
        {
            juce::Graphics g (row);
            g.fillAll (list.findColour (juce::ListBox::backgroundColourId).withAlpha ((juce::uint8) 255));
            lnf.drawFileBrowserRow (g, 600, 20, juce::File(), "rain on the roof.wav", nullptr, "1.2 MB", "12/03/2025 10:42",
                                    false, selected, 0, list);
        }

        const auto ground = row.getPixelAt (599, 0);
        float strongest = 1.0f;
        for (int y = 0; y < 20; ++y)
            for (int x = 420; x < 592; ++x)
                strongest = std::max (strongest, contrastRatio (row.getPixelAt (x, y), ground));
        EXPECT_GE (strongest, 3.0f) << (selected ? "selected" : "plain");
    }
    list.setLookAndFeel (nullptr);
}

TEST_P (LookAndFeelTest, FaderLevelAndHeardMarker)
{
    juce::Slider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    fader.setRange (0.0, 1.0);
    fader.setValue (0.5);
    dress (fader, 36, 168);

    const int cx = 18;
    const auto track = skinColour (PaletteRole::panelFill);
    auto image = editorkit::paintedImage (fader);
    EXPECT_TRUE (editorkit::near (image.getPixelAt (cx, 150),
                                  track.overlaidWith (skinColour (PaletteRole::coolAccent).withAlpha ((juce::uint8) 0xbf))));
    EXPECT_TRUE (editorkit::near (image.getPixelAt (cx, 30), track));   // above the level: only the track

    fader.setEnabled (false);
    image = editorkit::paintedImage (fader);
    EXPECT_TRUE (editorkit::near (image.getPixelAt (cx, 150),
                                  track.overlaidWith (skinColour (PaletteRole::dimText).withAlpha ((juce::uint8) 0x66))));
    fader.setEnabled (true);

    // A heard level of a quarter: the bar stops there and a gold marker shows it.
    fader.getProperties().set ("heard", 0.25);
    image = editorkit::paintedImage (fader);
    int markerRow = -1;
    for (int y = 0; y < 168 && markerRow < 0; ++y)
        if (editorkit::near (image.getPixelAt (cx - 5, y), skinColour (PaletteRole::goldAccent), 20))
            markerRow = y;
    EXPECT_GT (markerRow, 168 * 0.68);
    EXPECT_LT (markerRow, 168 * 0.82);
    EXPECT_TRUE (editorkit::near (image.getPixelAt (cx, markerRow - 12), track));
}

TEST_P (LookAndFeelTest, PaletteReachesTheFrameworksOwnComponents)
{
    lnf.applyPalette();
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::backgroundColourId), skinColour (PaletteRole::panelFill));
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedBackgroundColourId),
               skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0xd9));
    EXPECT_EQ (lnf.findColour (juce::TooltipWindow::textColourId), skinColour (PaletteRole::text));
    EXPECT_EQ (lnf.findColour (juce::TextEditor::outlineColourId), skinColour (PaletteRole::line));
    EXPECT_EQ (lnf.findColour (juce::BubbleComponent::outlineColourId), skinColour (PaletteRole::outline));
}

TEST_P (LookAndFeelTest, TooltipsOpenAwayFromTheCentreAndStayInside)
{
    const juce::Rectangle<int> parent (0, 0, 1000, 864);
    const juce::String tip ("A tip long enough to wrap over more than one line of the tooltip's width, so that it is tall");

    const auto nearCorner = lnf.getTooltipBounds (tip, { 990, 850 }, parent);
    EXPECT_TRUE (parent.contains (nearCorner));
    EXPECT_LE (nearCorner.getRight(), 990 - 12);
    EXPECT_LE (nearCorner.getBottom(), 850 - 8);
    EXPECT_LE (nearCorner.getWidth(), 300 + 22);

    const auto nearOrigin = lnf.getTooltipBounds (tip, { 10, 10 }, parent);
    EXPECT_EQ (nearOrigin.getPosition(), juce::Point<int> (26, 30));
}
