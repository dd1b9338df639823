#include "views/VaivenStrip.h"

namespace orvo::velunor::ui
{

VaivenStrip::VaivenStrip (OrvoVelunorProcessor& p)
    : processor (p)
{
    setTooltip ("THE SHORES. A is always the knobs. Click B .. H to take a preset (or the knobs as they are now) as a "
                "shore. Drag along the line to send the ferry between them: the sound crosses, the knobs never move. "
                "Shores live in the song, not in presets");
}

VaivenStrip::~VaivenStrip() = default;

} // namespace orvo::velunor::ui
