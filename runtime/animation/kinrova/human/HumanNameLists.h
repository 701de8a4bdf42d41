#pragma once

#include <cstdint>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"

// Display names of every human muscle (92, the fingers of both hands
// included) and every human bone (54), in index order, as scripts and tools
// show them. Built when the animator class initialises, freed at its clean-up.
namespace kinrova
{
constexpr int32_t kHumanMuscleNameCount = 92;
constexpr int32_t kHumanBoneNameCount = 54;

void BuildHumanNameLists();
void FreeHumanNameLists();
// Null before BuildHumanNameLists and after FreeHumanNameLists.
const std::vector<EngineString>* HumanMuscleNames();
const std::vector<EngineString>* HumanBoneNames();

// "Left " or "Right ", then for an index in range (0 ... 19 muscles, 0 ... 14
// bones) the finger and its part joined by a blank; out of range the bare prefix.
EngineString FingerMuscleName(int32_t index, bool left);
EngineString FingerBoneName(int32_t index, bool left);
} // namespace kinrova
