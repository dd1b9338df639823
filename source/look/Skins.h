#pragma once

// The two skins. Every painter of the user interface takes its colours from the current
// palette by role, at each paint, so that changing the skin number and repainting
// recolours everything at once.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstddef>

namespace orvo::velunor
{

/** The two skins, by the number stored in the settings file. */
enum Skin
{
    orvoSkin = 0,    // shown as "ORVO"
    nocheSkin = 1    // shown as "NOCHE"
};

/** The process-wide skin number: 0 selects the ORVO palette, any other value NOCHE.
    Message thread only; shared by every editor the process opens. */
extern int currentSkin;

/** What each of a palette's twelve colours is for, in the palette's order: a role's value
    is its colour's index. */
enum class PaletteRole
{
    windowBackground,
    raisedBackground,    // header strips, alert windows; dim text is made readable on it
    outline,             // of keys, headers and bubbles; a knob's ring
    panelFill,           // menus, tooltips, text editors, keys at rest, tracks, knob bodies; text on lit keys and badges
    highlightedFill,     // a key under the mouse
    spare,               // no role in the look-and-feel
    line,                // slider lines, text editors' outlines, unlit knob ticks
    dimText,
    text,                // also thumbs, pointers and highlighted menu rows
    coolAccent,          // fader levels, "roll" and "player" keys and knobs
    goldAccent,          // heard markers, "light" keys and knobs
    deepGold             // no role in the look-and-feel; the views and the editor's hints
};

/** How many colours a palette holds: one a role. */
inline constexpr std::size_t numPaletteRoles = (std::size_t) PaletteRole::deepGold + 1;

/** One skin: its colours, read by role only, and whether titles use the display face. */
class Palette
{
public:
    /** The colours as 0xAARRGGBB in the roles' order: a list one short or one long does
        not compile. */
    template <std::size_t count>
    Palette (const juce::uint32 (&argb)[count], bool useTitleFace) : titleFace (useTitleFace)
    {
        static_assert (count == numPaletteRoles, "a colour for every role");
        for (std::size_t i = 0; i < count; ++i)
            colours[i] = juce::Colour (argb[i]);
    }

    juce::Colour operator[] (PaletteRole role) const { return colours[(std::size_t) role]; }

    const bool titleFace;

private:
    std::array<juce::Colour, numPaletteRoles> colours;
};

const Palette& paletteOf (int skin);
const Palette& currentPalette();

/** The current palette's colour for a role. */
inline juce::Colour skinColour (PaletteRole role) { return currentPalette()[role]; }

/** The contrast ratio of two colours by their relative luminance (alpha ignored), as
    accessibility guidelines define it: 1 to 21. */
float contrastRatio (juce::Colour a, juce::Colour b);

/** `foreground` moved in lightness until its contrast ratio against `background` reaches
    `minimum` (white or black when no lightness does); always opaque. */
juce::Colour readableColour (juce::Colour foreground, juce::Colour background, float minimum);

/** The colour of dim texts: the skin's dim text made readable on the raised background,
    at a 5 : 1 contrast at least. */
juce::Colour dimTextColour();

/** The colour of inactive texts: dim text faded towards the raised background, held
    at a 3 : 1 contrast against it. */
juce::Colour quietColour();

/** The contrast against the raised background that the canvas's small captions are
    drawn at when the canvas is drawn at `canvasScale` (screen pixels per canvas unit):
    `fullSize` from full size up; in a smaller window more, rising to `smallest` at 70 %,
    where the strokes of their small letters grow thinner than a pixel and blend into
    the ground. */
float captionContrast (float canvasScale, float fullSize, float smallest);

/** The colour of the views' quiet lines (the thread view's and the MAP's bottom lines, the
    MAP's axis words, an empty thread's row) when drawn at `canvasScale`: the quiet colour
    from 175 % up, and more contrast below, rising to 7 : 1 at 70 %. The strokes of the
    mono face's small letters stay thinner than a pixel up to full size and beyond, where
    the quiet colour itself reads at 2.5 : 1 or less. */
juce::Colour quietLineColour (float canvasScale);

/** The colour of small texts in the dim colour (the thread view's source line and its
    threads' names, the MAP's title, a sound's name squeezed under its fader) when drawn
    at `canvasScale`: dimTextColour() from 175 % up, and more contrast below, rising to
    7 : 1 at 70 %, for the same thin strokes. */
juce::Colour dimLineColour (float canvasScale);

/** A header text taken apart: "07  THE MIXER" gives the badge "07" and the title
    "THE MIXER"; a text that does not open with a number has no badge. */
struct HeaderText
{
    juce::String badge, title;
};

HeaderText splitHeader (const juce::String& text);

/** The header strip of a module or panel: the frame, a number badge when the text opens
    with a number, and the title. */
void drawHeader (juce::Graphics& g, juce::Rectangle<float> strip, const juce::String& text, bool active);

/** Words on one line (a hint, a status line, a name under a control) in the current font
    and colour: squeezed to as little as 70 % of their width before they are cut, so that
    the end of a long line, where its point often is, still reads. With more lines allowed,
    a line that squeezing cannot save is broken (in a smaller font, to fit the area's
    height) before anything is cut. Letters of scripts the font lacks are drawn as tall as
    its own (drawFittedText in FittedText.h). */
void drawSqueezedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                       juce::Justification justification, int maximumLines = 1);

/** How far drawSqueezedText squeezes a line before it cuts it. */
inline constexpr float squeezedTextScale = 0.7f;

/** The skin's title font for a height: the sans-serif face enlarged in ORVO, the
    display face in NOCHE. */
juce::Font uiFont (float height);

} // namespace orvo::velunor
