/*
 * Lays the credits out as centred lines and rows, then paints them with a staggered fade-in, a
 * drifting glow and a scroll offset. resized() runs layOut() at shrinking sizes until the content
 * fits, filling the item list and the content height that painting, hit testing and scrolling then
 * read. Items stay in content coordinates, and the scroll is subtracted wherever they meet the
 * screen. showOver() resets the clock and starts the timer, whose ticks drive both fade and glow;
 * close() stops it and passes the request to onClose.
 */
#include "editor/thanks/ThanksPage.h"

#include <cmath>

namespace orvo::thanks
{

namespace
{
    // Every text keeps a 3 : 1 contrast against the lightest of the ground (the glow, a
    // hairline) at its dimmest, far from the glow; the rules beside the section titles
    // are no text and stay quiet.
    const juce::Colour titleGrey { 0xff8a877d };
    const juce::Colour bodyGrey { 0xff9e9b91 };
    const juce::Colour lightText { 0xffdcd8cc };
    const juce::Colour ruleGrey { 0xff56544e };

    const juce::Colour groundTop { 0xff161615 }, groundBottom { 0xff0c0c0b };
    const juce::Colour glowColour { 0x12fff4dc };
    const juce::Colour hairlineLight { 0x06ffffff };

    juce::Font pageFont (float height, float kerning)
    {
        return juce::Font (juce::FontOptions (height).withKerningFactor (kerning));
    }

    float textWidth (const juce::Font& font, const juce::String& text)
    {
        return juce::GlyphArrangement::getStringWidth (font, text);
    }

