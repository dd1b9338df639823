// The editor's small widgets: learnable controls, the LFO scope, the icon keys and the
// thanks spot.

#include "EditorTestKit.h"
#include "TestKit.h"
#include "look/Skins.h"
#include "editor/thanks/NameSpot.h"
#include "editor/widgets/IconKey.h"
#include "editor/widgets/Learnable.h"
#include "editor/widgets/LfoScope.h"
#include "processor/OrvoVelunorProcessor.h"

using namespace orvo::velunor;

TEST (Widgets, LearnableControlsIgnoreTheRightButton)
{
    ui::Learnable<juce::TextButton> key ("K");
    key.setClickingTogglesState (true);
    key.setBounds (0, 0, 40, 20);
    key.setVisible (true);   // a hidden button takes no clicks

    const auto right = editorkit::mouseEvent (key, juce::ModifierKeys::rightButtonModifier);
    key.mouseDown (right);
    key.mouseUp (right);
    EXPECT_FALSE (key.getToggleState());

    const auto left = editorkit::mouseEvent (key, juce::ModifierKeys::leftButtonModifier);
    key.mouseDown (left);
    key.mouseUp (left);
    EXPECT_TRUE (key.getToggleState());

    ui::Learnable<juce::Slider> knob (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5);
    knob.setBounds (0, 0, 20, 200);
    const auto press = editorkit::mouseEvent (knob, juce::ModifierKeys::rightButtonModifier);
    const auto drag = press.withNewPosition (juce::Point<float> (10.0f, 190.0f));
    knob.mouseDown (press);
    knob.mouseDrag (drag);
    knob.mouseUp (drag);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);
}

TEST (Widgets, LfoScopeDrawsItsRecentOutputOldestFirst)
{
    ui::LfoScope scope;
    scope.setBounds (0, 0, 76, 24);
    bool self = true, children = true;
    scope.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);

    // Nothing yet: a flat trace on the centre line (u = 0.5 x 16 + 4 = 12).
    auto image = editorkit::paintedImage (scope);
    const auto panel = skinColour (PaletteRole::panelFill);
    EXPECT_FALSE (editorkit::near (image.getPixelAt (38, 12), panel, 10));
    EXPECT_TRUE (editorkit::near (image.getPixelAt (38, 6), panel));

    // A full swing up fills the newest end at the top of the trace.
    for (int i = 0; i < ui::LfoScope::length; ++i)
        scope.push (1.0f, false);
    image = editorkit::paintedImage (scope);
    EXPECT_FALSE (editorkit::near (image.getPixelAt (38, 4), panel, 10));
    EXPECT_TRUE (editorkit::near (image.getPixelAt (38, 18), panel));

    // Its colour follows its LFO's switch as the last reading came with it.
    const auto off = image.getPixelAt (38, 4);
    scope.push (1.0f, true);
    EXPECT_GT (editorkit::paintedImage (scope).getPixelAt (38, 4).getSaturation(), off.getSaturation());
}

TEST (Widgets, IconKeysDrawTheirIconAndState)
{
    for (int icon : { 0, 1, 2, 3, 4, 5, 7 })
    {
        ui::IconKey key ("TIP", icon);
        key.setBounds (0, 0, 26, 26);
        EXPECT_EQ (key.getTooltip(), "TIP");
        EXPECT_EQ (key.getButtonText(), "TIP");

        // The icon sits in a 14 x 14 box in the middle; the corners stay clear.
        const auto image = editorkit::paintedImage (key);
        bool inked = false;
        for (int y = 6; y < 20; ++y)
            for (int x = 6; x < 20; ++x)
                inked = inked || image.getPixelAt (x, y).getAlpha() > 100;
        EXPECT_TRUE (inked) << icon;
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0) << icon;
    }

    // Toggled on: a soft background behind the icon.
    ui::IconKey midi ("MIDI", ui::IconKey::socket);
    midi.setBounds (0, 0, 26, 26);
    midi.setToggleState (true, juce::dontSendNotification);
    EXPECT_GT (editorkit::paintedImage (midi).getPixelAt (3, 13).getAlpha(), 0);

    // A number without an icon draws nothing.
    ui::IconKey none ("NONE", 6);
    none.setBounds (0, 0, 26, 26);
    EXPECT_EQ (editorkit::paintedImage (none).getPixelAt (13, 13).getAlpha(), 0);
}

TEST (Widgets, ThanksSpotOpensOnALeftReleaseInsideIt)
{
    orvo::thanks::NameSpot spot;
    spot.setBounds (0, 0, 100, 30);
    int clicks = 0;
    spot.onClick = [&] { ++clicks; };

    spot.mouseUp (editorkit::mouseEvent (spot, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (clicks, 0);
    spot.mouseUp (editorkit::mouseEvent (spot, juce::ModifierKeys::leftButtonModifier)
                      .withNewPosition (juce::Point<float> (150.0f, 10.0f)));
    EXPECT_EQ (clicks, 0);
    spot.mouseUp (editorkit::mouseEvent (spot, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (clicks, 1);
}
