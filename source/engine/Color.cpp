#include "engine/GrainEngine.h"

namespace orvo::velunor
{

void GrainEngine::runColor (const float*, int) noexcept {}

} // namespace orvo::velunor