    // Section titles carry a null second text, which becomes an empty string here.
    juce::String fromTable (const char* text) { return juce::String::fromUTF8 (text != nullptr ? text : ""); }
}

Page::Page (const juce::String& pageTitle, std::vector<CreditEntry> creditEntries)
    : title (pageTitle), entries (std::move (creditEntries))
{
    // Lets the page take the keyboard focus that showOver() asks for; keyPressed() depends on it.
    setWantsKeyboardFocus (true);
}

Page::~Page() = default;

juce::Colour Page::textColour (int style)
{
    return style == Item::bodyText ? bodyGrey : style == Item::largeLine || style == Item::name ? lightText : titleGrey;
}

juce::Colour Page::lightestGround()
{
    // Layered in the order paint() uses: ground, glow, hairline.
    return groundTop.overlaidWith (glowColour).overlaidWith (hairlineLight);
}

void Page::showOver (juce::Component& parent)
{
    // Added hidden, so that the bounds are set before the page is first seen.
    if (getParentComponent() != &parent)
        parent.addChildComponent (*this);

    // A handler the owner has set is kept. The default stops the timer itself because onClose is
    // public and may be called without close().
    if (! onClose)
        onClose = [this]
        {
            stopTimer();
            setVisible (false);
        };

    // This reaches resized() only when the size changes; a second showing at the same size reuses
    // the items, which still hold because title and entries are const.
    setBounds (parent.getLocalBounds());
    setVisible (true);
    scroll = 0.0f;
    elapsed = 0.0f;
    // About 30 frames a second; this also undoes the slower rate an earlier showing may have left.
    startTimer (33);
    toFront (true);
}

void Page::close()
{
    stopTimer();
    if (onClose)
        onClose();
}

//==============================================================================
void Page::resized()
{
    const float height = (float) getHeight();
    if (getWidth() < 1 || getHeight() < 1)
        return;

    // Try to fit the whole table without scrolling, shrinking the names down to 11.
    const float usable = height - 30.0f;
    // Steps of 0.5 from 17 to 11 give at most 13 layouts. If the table is still too tall at 11, it
    // stays at that size and scrolls.
    float size = 17.0f;
    for (;;)
    {
        layOut (size);
        if (size <= 11.0f || contentHeight <= usable)
            break;
        size -= 0.5f;
    }

    // Spare height is split evenly: 700 of content in 770 usable moves down by 35. contentHeight
    // is left alone, so maxScroll() stays 0.
    if (contentHeight < usable)
        for (auto& item : items)
            item.area.translate (0.0f, (usable - contentHeight) / 2.0f);

    // A new layout may be shorter than the last, so the old scroll could lie past its end.
    scroll = juce::jlimit (0.0f, maxScroll(), scroll);
}

void Page::layOut (float s)
{
    const float width = (float) getWidth();
    // At least 40 stays free on either side: a width of 1000 gives a column of 920 and a margin of
    // 40, a width of 1400 the full 1100 and a margin of 150.
    const float column = juce::jmax (1.0f, juce::jmin (1100.0f, width - 80.0f));
    const float margin = (width - column) / 2.0f;
    // Gaps shrink along with the names, while the titles and sentences in fixed font sizes keep
    // their line heights.
    const float t = s / 17.0f;

    items.clear();
    float y = 34.0f * t;
    float order = 0.0f;

    const auto addLine = [&] (const juce::String& text, juce::Font font, float lineHeight, int style, float maxWidth)
    {
        // A maxWidth of 0 means the whole column, as does one wider than the column.
        const float w = maxWidth > 0.0f && maxWidth <= column ? maxWidth : column;
        items.push_back ({ text, font, { (width - w) / 2.0f, y, w, lineHeight }, style, order });
        order += 1.0f;
        y += lineHeight;
    };

    addLine ("THANK YOU", pageFont (12.0f, 0.5f), 18.0f, Item::spacedTitle, 0.0f);
    addLine (title + " exists because of these people.", pageFont (11.5f, 0.05f), 18.0f, Item::bodyText, 0.0f);
    y += 22.0f * t;

    const auto nameFont = pageFont (s, 0.1f);
    const float gap = 30.0f * t;
    const float rowHeight = 1.75f * s;
    std::vector<std::pair<juce::String, float>> row;
    float rowWidth = 0.0f;

    // Names wait in `row` until it is full or another kind of entry comes, because a row can be
    // centred only once its total width is known.
    const auto flush = [&]
    {
        if (row.empty())
            return;

        float namesWidth = 0.0f;
        for (const auto& entry : row)
            namesWidth += entry.second;

        // With a column of 920, a margin of 40, a gap of 30 and names 100, 200 and 150 wide, the
        // row takes 510 and starts at 205 + 40 = 245.
        float x = (column - ((float) (row.size() - 1) * gap + namesWidth)) / 2.0f + margin;
        for (const auto& [text, w] : row)
        {
            // The box is 2 wider on each side than the measured text, but x advances by the
            // measured width, so the centring is unaffected.
            items.push_back ({ text, nameFont, { x - 2.0f, y, w + 4.0f, rowHeight }, Item::name, order });
            order += 1.0f;
            x += w + gap;
        }
        y += rowHeight;
        row.clear();
        rowWidth = 0.0f;
    };

    for (const auto& entry : entries)
    {
        const auto first = fromTable (entry.first);

        if (entry.kind == CreditEntry::name)
        {
            // Measured in capitals, as it is drawn.
            const auto text = first.toUpperCase();
            const float w = textWidth (nameFont, text);
            // rowWidth includes the gaps so far. A name wider than the column still gets a row of
            // its own, as an empty row is never flushed.
            if (! row.empty() && rowWidth + gap + w > column)
                flush();
            rowWidth += row.empty() ? w : w + gap;
            row.emplace_back (text, w);
            continue;
        }

        // Places the waiting names above this entry and moves y below them.
        flush();
        const auto second = fromTable (entry.second);

        if (entry.kind == CreditEntry::dedication)
        {
            addLine (first.toUpperCase(), pageFont (2.1f * s, 0.22f), 2.6f * s, Item::largeLine, 0.0f);
            // A long sentence wraps to two lines.
            addLine (second, pageFont (13.0f, 0.0f), second.length() >= 91 ? 38.0f : 20.0f, Item::bodyText, 600.0f);
        }
        else if (entry.kind == CreditEntry::sectionTitle)
        {
            y += 18.0f * t;
            addLine (first, pageFont (10.5f, 0.6f), 20.0f, Item::spacedTitle, 0.0f);
            y += 8.0f * t;
        }
        else
        {
            y += 34.0f * t;
            addLine (first.toUpperCase(), pageFont (1.15f * s, 0.16f), 1.9f * s, Item::largeLine, 0.0f);
            addLine (second, pageFont (13.0f, 0.0f), 20.0f, Item::bodyText, 600.0f);
        }
    }

    // Needed when the table ends with names.
    flush();
    contentHeight = y + 24.0f * t;
}

float Page::maxScroll() const
{
    // The 30 at the bottom belong to the footer: content of 900 in a height of 800 scrolls by up
    // to 130.
    return juce::jmax (0.0f, contentHeight - ((float) getHeight() - 30.0f));
}

void Page::scrollBy (float delta)
{
    scroll = juce::jlimit (0.0f, maxScroll(), scroll + delta);
    repaint();
}

//==============================================================================
void Page::timerCallback()
{
    // Time is counted in nominal intervals, so late ticks slow the animation instead of making it
    // jump, and the count stays in seconds after the rate changes.
    elapsed += (float) getTimerInterval() / 1000.0f;

    // The fade-in needs the quick frames only for its first seconds.
    if (elapsed > 3.0f && getTimerInterval() < 60)
        startTimer (66);

    repaint();
}

void Page::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto bounds = getLocalBounds().toFloat();

    g.setGradientFill (juce::ColourGradient::vertical (groundTop, 0.0f, groundBottom, h));
    g.fillRect (bounds);

    // A slow glow wanders along the page; names near it read brighter.
    const float glowX = (0.5f + 0.42f * std::sin (0.07f * elapsed)) * w;
    // The centre swings between 8% and 92% of the width, and one full swing takes about 90 seconds
    // (2 pi / 0.07).
    const float glowY = 0.35f * h;
    g.setGradientFill (juce::ColourGradient (glowColour, glowX, glowY,
                                             juce::Colour (0x00fff4dc), glowX + 0.55f * w, glowY, true));
    g.fillRect (bounds);

