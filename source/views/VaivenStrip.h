#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>

class OrvoVelunorProcessor;

namespace orvo::velunor::ui
{

/** The shores of VAIVÉN and the ferry between them. On a line (PAD off) it shows the
    eight shore tabs A..H and the route; on a square (PAD on) the corners W, X, Y, Z with
    the puck and a list of the corners. A press on a shore opens its menu, a drag moves
    the ferry or the puck; each change is one named undo step.

    It keeps no state of its own but the two drag flags and what it shows: the shores
    are the processor's, the positions are parameters and the heard place comes from the
    audio thread. It has no timer; the editor's timer calls refresh(), which takes what
    the strip shows from them and repaints it when that changed. A paint shows only
    what the last refresh took, however late it comes. */
class VaivenStrip : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    explicit VaivenStrip (OrvoVelunorProcessor&);
    ~VaivenStrip() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The tooltip for the pointer where it is now (tooltipAt). */
    juce::String getTooltip() override;

    /** The tooltip at a point: over a stored shore's tab or corner row, the shore's whole
        name (its tab may show it cut); elsewhere how the face shown now works. */
    juce::String tooltipAt (juce::Point<float> point);

    /** Takes what the strip shows from the processor, and repaints it when that changed. */
    void refresh();

    /** The menu of shore 1..7 (B..H) as it opens now, offering the user presets in
        `presetFiles` as items 1000 + their position. */
    juce::PopupMenu shoreMenu (int shore, const juce::Array<juce::File>& presetFiles) const;

    /** Acts on an item of shore 1..7's menu: the shores change as one undo step, then
        the message line tells what the shore holds. 0 does nothing. */
    void shoreMenuResult (int shore, int result, const juce::Array<juce::File>& presetFiles);

    /** Puts a line on the editor's message strip. */
    std::function<void (const juce::String&)> onMessage;

private:
    bool padMode() const;
    int routeLength() const;
    void say (const juce::String& text) const;
    void showShoreMenu (int shore);

    /** A press on shore `shore` (-1 for none): its menu, or for A the words about it. */
    void pressShore (int shore, const char* aboutTheKnobs);

    /** Writes a host parameter (0..1) inside the change gesture the drag holds open. */
    void write (int index, float value);
    void movePuck (juce::Point<float> point);
    void moveFerry (float x);

    /** Opens the named undo step of a drag; `what` follows the module's name. */
    void openDragStep (const char* what);

    /** Names the drag's undo step at its release, unless it already shows a name. */
    void nameDragStep (const char* what);

    /** Everything the painting reads, as refresh() takes it; the size and the skin only
        tell a change. */
    struct Face
    {
        /** The VAIVÉN knobs as set, and where the audio thread heard the crossing. */
        enum Value { on, pad, route, hand, handX, handY, tide, tideShape, heardFerry, heardX, heardY, numValues };

        int width = 0, height = 0, skin = -1;
        std::array<float, numValues> values {};
        std::array<std::optional<juce::String>, 8> shores;

        float operator[] (Value v) const { return values[(size_t) v]; }
        bool sameAs (const Face&) const;
    };

    Face currentFace() const;

    void paintLine (juce::Graphics&) const;
    void paintPad (juce::Graphics&) const;

    OrvoVelunorProcessor& processor;
    bool draggingFerry = false;
    bool draggingPuck = false;
    Face decided;   // what the last refresh took, all that painting shows

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VaivenStrip)
};

} // namespace orvo::velunor::ui
