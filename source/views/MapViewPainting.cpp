// The MAP view's painting: the top row, the map with its dots and the drag's trail, and
// the hint line that turns into the read-out of a take from the MAP. It reads the view's
// own state and what its timer took of the processor, nothing of the processor itself.

#include "views/MapView.h"

#include "common/NamesInLines.h"
#include "look/FittedText.h"
#include "look/Fonts.h"
#include "look/Skins.h"
#include "views/MapGeometry.h"

#include <array>

namespace orvo::velunor::ui
{

// Fills and frames the panel first, so the three parts land on top of it. A view less than 4 units
// wide or high gives an empty panel instead of a negative size.
void MapView::paint (juce::Graphics& g)
{
    const auto panel = juce::Rectangle<float> (2.0f, 2.0f, (float) std::max (getWidth() - 4, 0), (float) std::max (getHeight() - 4, 0));
    g.setColour (skinColour (PaletteRole::panelFill));
    g.fillRoundedRectangle (panel, 3.0f);
    g.setColour (skinColour (PaletteRole::outline));
    g.drawRoundedRectangle (panel, 3.0f, 1.0f);

    paintTopRow (g);
    paintMap (g);
    paintHint (g);
    // Recorded last because paintMap() may redraw the dots and clear `dotsStale`: a face taken
    // before that would still say stale, and would differ from the next one with nothing changed
    // on screen.
    painted = currentFace();
}

// Gathers everything by copy, so the result can be kept and compared later. Whatever the painting
// comes to read must be added here as well, or a change of it alone brings no repaint.
MapView::Face MapView::currentFace() const
{
    Face face;
    face.width = getWidth();
    face.height = getHeight();
    face.skin = currentSkin;

    face.taken = taken;
    // Only the number of entries is compared; a new list of the same length shows through
    // `dotsStale` instead.
    face.entries = entries.size();
    face.dotsStale = dotsStale;

    face.targetThread = targetThread;
    face.hoverIndex = hoverIndex;
    face.auditionedIndex = auditionedIndex;
    face.recordOn = recordOn;
    face.recording = recording;
    face.recordSeconds = takeSeconds;
    face.trail.assign (dragTrail.begin(), dragTrail.end());
    return face;
}

void MapView::paintTopRow (juce::Graphics& g) const
{
    const int inner = mapTopRowWidth (getWidth());

    // The count is that of the view's own copy of the entries, so it matches the dots drawn below.
    juce::String title = taken.folderIsThere ? "MAP  " + nameInLine (juce::File (taken.folder).getFileName().toUpperCase()) + "   "
                                                   + juce::String (entries.size()) + " SOUNDS"
                                             : juce::String ("MAP  |  NO FOLDER YET");
    if (! taken.ready)
        title << "   LISTENING " << taken.listened << " / " << taken.found;

    g.setFont (monoFont());
    g.setColour (dimLineColour (g.getInternalContext().getPhysicalPixelScaleFactor()));
    // The title's box ends at inner - 272 and INTO begins at inner - 258, which leaves 14 units
    // between them.
    drawCutLine (g, title, juce::Rectangle<int> (12, 7, inner - 284, 18).toFloat(), juce::Justification::centredLeft);
    g.drawText ("INTO", juce::Rectangle<int> (inner - 258, 6, 32, 18), juce::Justification::centredRight, true);

    for (int i = 0; i < GrainEngine::numSlots; ++i)
    {
        const bool holds = taken.holds[(size_t) i];
        const auto box = threadBoxBounds (i, getWidth());
        // The target's number takes the background colour whether or not its thread holds a sound;
        // on the other boxes, bright or dim text tells full from empty.
        const bool target = i == targetThread;
        g.setColour (target ? skinColour (PaletteRole::coolAccent) : skinColour (PaletteRole::line));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (target ? skinColour (PaletteRole::windowBackground) : (holds ? skinColour (PaletteRole::text) : dimTextColour()));
        g.drawText (juce::String (i + 1), box, juce::Justification::centred, true);
    }
}

// The picture is sized in screen pixels: an area 600 wide at scale 1.5 gives 900. It is at least
// one pixel each way, and starts transparent so that the map's frame and captions show between the
// dots.
void MapView::drawDots (juce::Rectangle<float> area, float scale)
{
    // The dots lie within the map (mapPointInset): the picture is the map's.
    dots = juce::Image (juce::Image::ARGB, std::max (juce::roundToInt (area.getWidth() * scale), 1),
                        std::max (juce::roundToInt (area.getHeight() * scale), 1), true);
    // These notes describe the picture just begun. paintMap() compares them to decide on a redraw,
    // so anything new that changes the look of the dots needs a note here and a test there.
    dotsArea = area;
    dotsColour = skinColour (PaletteRole::coolAccent);
    dotsScale = scale;
    dotsStale = false;

    juce::Graphics g (dots);
    // Moves the area's corner to 0, 0 first and scales second, so the loop can work in view
    // coordinates: at scale 2, a dot 10 units right of the area's edge lands on pixel 20.
    g.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (scale));
    for (const auto& entry : entries)
    {
        const float r = dotRadius (entry.seconds);
        g.setColour (dotsColour.withAlpha (dotAlpha (entry.x)));
        g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (mapToScreen ({ entry.x, entry.y }, area)));
    }
}

