#include "look/LookAndFeel.h"

#include "common/NamesInLines.h"
#include "look/FittedFields.h"
#include "look/FittedText.h"
#include "look/Fonts.h"
#include "look/Roles.h"
#include "look/Skins.h"

#include <cmath>
#include <limits>
#include <optional>

namespace orvo::velunor
{

namespace
{
    float max0 (float v) { return std::max (0.0f, v); }

    /** The frame of a key or box at rest or under the mouse. */
    void drawKeyBox (juce::Graphics& g, juce::Rectangle<float> r, bool highlighted)
    {
        g.setColour (highlighted ? skinColour (PaletteRole::highlightedFill).brighter (0.06f) : skinColour (PaletteRole::panelFill));
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (highlighted ? skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0x73) : skinColour (PaletteRole::outline));
        g.drawRoundedRectangle (r, 3.0f, 1.0f);
    }

    /** What the engine plays for a key: the "heard" mark when the timer set one, else
        the key's own state. */
    bool isHeard (const juce::Button& button)
    {
        if (const auto* heard = button.getProperties().getVarPointer (role::heard))
            return (bool) *heard;
        return button.getToggleState();
    }

    std::optional<float> heardPosition (const juce::Component& component)
    {
        if (const auto* heard = component.getProperties().getVarPointer (role::heard))
            return juce::jlimit (0.0f, 1.0f, (float) (double) *heard);
        return std::nullopt;
    }

    juce::String styleOf (const juce::Component& component)
    {
        return component.getProperties().getWithDefault (role::style, role::pill).toString();
    }

    bool hasDot (const juce::String& style) { return style == role::roll || style == role::player || style == role::light; }

    /** The key's accent: gold for "light", the cool accent for "roll" and "player",
        the text colour otherwise. */
    juce::Colour accentOf (const juce::String& style)
    {
        if (style == role::light)
            return skinColour (PaletteRole::goldAccent);
        return style == role::roll || style == role::player ? skinColour (PaletteRole::coolAccent) : skinColour (PaletteRole::text);
    }

    /** The most letters a tip shows: a long name it quotes fills a few of its lines. */
    constexpr int tipLetters = 400;

    juce::TextLayout layoutTooltipText (const juce::String& text, float maximumWidth)
    {
        juce::AttributedString s;
        s.setJustification (juce::Justification::topLeft);
        s.setWordWrap (juce::AttributedString::byWord);
        appendText (s, orvo::shownLine (text, tipLetters), sansFont (14.0f), skinColour (PaletteRole::text));

        juce::TextLayout layout;
        layout.createLayoutWithBalancedLineLengths (s, maximumWidth);
        return layout;
    }

    /** A point at radius r (never below 0) and angle a: 0 at twelve o'clock, clockwise. */
    juce::Point<float> polar (float cx, float cy, float r, float a)
    {
        r = max0 (r);
        return { cx + r * std::sin (a), cy - r * std::cos (a) };
    }

    /** A line from radius `from` to `to` at an angle, drawn within the clip's rows that it
        reaches: the renderer builds a filled shape's edge table over every row of the clip,
        and a knob repainted whole would have each of its few-row ticks cost the knob's
        height. */
    void radialLine (juce::Graphics& g, float cx, float cy, float angle, float from, float to, float thickness)
    {
        const juce::Line<float> line (polar (cx, cy, from, angle), polar (cx, cy, to, angle));
        const auto reach = juce::Rectangle<float> (line.getStart(), line.getEnd()).expanded (thickness + 1.0f).getSmallestIntegerContainer();
        const auto clip = g.getClipBounds();

        const juce::Graphics::ScopedSaveState state (g);
        if (g.reduceClipRegion (clip.getX(), reach.getY(), clip.getWidth(), reach.getHeight()))
            g.drawLine (line, thickness);
    }

