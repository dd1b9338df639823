#pragma once

// The pad's window: a title, the square in which the dot is dragged, and the keys and
// the slider around it that set the engine up. It holds only a reference to the engine,
// which keeps every setting, so panels may come and go while the pad keeps working.
//
// The panel writes only the four axis parameters (through the host-notifying setter) and
// the pad's settings (through the engine, so they join the undo step the host began at
// the press). Message thread only.

#include "pad/PadEngine.h"
#include "pad/PadStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace orvo::pad
{

class Panel : public juce::Component,
              private juce::Timer
{
public:
    /** Asks the host for the MIDI-learn menu of pad axes (0..3 for X, Y, Z, W), with a
        title and the component to anchor it to. */
    using MidiMenuRequest = std::function<void (std::vector<int>, const juce::String&, juce::Component*)>;

    /** Puts one transient line on the host's message strip. */
    using MessageSink = std::function<void (const juce::String&)>;

    Panel (Engine& engine, Style style, MidiMenuRequest onMidiMenu, MessageSink onMessage);
    ~Panel() override;

    /** Close request of the CLOSE key and of ESC. It is always called from the message
        loop, after the event that asked for it has been handled, and only while the
        panel still exists, so the host may destroy the panel from inside it. */
    std::function<void()> onClose;

    /** Relabels the keys from the engine, lays the panel out again when the mode
        changed, and repaints it. */
    void refreshControls();

    //==============================================================================
    // The menus behind the keys, built and answered apart from showing them.

    static constexpr int midiLearnItem = 90000;
    static constexpr int nothingItem = 90001;

    /** The target menu of a slot: a parameter's item is its position in the engine's
        list plus one. */
    juce::PopupMenu targetMenu (int slot) const;
    void targetMenuResult (int slot, int result);

    // Ids of the templates menu: factory template k is k + 1, the user's template j is
    // firstUserItem + j, its delete item firstDeleteItem + j. A list longer than its band
    // is cut at the band's end, so ids never spill into the next band: the menu shows
    // the first 999 factory and the first maxUserListed user templates (the entries
    // beyond stay in the file, untouched).
    static constexpr int firstUserItem = 1000;
    static constexpr int firstDeleteItem = 2000;
    static constexpr int saveItem = 3000;
    static constexpr int maxUserListed = firstDeleteItem - firstUserItem;

    /** The templates menu with the user's templates as read from the file. */
    juce::PopupMenu templatesMenu (const std::vector<PadTemplate>& yours) const;

    /** Acts on a templates menu result; `yours` is the list the menu was built from. */
    void templatesMenuResult (int result, const std::vector<PadTemplate>& yours);

    /** The name dialog's result: 1 saves the pad under the name (trimmed, upper case). */
    void saveTemplateAs (int result, const juce::String& typedName);

    /** A numbered choice: a header, then items 1..count, the current one ticked. */
    static juce::PopupMenu choiceMenu (const juce::String& title, int count, int current,
                                       const std::function<juce::String (int)>& nameOf);

    void chooseShape (int shape);
    void chooseRate (int rate);

    /** The pad square, where the dot is dragged. */
    juce::Rectangle<int> getPadArea() const noexcept { return padArea; }

    static constexpr std::array<const char*, 4> axisLabels { "X", "Y", "Z", "W" };
    static constexpr std::array<const char*, 4> cornerLabels { "W", "X", "Y", "Z" };   // top left, top right, bottom left, bottom right
    static constexpr std::array<const char*, Engine::numShapes> shapeNames { "CIRCLE", "FIGURE 8", "SWEEP", "BOUNCE", "SQUARE", "DRIFT" };
    static constexpr std::array<const char*, Engine::numRates> rateNames { "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS" };

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    /** One 33 ms tick: records the trail, refreshes the keys when the engine's state
        moved, else repaints the pad square. */
    void timerCallback() override;

    //==============================================================================
    juce::TextButton targetKeys[4];   // what each axis (or corner) moves
    juce::TextButton flipKeys[4];     // corner pulls up (+) or down (-); corners mode only
    juce::TextButton onKey { "ON" };
    juce::TextButton modeKey { "AXES" };
    juce::TextButton holdKey { "HOLD" };
    juce::TextButton resetKey { "RESET" };
    juce::TextButton templatesKey { "TEMPLATES" };
    juce::TextButton randomKey { "RANDOM" };
    juce::TextButton closeKey { "CLOSE" };
    juce::TextButton driveKey { "DRIVE" };
    juce::TextButton shapeKey;
    juce::TextButton rateKey;
    juce::Slider sizeSlider;

private:
    struct TrailPoint
    {
        float x = 0.0f, y = 0.0f;
        float age = 1.0f;   // 0 new, 1 gone
    };

    static constexpr int trailLength = 32;

    Engine& engine;
    const Style style;
    const MidiMenuRequest onMidiMenu;
    const MessageSink onMessage;

    // Actions of the keys.
    void showTargetMenu (int slot);
    void showTemplates();
    void askTemplateName();
    void showChoice (juce::Button& anchor, const juce::String& title, int count, int current,
                     const std::function<juce::String (int)>& nameOf, std::function<void (int)> choose);
    void flipCorner (int slot);
    void toggleOn();
    void toggleMode();
    void toggleHold();
    void resetPad();
    void toggleDrive();
    void rollTargets();
    void sizeChanged();
    void requestClose();
    void deleteTemplate (const juce::String& name);
    std::optional<std::vector<PadTemplate>> userTemplatesWithout (const juce::String& name, const juce::String& failure) const;
    bool storeUserTemplates (const std::vector<PadTemplate>& templates, const juce::String& failure) const;
    void message (const juce::String& text) const;

    // Axes and geometry.
    float axisValue (int axis) const noexcept;
    void writeAxis (int axis, float value);
    void moveDotTo (juce::Point<float> position);
    juce::Rectangle<float> innerSquare() const noexcept;
    juce::Point<float> toPoint (float x, float y) const noexcept;

    /** What a target is called on keys and menus: its parameter's name (at most 40
        characters) in upper case, or "-" for no parameter. */
    juce::String targetName (int position) const;

    /** What the painting shows of the engine and its parameters, taken by the panel's
        tick and wherever the panel repaints for a change of its own: the painting reads
        nothing of them itself, so that every paint until the next tick shows the same
        while the drive, a host or another thread move the axes. */
    struct Face
    {
        std::array<float, 4> axes {};           // X, Y, Z, W, 0..1
        std::array<int, 4> targets {};          // each slot's target (a corner's or an axis's), -1 for none
        std::array<bool, 4> pullsDown {};       // corners that pull their target down
        std::array<float, 2> targetValues {};   // the values of X's and Y's targets, 0..1
        juce::String templateName;
        float size = 0.0f;
        int shape = 0;
        juce::Point<float> driveCentre;
        bool on = false, corners = false, driving = false, touching = false;
    };

    Face takeFace() const;

    // Painting.
    juce::Font font (float height) const;
    void paintAxes (juce::Graphics&, juce::Point<float> dot, juce::Rectangle<float> inner,
                    juce::Rectangle<float> labels) const;
    void paintCorners (juce::Graphics&, juce::Point<float> dot, juce::Rectangle<float> inner,
                       juce::Rectangle<float> labels) const;
    void paintDrivePath (juce::Graphics&) const;
    void drawArcBar (juce::Graphics&, juce::Point<float> dot, float value, float startAngle,
                     float sweep, const juce::String& label) const;
    juce::String valueText (int position, float value) const;

    juce::Rectangle<int> padArea;
    int dragAxis = -1;               // 2 (Z) or 3 (W) for a vertical drag, -1: X and Y follow the pointer
    int dragStartY = 0;
    float dragStartValue = 0.0f;
    int lastChangeCount = -1;
    std::array<TrailPoint, trailLength> trail {};
    int trailHead = 0;
    juce::Point<float> lastTrailPoint { -1.0f, -1.0f };

    juce::Random random;
    Face face;   // what the painting shows
    bool shownCorners = false;
    juce::Component::SafePointer<juce::AlertWindow> nameDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};

} // namespace orvo::pad
