#include "engine/GrainEngine.h"

namespace orvo::velunor
{

void GrainEngine::switchSpace (const float*) noexcept {}
void GrainEngine::runSpace (const float*, int) noexcept {}

} // namespace orvo::velunor