    /** A control's bounds where the tooltip window measures: in its parent, the
        component that holds a tooltip window among its children, or on the screen when
        the window has no parent. */
    juce::Rectangle<int> areaInTipSpace (const juce::Component& control)
    {
        for (auto* parent = control.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
            for (auto* child : parent->getChildren())
                if (dynamic_cast<juce::TooltipWindow*> (child) != nullptr)
                    return parent->getLocalArea (&control, control.getLocalBounds());
        return control.getScreenBounds();
    }

    bool isVertical (juce::Slider::SliderStyle style)
    {
        return style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical
            || style == juce::Slider::TwoValueVertical || style == juce::Slider::ThreeValueVertical;
    }
}

//==============================================================================
LookAndFeel::LookAndFeel()
    : typeface (makeSansTypeface())
{
    setDefaultSansSerifTypeface (typeface);
    applyPalette();
}

void LookAndFeel::applyPalette()
{
    const std::pair<int, juce::Colour> ids[] = {
        { juce::ResizableWindow::backgroundColourId, skinColour (PaletteRole::windowBackground) },
        { juce::PopupMenu::backgroundColourId, skinColour (PaletteRole::panelFill) },
        { juce::PopupMenu::textColourId, skinColour (PaletteRole::text) },
        { juce::PopupMenu::headerTextColourId, skinColour (PaletteRole::dimText) },
        { juce::PopupMenu::highlightedBackgroundColourId, skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0xd9) },
        { juce::PopupMenu::highlightedTextColourId, skinColour (PaletteRole::panelFill) },
        { juce::TooltipWindow::backgroundColourId, skinColour (PaletteRole::panelFill) },
        { juce::TooltipWindow::textColourId, skinColour (PaletteRole::text) },
        { juce::AlertWindow::backgroundColourId, skinColour (PaletteRole::raisedBackground) },
        { juce::AlertWindow::textColourId, skinColour (PaletteRole::text) },
        { juce::TextEditor::backgroundColourId, skinColour (PaletteRole::panelFill) },
        { juce::TextEditor::textColourId, skinColour (PaletteRole::text) },
        { juce::TextEditor::outlineColourId, skinColour (PaletteRole::line) },
        { juce::TextEditor::focusedOutlineColourId, skinColour (PaletteRole::text) },
        { juce::TextButton::buttonColourId, skinColour (PaletteRole::highlightedFill) },
        { juce::TextButton::textColourOffId, skinColour (PaletteRole::text) },
        // A box hands this to its label whenever the look changes (a skin change).
        { juce::ComboBox::textColourId, skinColour (PaletteRole::text) },
        { juce::BubbleComponent::backgroundColourId, skinColour (PaletteRole::panelFill) },
        { juce::BubbleComponent::outlineColourId, skinColour (PaletteRole::outline) },
    };

    for (const auto& [id, colour] : ids)
        setColour (id, colour);
}

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    const auto style = styleOf (button);
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    const juce::Rectangle<float> r (0.5f, 0.5f, max0 (w - 1.0f), max0 (h - 1.0f));

    if (style == role::tab)
    {
        if (button.getToggleState())
        {
            g.setColour (skinColour (PaletteRole::text));
            g.fillRect (juce::Rectangle<float> (w / 2.0f - 10.0f, h - 2.5f, 20.0f, 2.0f));
        }
        return;
    }

    if (style == role::preset)
        return;

    if (style == role::icon)
    {
        if (highlighted || down)
        {
            g.setColour (skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0x14));
            g.fillRect (r);
        }
        return;
    }

    const auto accent = accentOf (style);
    const bool heard = isHeard (button);

    if (heard)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 0xd9));
        g.fillRoundedRectangle (r, 3.0f);
    }
    else
    {
        drawKeyBox (g, r, highlighted);
    }

    if (hasDot (style))
    {
        g.setColour (heard ? skinColour (PaletteRole::panelFill) : accent.withAlpha ((juce::uint8) 0x73));
        g.fillEllipse (4.5f, h / 2.0f - 2.0f, 4.0f, 4.0f);
    }

    // A ring marks a key whose heard state is not its set state (an LFO or VAIVÉN
    // holds it the other way).
    if (heard != button.getToggleState())
    {
        g.setColour (accent == skinColour (PaletteRole::goldAccent) ? skinColour (PaletteRole::text)
                                                                    : skinColour (PaletteRole::goldAccent));
        g.drawRoundedRectangle (juce::Rectangle<float> (1.0f, 1.0f, max0 (w - 2.0f), max0 (h - 2.0f)), 3.0f, 1.4f);
    }
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const auto style = styleOf (button);
    const auto dim = readableColour (skinColour (PaletteRole::dimText), skinColour (PaletteRole::raisedBackground), 5.0f);

    juce::Colour colour;
    if (style == role::tab)
        colour = button.getToggleState() ? skinColour (PaletteRole::text)
                                         : (highlighted ? skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0xcc) : dim);
    else if (style == role::icon)
        colour = highlighted ? skinColour (PaletteRole::text) : dim;
    else if (style == role::preset)
        colour = highlighted ? skinColour (PaletteRole::text) : skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0xe6);
    else
        colour = isHeard (button) ? skinColour (PaletteRole::panelFill) : (highlighted ? skinColour (PaletteRole::text) : dim);

    if (! button.isEnabled())
        colour = quietColour();

    juce::Font font = sansFont (14.0f);
    if (style == role::tab)
        font = uiFont (currentPalette().titleFace ? 11.0f : 14.0f);
    else if (style == role::preset)
        font = sansFont (15.5f);
    else if (style == role::icon)
        font = sansFont (16.0f);

    const int w = button.getWidth(), h = button.getHeight();
    const int dotRoom = hasDot (style) ? std::min (6, w) : 0;

    g.setColour (colour);
    g.setFont (font);
    drawFittedText (g, button.getButtonText(), { dotRoom, 0, w - dotRoom, h }, juce::Justification::centred, 1, 0.75f);
}

