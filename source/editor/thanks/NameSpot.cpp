/*
 * Turns a mouse release inside its bounds into a call of onClick.
 */
#include "editor/thanks/NameSpot.h"

namespace orvo::thanks
{

NameSpot::NameSpot()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

NameSpot::~NameSpot() = default;

void NameSpot::mouseUp (const juce::MouseEvent& e)
{
    // The release goes to the component that was pressed, so a drag may end outside.
    if (e.mods.isRightButtonDown() || ! getLocalBounds().contains (e.getPosition()))
        return;

    if (onClick)
        onClick();
}

} // namespace orvo::thanks