    for (int i = 1; i <= 3; ++i)
    {
        // Rounded so that the dark line and the light one beside it fall on whole units at each
        // quarter of the width.
        const float x = std::round (w * (float) i / 4.0f);
        g.setColour (juce::Colour (0x59000000));
        g.fillRect (x, 0.0f, 1.0f, h);
        g.setColour (hairlineLight);
        g.fillRect (x + 1.0f, 0.0f, 1.0f, h);
    }

    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        const auto box = item.area.translated (0.0f, -scroll);
        if (box.getBottom() <= 0.0f || box.getY() >= h)
            continue;

        // Each item starts 0.018 s after the one before and takes 0.6 s: order 50 begins at 1.15 s
        // and is full at 1.75 s.
        const float u = juce::jlimit (0.0f, 1.0f, (elapsed - 0.25f - 0.018f * item.order) / 0.6f);
        if (u <= 0.0f)
            continue;

        const auto base = textColour (item.style);
        // The factor falls from 1.06 at the glow's centre to 0.86 half a page width away; a
        // hovered name ignores the glow.
        const float k = (int) i == hovered ? 1.25f
                                           : dimmest + 0.2f * (1.0f - juce::jmin (1.0f, std::abs (box.getCentreX() - glowX) / (0.5f * w)));
        // The cap matters for hovered names: their brightness of about 0.86 times 1.25 would pass
        // 1.
        const auto colour = base.withBrightness (juce::jmin (1.0f, base.getBrightness() * k));

        const auto area = box.toNearestInt();
        g.setFont (item.font);
        const auto drawAt = [&] (juce::Colour c, int dy)
        {
            g.setColour (c);
            g.drawFittedText (item.text, area.translated (0, dy), juce::Justification::centred, 3, 0.9f);
        };
        // A dark copy one unit above and a faint light one below make the text look engraved; the
        // text itself must come last to lie on top.
        drawAt (juce::Colours::black.withAlpha (0.75f * u), -1);
        drawAt (juce::Colours::white.withAlpha (0.05f * u), 1);
        drawAt (colour.withAlpha (u), 0);

        if (item.style == Item::spacedTitle)
        {
            // Two short rules either side of a section title.
            const float half = textWidth (item.font, item.text) / 2.0f;
            const float middle = std::round (box.getCentreY());
            g.setColour (ruleGrey.withAlpha (0.6f * u));
            // Each rule is 56 long and ends 18 short of the text, hence the 74 on the left.
            g.fillRect (box.getCentreX() - half - 74.0f, middle, 56.0f, 1.0f);
            g.fillRect (box.getCentreX() + half + 18.0f, middle, 56.0f, 1.0f);
        }
    }

    g.setFont (pageFont (10.0f, 0.0f));
    // The footer fades in between 1.5 and 2.5 s.
    g.setColour (textColour (0).withAlpha (juce::jlimit (0.0f, 1.0f, elapsed - 1.5f)));
    // The same condition as a maxScroll() above 0, so scrolling is offered only where it does
    // something.
    g.drawText (contentHeight > h - 30.0f ? "SCROLL = MOVE   CLICK OR ESC = CLOSE" : "CLICK OR ESC = CLOSE",
                juce::Rectangle<float> (0.0f, h - 24.0f, w, 16.0f), juce::Justification::centred, true);
}

//==============================================================================
int Page::nameAt (juce::Point<float> point) const
{
    int found = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].style == Item::name && items[i].area.translated (0.0f, -scroll).contains (point))
            found = (int) i;
    return found;
}

void Page::repaintItem (int index)
{
    // The range check lets callers pass `hovered` even when it is -1. The extra 2 cover the
    // shifted copies of the text.
    if (juce::isPositiveAndBelow (index, (int) items.size()))
        repaint (items[(size_t) index].area.translated (0.0f, -scroll).getSmallestIntegerContainer().expanded (2));
}

void Page::mouseMove (const juce::MouseEvent& e)
{
    const int now = nameAt (e.position);
    if (now == hovered)
        return;

    // Both the name left and the name entered change brightness, so both are redrawn.
    repaintItem (hovered);
    hovered = now;
    repaintItem (hovered);
}

void Page::mouseExit (const juce::MouseEvent&)
{
    if (hovered < 0)
        return;

    repaintItem (hovered);
    hovered = -1;
}

void Page::mouseUp (const juce::MouseEvent&)
{
    close();
}

void Page::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A positive deltaY means wheel up, which must reduce the scroll: 0.5 gives -80.
    scrollBy (-160.0f * wheel.deltaY);
}

bool Page::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Returning false offers the key to the parent components, so shortcuts with these modifiers
    // still reach them.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey || code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
    {
        close();
        return true;
    }

    const float delta = code == juce::KeyPress::downKey ? 120.0f
                      : code == juce::KeyPress::upKey ? -120.0f
                      : code == juce::KeyPress::pageDownKey ? 500.0f
                      : code == juce::KeyPress::pageUpKey ? -500.0f
                      : 0.0f;
    if (juce::exactlyEqual (delta, 0.0f))
        return false;

    // Scroll keys count as handled even at either end, where the clamp leaves the scroll as it
    // was.
    scrollBy (delta);
    return true;
}

} // namespace orvo::thanks