//==============================================================================
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (skinColour (PaletteRole::panelFill));
    g.setColour (skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0x4c));
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                     bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                     const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                     const juce::Colour* textColour)
{
    auto font = getPopupMenuFont();
    // A name of any length is read no further than the item can show.
    const auto shown = orvo::shownLine (text, orvo::shownNameLetters);
    if (isSeparator || laidOutAsByFramework (font, shown))
    {
        juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, shown,
                                                 shortcutKeyText, icon, textColour);
        return;
    }

    // The framework's item without its text, then the text where and as it would put it.
    juce::LookAndFeel_V4::drawPopupMenuItem (g, area, false, isActive, isHighlighted, isTicked, hasSubMenu, {},
                                             shortcutKeyText, icon, textColour);

    auto r = area.reduced (1);
    r.reduce (std::min (5, area.getWidth() / 20), 0);
    const float maxFontHeight = (float) r.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    r.removeFromLeft (juce::roundToInt (maxFontHeight));
    if (icon != nullptr)
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    if (hasSubMenu)
        r.removeFromRight ((int) (0.6f * getPopupMenuFont().getAscent()));
    r.removeFromRight (3);

    const auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    g.setColour (isHighlighted && isActive ? findColour (juce::PopupMenu::highlightedTextColourId)
                                           : colour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    g.setFont (font);
    drawFittedText (g, shown, r, juce::Justification::centredLeft, 1, 0.0f);
}

void LookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                             int& idealWidth, int& idealHeight)
{
    const auto shown = orvo::shownLine (text, orvo::shownNameLetters);
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (shown, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);

    auto font = getPopupMenuFont();
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);
    if (! isSeparator && ! laidOutAsByFramework (font, shown))
        idealWidth = (int) std::ceil (lineWidth (font, shown)) + idealHeight * 2;
}

void LookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName)
{
    // Where and as the framework draws it; a heading quotes a thread's name.
    g.setFont (getPopupMenuFont().boldened());
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    drawFittedText (g, sectionName, { area.getX() + 12, area.getY(), area.getWidth() - 16, (int) ((float) area.getHeight() * 0.8f) },
                    juce::Justification::bottomLeft, 1, 0.0f);
}

juce::Font LookAndFeel::getPopupMenuFont() { return sansFont (15.0f); }

int LookAndFeel::getPopupMenuBorderSize() { return 4; }

//==============================================================================
void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const float w = (float) width, h = (float) height;
    drawKeyBox (g, { 0.5f, 0.5f, max0 (w - 1.0f), max0 (h - 1.0f) }, box.isMouseOver (true));

    if ((bool) box.getProperties().getWithDefault (role::heard, false))
    {
        g.setColour (skinColour (PaletteRole::goldAccent));
        g.drawRoundedRectangle (juce::Rectangle<float> (1.0f, 1.0f, max0 (w - 2.0f), max0 (h - 2.0f)), 3.0f, 1.2f);
    }

    juce::Path arrow;
    arrow.addTriangle (w - 12.5f, h / 2.0f - 1.5f, w - 6.5f, h / 2.0f - 1.5f, w - 9.5f, h / 2.0f + 2.0f);
    g.setColour (box.isEnabled() ? skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0x99)
                                 : skinColour (PaletteRole::dimText).withAlpha ((juce::uint8) 0x66));
    g.fillPath (arrow);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&) { return sansFont (14.0f); }

void LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto font = getLabelFont (label);
    if (label.isBeingEdited())
    {
        LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    // As the framework draws a label, its text fitted as the product's own texts are
    // (which hands a text of the face's own letters to the framework as it is, and a
    // name of any length cut to what the label shows).
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    drawFittedText (g, label.getText(), area, label.getJustificationType(),
                    std::max (1, (int) ((float) area.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
    g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (label.getLocalBounds());
}

void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& field)
{
    LookAndFeel_V4::fillTextEditorBackground (g, width, height, field);

    // The framework lays a field's text out itself; painted is when a field made by the
    // framework (a dialog's name field) first comes to the look with its text.
    fitLettersOf (field);
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (4, 0, box.getWidth() - 16, box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, skinColour (PaletteRole::text));

    // Setting an equal justification would still repaint the label.
    if (label.getJustificationType() != juce::Justification::centredLeft)
        label.setJustificationType (juce::Justification::centredLeft);
}

//==============================================================================
void LookAndFeel::drawLinearSlider (juce::Graphics& g, int xi, int yi, int width, int height,
                                    float sliderPos, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float x = (float) xi, y = (float) yi, w = (float) width, h = (float) height;
    const auto heard = heardPosition (slider);

    if (isVertical (slider.getSliderStyle()))
    {
        const float cx = x + w / 2.0f;

        g.setColour (skinColour (PaletteRole::panelFill));
        g.fillRoundedRectangle (cx - 3.0f, y, 6.0f, h, 3.0f);

        const float level = heard ? y + h - *heard * h : sliderPos;
        g.setColour (slider.isEnabled() ? skinColour (PaletteRole::coolAccent).withAlpha ((juce::uint8) 0xbf)
                                        : skinColour (PaletteRole::dimText).withAlpha ((juce::uint8) 0x66));
        g.fillRoundedRectangle (cx - 2.0f, level, 4.0f, max0 (y + h - level), 2.0f);

        if (heard)
        {
            const auto gold = skinColour (PaletteRole::goldAccent);
            g.setColour (skinColour (PaletteRole::coolAccent) == gold ? skinColour (PaletteRole::text) : gold);
            g.fillRect (juce::Rectangle<float> (cx - 6.0f, level - 1.0f, 12.0f, 2.0f));
        }

        g.setColour (slider.isMouseOverOrDragging() ? skinColour (PaletteRole::text)
                                                    : skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0xd9));
        g.fillRoundedRectangle (cx - 9.0f, sliderPos - 3.0f, 18.0f, 6.0f, 2.0f);
        return;
    }

    const float cy = y + h / 2.0f;
    g.setColour (skinColour (PaletteRole::line));
    g.fillRect (juce::Rectangle<float> (x, cy - 0.5f, w, 1.0f));

    const float origin = slider.getMinimum() < 0.0 ? x + w / 2.0f : x;
    g.setColour (skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0xcc));
    g.fillRect (juce::Rectangle<float> (std::min (sliderPos, origin), cy - 1.5f, std::abs (sliderPos - origin), 3.0f));
    g.fillRect (juce::Rectangle<float> (sliderPos - 1.0f, cy - 5.5f, 2.0f, 11.0f));
}

namespace
{
    /** A knob's centre and radius within the area drawRotarySlider is given. */
    struct KnobGeometry
    {
        float cx, cy, radius;

        KnobGeometry (int x, int y, int width, int height)
        {
            const float w = max0 ((float) width - 4.0f), h = max0 ((float) height - 4.0f);
            cx = (float) x + 2.0f + w / 2.0f;
            cy = (float) y + 2.0f + h / 2.0f;
            radius = std::min (w, h) / 2.0f;
        }
    };
}

