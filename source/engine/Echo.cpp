#include "engine/GrainEngine.h"

namespace orvo::velunor
{

void GrainEngine::switchEcho (const float*) noexcept {}
void GrainEngine::runEcho (const float*, double, int) noexcept {}

} // namespace orvo::velunor