void MapView::paintMap (juce::Graphics& g)
{
    const auto area = mapArea (getWidth(), getHeight());
    const auto quiet = quietLineColour (g.getInternalContext().getPhysicalPixelScaleFactor());

    g.setColour (skinColour (PaletteRole::line));
    g.drawRect (area, 1.0f);

    g.setFont (monoFont());
    g.setColour (quiet);
    const int bottom = (int) area.getBottom() - 13, right = (int) area.getRight();
    g.drawText ("DARK", juce::Rectangle<int> (18, bottom, 60, 11), juce::Justification::centredLeft, true);
    g.drawText ("BRIGHT", juce::Rectangle<int> (right - 64, bottom, 60, 11), juce::Justification::centredRight, true);
    g.drawText ("PUNCHY", juce::Rectangle<int> (18, 34, 60, 11), juce::Justification::centredLeft, true);

    // The text depends on the scan, not on the folder: a finished scan that left no entries brings
    // the invitation too.
    if (entries.empty())
    {
        g.setFont (sansFont (14.0f));
        g.setColour (dimTextColour());
        g.drawText (taken.ready ? "PRESS FOLDER: A FOLDER OF YOUR SOUNDS BECOMES A MAP YOU DRAG ACROSS TO HEAR"
                                               : "LISTENING ...",
                    area, juce::Justification::centred, true);
    }

    const auto cool = skinColour (PaletteRole::coolAccent);
    if (! entries.empty())
    {
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        // Hovering, auditioning and dragging change none of these values, so they reuse the
        // picture.
        if (dotsStale || dotsArea != area || dotsColour != cool || ! juce::approximatelyEqual (dotsScale, scale))
            drawDots (area, scale);

        const auto origin = area.getPosition();
        // Undoes the pixel scale before moving to the map's corner: 900 pixels at scale 1.5 cover
        // 600 units again, one picture pixel to one screen pixel.
        g.drawImageTransformed (dots, juce::AffineTransform::scale (1.0f / scale).translated (origin));
    }

    // The sound under the pointer and the one auditioned, drawn over the others.
    const auto gold = skinColour (PaletteRole::goldAccent).withAlpha ((juce::uint8) 242);
    const float middle = area.getX() + area.getWidth() / 2.0f;

    // Sorted, so that the two are drawn in the order of the entries, as in the picture: with 7
    // auditioned and 3 hovered, 3 comes first and 7 lies over it.
    const int highlighted[] = { std::min (auditionedIndex, hoverIndex), std::max (auditionedIndex, hoverIndex) };
    for (size_t k = 0; k < 2; ++k)
    {
        const int index = highlighted[k];
        // Skips -1 and an index past the end of the list. When both are the same sound the second
        // round is skipped, or the translucent gold would be laid on twice.
        if (! juce::isPositiveAndBelow (index, (int) entries.size()) || (k == 1 && index == highlighted[0]))
            continue;

        const auto& entry = entries[(size_t) index];
        const auto centre = mapToScreen ({ entry.x, entry.y }, area);
        const float r = dotRadius (entry.seconds);

        g.setColour (gold);
        g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre));
        // The ring runs 4 units outside the dot: a radius of 3 gives a disc 6 wide in a ring 14
        // wide.
        g.drawEllipse (juce::Rectangle<float> (2.0f * r + 8.0f, 2.0f * r + 8.0f).withCentre (centre), 1.0f);

        // The name goes to the side with more room.
        const bool rightHalf = centre.x > middle;
        // Either way the label is 204 wide and starts 10 units from the dot's centre: on the right
        // half it spans centre - 214 to centre - 10.
        const juce::Rectangle<float> label (rightHalf ? centre.x - 214.0f : centre.x + 10.0f, centre.y - 6.0f, 204.0f, 12.0f);
        g.setColour (skinColour (PaletteRole::text));
        drawCutLine (g, juce::File (entry.path).getFileNameWithoutExtension().toUpperCase(), label,
                     rightHalf ? juce::Justification::centredRight : juce::Justification::centredLeft);
    }

    // A single point makes no line, so the trail appears from the second one on.
    if (dragTrail.size() > 1)
    {
        juce::Path trail;
        trail.startNewSubPath (mapToScreen (dragTrail.front(), area));
        for (size_t i = 1; i < dragTrail.size(); ++i)
            trail.lineTo (mapToScreen (dragTrail[i], area));

        g.setColour ((recording ? skinColour (PaletteRole::deepGold) : cool).withAlpha ((juce::uint8) 0x99));
        g.strokePath (trail, juce::PathStrokeType (1.0f));
    }
}

// The read-out follows what the timer took, not the view's own `recording` flag, so its text and
// its seconds come from the timer alike.
void MapView::paintHint (juce::Graphics& g) const
{
    const auto line = juce::Rectangle<int> (12, std::max (getHeight() - 4, 0) - 15, std::max (getWidth() - 4, 0) - 20, 12);
    const auto thread = juce::String (targetThread + 1);

    g.setFont (monoFont());

    if (taken.takeRunning)
    {
        g.setColour (skinColour (PaletteRole::deepGold));
        drawSqueezedText (g, "REC  " + juce::String ((double) takeSeconds, 1) + " S  INTO THREAD " + thread + "  |  LET GO TO KEEP IT",
                          line, juce::Justification::centredLeft);
        return;
    }

    g.setColour (quietLineColour (g.getInternalContext().getPhysicalPixelScaleFactor()));
    drawSqueezedText (g, recordOn ? "REC ON  |  PRESS AND DRAG: WHAT YOU HEAR IS RECORDED INTO THREAD " + thread
                                  : "PRESS AND DRAG: HEAR EACH SOUND  |  DOUBLE-CLICK: IT GOES ON THREAD " + thread
                                        + "  |  REC: RECORD WHAT YOU HEAR",
                      line, juce::Justification::centredLeft);
}

} // namespace orvo::velunor::ui
