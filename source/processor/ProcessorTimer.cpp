#include "processor/OrvoVelunorProcessor.h"

using namespace orvo::velunor;

void OrvoVelunorProcessor::timerCallback()
{
    sweepSamples();
}
