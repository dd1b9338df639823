#pragma once

// Draws the framework's controls in the product's style and the current skin's colours.
// Its characteristic idea is the "heard" mark: next to the value the user set, a control
// can show what the engine actually plays (knob ticks and a gold marker, a fader's
// level bar, a lit key). Controls steer the drawing through the component properties
// that Roles.h names.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace orvo::velunor
{

class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Makes the embedded sans-serif face this look's default face and takes the
        current skin's colours. */
    LookAndFeel();

    /** Writes the current palette into the colour ids of the framework's own
        components (menus, tooltips, alert windows, text editors, bubbles). */
    void applyPalette();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;

    /** The framework's menu item; a text with letters of another script has them as
        tall as the menu face's own, one that may run right to left is set in the order it
        is seen (FittedText.h), and each is measured so. */
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    /** The framework's heading, laid out as a menu item is. */
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    /** The framework's label (a combo box's text among them); a text with letters of
        another script has them as tall as the label face's own (FittedText.h). */
    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** The framework's field ground; the field's letters of other scripts are then fitted
        to its own face (FittedFields.h). */
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** Where a knob drawn by drawRotarySlider can change when what it shows as heard (a
        travel position, or none: the value) goes from `before` to `now`: the ticks lit or
        put out between the two, and the heard mark at each: the knob's rows they reach, in
        its coordinates; its whole bounds for a linear slider or a knob drawn faded. */
    static juce::Rectangle<int> heardChangeArea (juce::Slider&, std::optional<double> before, std::optional<double> now);

    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;

    /** The colour of a file list's size and date columns: the dim text, held readable on
        the row's ground (the list's own, or the selection's). */
    static juce::Colour fileDetailColour (const juce::Component& fileList, bool selected);

    /** Where the tooltip window puts a tip: tooltipBoundsFor the control under the mouse. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;

    /** Where a tip for `control` opens, `pointer` and `parentArea` given in the space of
        the tooltip window's parent: beside the pointer, away from the parent's centre so
        that it never covers the pointer's way in. A control marked role::tipBelow (a
        large one, whose tip beside the pointer would cover the very keys it explains)
        has it open just below itself instead, or above when there is no room below. */
    static juce::Rectangle<int> tooltipBoundsFor (const juce::Component* control, const juce::String& tipText,
                                                  juce::Point<int> pointer, juce::Rectangle<int> parentArea);
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    juce::Typeface::Ptr typeface;
};

} // namespace orvo::velunor