juce::Rectangle<int> LookAndFeel::heardChangeArea (juce::Slider& slider, std::optional<double> before, std::optional<double> now)
{
    if (! slider.isRotary() || ! slider.isEnabled())
        return slider.getLocalBounds();

    // As drawRotarySlider places them: a lit tick reaches from radius - 6 to radius - 1,
    // the heard mark from radius - 7 to radius + 1, each a line about 2 px wide.
    const auto box = slider.getLookAndFeel().getSliderLayout (slider).sliderBounds;
    const KnobGeometry knob (box.getX(), box.getY(), box.getWidth(), box.getHeight());
    const auto rotary = slider.getRotaryParameters();
    const float range = rotary.endAngleRadians - rotary.startAngleRadians;
    const float valueAngle = rotary.startAngleRadians + (float) slider.valueToProportionOfLength (slider.getValue()) * range;
    const auto angleOf = [&] (std::optional<double> heard)
    {
        return heard ? rotary.startAngleRadians + (float) juce::jlimit (0.0, 1.0, *heard) * range : valueAngle;
    };

    const float from = std::min (angleOf (before), angleOf (now)), to = std::max (angleOf (before), angleOf (now));
    if (! (std::isfinite (from) && std::isfinite (to)))   // a value no knob can show: the walk below would not end
        return slider.getLocalBounds();
    float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
    for (float a = from;; a = std::min (to, a + 0.05f))
    {
        for (const float r : { knob.radius - 7.0f, knob.radius + 1.0f })
        {
            const float y = knob.cy - r * std::cos (a);
            top = std::min (top, y);
            bottom = std::max (bottom, y);
        }
        if (a >= to)
            break;
    }
    const juce::Rectangle<float> area (knob.cx, top, 0.0f, bottom - top);

    // Whole rows: a shape filled within a narrower clip than a whole paint's comes out a
    // level apart at the clip's sides, where it would be left looking unlike the rest.
    const auto rows = area.expanded (3.0f).getSmallestIntegerContainer();
    return slider.getLocalBounds().withY (rows.getY()).withBottom (rows.getBottom()).getIntersection (slider.getLocalBounds());
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int xi, int yi, int width, int height,
                                    float sliderPos, float startAngle, float endAngle, juce::Slider& slider)
{
    const auto& props = slider.getProperties();
    const bool bipolar = props.getWithDefault (role::bipolar, false);
    const auto side = props.getWithDefault (role::side, role::text).toString();
    const auto accent = side == role::light ? skinColour (PaletteRole::goldAccent)
                      : side == role::roll  ? skinColour (PaletteRole::coolAccent)
                                            : skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0xcc);
    const auto markerColour = accent == skinColour (PaletteRole::goldAccent) ? skinColour (PaletteRole::text)
                                                                             : skinColour (PaletteRole::goldAccent);

    const float w = max0 ((float) width - 4.0f), h = max0 ((float) height - 4.0f);
    const KnobGeometry knob (xi, yi, width, height);
    const float cx = knob.cx, cy = knob.cy, radius = knob.radius;

    const float range = endAngle - startAngle;
    const float valueAngle = startAngle + sliderPos * range;
    const float origin = bipolar ? (startAngle + endAngle) / 2.0f : startAngle;
    const auto heard = heardPosition (slider);
    const float heardAngle = heard ? startAngle + *heard * range : valueAngle;

    // A knob that cannot be turned here (TEMPO in a plug-in, whose host keeps the time) is
    // drawn faded as a whole; its pointer still shows the value.
    const bool enabled = slider.isEnabled();
    if (! enabled)
        g.beginTransparencyLayer (0.4f);

    // The lit ticks run from the origin to what is heard; the pointer shows what is set.
    const int ticks = std::min (w, h) > 44.0f ? 28 : 20;
    const float low = std::min (origin, heardAngle), high = std::max (origin, heardAngle);

    for (int i = 0; i < ticks; ++i)
    {
        const float a = startAngle + ((float) i + 0.5f) * range / (float) ticks;
        if (enabled && a >= low && a <= high)
        {
            g.setColour (accent);
            radialLine (g, cx, cy, a, radius - 1.0f, radius - 6.0f, 2.0f);
        }
        else
        {
            g.setColour (skinColour (PaletteRole::line).brighter (0.3f));
            radialLine (g, cx, cy, a, radius - 1.0f, radius - 3.5f, 1.0f);
        }
    }

    if (heard)
    {
        g.setColour (markerColour);
        radialLine (g, cx, cy, heardAngle, radius + 1.0f, radius - 7.0f, 2.2f);
    }

    const float body = max0 (radius - 9.0f);
    const juce::Rectangle<float> disc (cx - body, cy - body, 2.0f * body, 2.0f * body);
    g.setColour (skinColour (PaletteRole::panelFill));
    g.fillEllipse (disc);
    g.setColour (slider.isMouseOverOrDragging() ? skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0x99)
                                                : skinColour (PaletteRole::outline).brighter (0.2f));
    g.drawEllipse (disc, 1.0f);

    g.setColour (skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0xf2));
    radialLine (g, cx, cy, valueAngle, 0.25f * body, 0.92f * body, 1.6f);

    if (! enabled)
        g.endTransparencyLayer();
}

