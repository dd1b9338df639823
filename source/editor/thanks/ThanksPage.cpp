#include "editor/thanks/ThanksPage.h"

namespace orvo::thanks
{

Page::Page (const juce::String& pageTitle)
    : title (pageTitle)
{
    setWantsKeyboardFocus (true);
}

Page::~Page() = default;

void Page::showOver (juce::Component& parent)
{
    if (getParentComponent() != &parent)
        parent.addChildComponent (*this);

    if (! onClose)
        onClose = [this]
        {
            stopTimer();
            setVisible (false);
        };

    setBounds (parent.getLocalBounds());
    setVisible (true);
    scroll = 0.0f;
    elapsed = 0.0f;
    startTimer (33);
    toFront (true);
}

void Page::close()
{
    stopTimer();
    if (onClose)
        onClose();
}

void Page::mouseUp (const juce::MouseEvent&)
{
    close();
}

bool Page::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey || code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
    {
        close();
        return true;
    }
    return false;
}

void Page::timerCallback()
{
    elapsed += (float) getTimerInterval() / 1000.0f;

    // The fade-in needs the quick frames only for its first seconds.
    if (elapsed > 3.0f && getTimerInterval() < 60)
        startTimer (66);

    repaint();
}

void Page::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff161615), 0.0f,
                                                       juce::Colour (0xff0c0c0b), bounds.getHeight()));
    g.fillRect (bounds);
}

} // namespace orvo::thanks
