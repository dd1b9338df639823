#include "processor/Vst3Extensions.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")   // the interface header's own
#include <pluginterfaces/base/funknown.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <mutex>

void Vst3Extensions::setIHostApplication (Steinberg::FUnknown* host)
{
    if (host == nullptr)
        return;

    // The first context is enough: the run loop it keeps alive is the one every later
    // context of that host shares.
    static std::once_flag held;
    std::call_once (held, [host] { host->addRef(); });
}

void Vst3Extensions::programChangedWithAudio (int program)
{
    if (onProgramWithAudio)
        onProgramWithAudio (program);
}