//==============================================================================
void LookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file,
                                      const juce::String& filename, juce::Image* icon,
                                      const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                                      bool isDirectory, bool isItemSelected, int itemIndex,
                                      juce::DirectoryContentsDisplayComponent& list)
{
    // The framework's row, but for its size and date columns, which it draws in a fixed
    // dark grey that cannot be read on a dark list, and a name with letters of another
    // script, which it would draw larger than the rest, or that may run right to left.
    const auto nameFont = juce::Font (juce::FontOptions ((float) height * 0.7f));
    const auto name = orvo::shownName (filename);   // on its one line
    const bool frameworkDraws = laidOutAsByFramework (nameFont, name);
    juce::LookAndFeel_V4::drawFileBrowserRow (g, width, height, file, frameworkDraws ? name : juce::String(), icon, {}, {},
                                              isDirectory, isItemSelected, itemIndex, list);

    const auto* listComponent = dynamic_cast<const juce::Component*> (&list);
    const bool columns = width > 450 && ! isDirectory;
    if (! frameworkDraws)
    {
        // Where and in the colour the framework puts the name.
        const auto colourId = isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                             : juce::DirectoryContentsDisplayComponent::textColourId;
        g.setColour (listComponent != nullptr ? listComponent->findColour (colourId) : findColour (colourId));
        g.setFont (nameFont);
        const int nameX = 32, nameRight = columns ? juce::roundToInt ((float) width * 0.7f) : width;
        drawFittedText (g, name, { nameX, 0, nameRight - nameX, height }, juce::Justification::centredLeft, 1, 0.0f);
    }

    if (! columns)
        return;

    g.setColour (listComponent != nullptr ? fileDetailColour (*listComponent, isItemSelected) : skinColour (PaletteRole::text));
    g.setFont ((float) height * 0.5f);

    const int sizeX = juce::roundToInt ((float) width * 0.7f), dateX = juce::roundToInt ((float) width * 0.8f);
    g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
    g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
}

juce::Colour LookAndFeel::fileDetailColour (const juce::Component& fileList, bool selected)
{
    // The two ids belong to two classes' colour lists: chosen as plain numbers.
    const int groundId = selected ? (int) juce::DirectoryContentsDisplayComponent::highlightColourId
                                  : (int) juce::ListBox::backgroundColourId;
    const auto ground = fileList.findColour (groundId);
    return readableColour (skinColour (PaletteRole::dimText), ground, 4.5f);
}

//==============================================================================
juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                    juce::Rectangle<int> parentArea)
{
    // The control whose tip the window shows is the one it found under the mouse.
    return tooltipBoundsFor (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(), tipText,
                             screenPos, parentArea);
}

juce::Rectangle<int> LookAndFeel::tooltipBoundsFor (const juce::Component* control, const juce::String& tipText,
                                                    juce::Point<int> pointer, juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltipText (tipText, 300.0f);
    const int w = (int) std::ceil (layout.getWidth()) + 22;
    const int h = (int) std::ceil (layout.getHeight()) + 16;

    // Open away from the parent's centre, so the tip never covers the pointer's way in.
    const int x = pointer.x > parentArea.getX() + parentArea.getWidth() / 2 ? pointer.x - w - 12 : pointer.x + 16;
    int y = pointer.y > parentArea.getY() + parentArea.getHeight() / 2 ? pointer.y - h - 8 : pointer.y + 20;

    if (control != nullptr && (bool) control->getProperties().getWithDefault (role::tipBelow, false))
    {
        const auto below = areaInTipSpace (*control);
        y = below.getBottom() + h + 8 <= parentArea.getBottom() ? below.getBottom() + 8 : below.getY() - h - 8;
    }

    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const float w = (float) width, h = (float) height;
    g.setColour (skinColour (PaletteRole::panelFill));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, h));

    g.setColour (skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0x66));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 1.0f);
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 3.0f, h));

    layoutTooltipText (text, w - 22.0f).draw (g, { 11.0f, 8.0f, max0 (w - 22.0f), max0 (h - 16.0f) });
}

} // namespace orvo::velunor
