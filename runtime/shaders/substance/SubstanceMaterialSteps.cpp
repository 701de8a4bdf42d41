// Procedural materials are not registered classes of this build, so no
// material is ever in memory: every step takes its no-material path.
#include "runtime/shaders/substance/SubstanceMaterialSteps.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/shaders/substance/ProceduralMaterialState.h"
#include "runtime/shaders/substance/SubstanceSystem.h"

const char* FindSubstanceMaterialName(int32_t)
{
    return nullptr;
}

void QueueSubstanceOfMaterial(int32_t, bool) {}

int32_t IntegrateSubstanceJob(ProceduralMaterialState* job)
{
    if (job != nullptr)
    {
        job->~ProceduralMaterialState();
        TAVRO_FREE(kMemSubstance, job);
    }
    return 0;
}

void LowerSubstancePendingComputations(int32_t) {}

void UpdateSubstanceAnimations(SubstanceSystem&) {}

void IntegrateSubstanceResults(int32_t, std::vector<std::pair<int32_t, SubstanceOutputResult>>& results)
{
    for (auto& result : results)
        SubstanceSystem::OnFree(result.second.buffer);
}
