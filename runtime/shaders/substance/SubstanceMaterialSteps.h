#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/shaders/substance/SubstanceTypes.h"

class ProceduralMaterialState;
class SubstanceSystem;

// What the system's commands do to the materials they name, on the main
// thread. A material that is not in memory is skipped.

// The material's name, or null when no material has the ID.
const char* FindSubstanceMaterialName(int32_t instanceID);
void QueueSubstanceOfMaterial(int32_t instanceID, bool afterLinking);
// Gives the finished job's state back to its material; the material's ID, or
// 0 without one. The job is destroyed either way.
int32_t IntegrateSubstanceJob(ProceduralMaterialState* job);
void LowerSubstancePendingComputations(int32_t instanceID);
void UpdateSubstanceAnimations(SubstanceSystem& system);
// Uploads a material's results into the textures still in memory; every
// pixel buffer is freed.
void IntegrateSubstanceResults(int32_t instanceID,
                               std::vector<std::pair<int32_t, SubstanceOutputResult>>& results);
