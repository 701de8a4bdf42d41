/*
 * Builds and owns two lists of display names, one for muscles and one for bones. Each holds the
 * body names first, then the left hand's fingers, then the right hand's, so a position in the list
 * is the full index. The getters lend out the lists themselves, so a pointer from them dies with
 * the next build or free.
 */
#include "runtime/animation/kinrova/human/HumanNameLists.h"

#include "runtime/animation/kinrova/human/Human.h"
#include "runtime/animation/kinrova/names/NameTables.h"

namespace kinrova
{
namespace
{
std::vector<EngineString>* g_MuscleNames = nullptr;
std::vector<EngineString>* g_BoneNames = nullptr;

EngineString Compose(bool left, const char* finger, const char* part)
{
    EngineString name(left ? "Left " : "Right ");
    if (finger != nullptr)
    {
        name += finger;
        name += ' ';
        name += part;
    }
    return name;
}
} // namespace

// Splits the index into finger and value: with four values a finger, 6 is finger 1, value 2.
EngineString FingerMuscleName(int32_t index, bool left)
{
    if (index < 0 || index >= kHandDoFCount)
        return Compose(left, nullptr, nullptr);
    return Compose(left, FingerName(index / kFingerDoFCount), FingerDoFName(index % kFingerDoFCount));
}

EngineString FingerBoneName(int32_t index, bool left)
{
    if (index < 0 || index >= kHandBoneCount)
        return Compose(left, nullptr, nullptr);
    return Compose(left, FingerName(index / kPhalangeCount), PhalangeName(index % kPhalangeCount));
}

void BuildHumanNameLists()
{
    // Makes a repeated build replace the old lists instead of leaking them.
    FreeHumanNameLists();
    g_MuscleNames = new std::vector<EngineString>();
    g_MuscleNames->reserve(kHumanMuscleNameCount);
    for (int32_t m = 0; m < kHumanMuscleCount; ++m)
        g_MuscleNames->emplace_back(MuscleName(m));
    // Left fingers take 52 to 71, right fingers 72 to 91.
    for (bool left : {true, false})
        for (int32_t i = 0; i < kHandDoFCount; ++i)
            g_MuscleNames->push_back(FingerMuscleName(i, left));

    g_BoneNames = new std::vector<EngineString>();
    g_BoneNames->reserve(kHumanBoneNameCount);
    for (int32_t b = 0; b < kHumanBoneCount; ++b)
        g_BoneNames->emplace_back(HumanBoneName(b));
    // Left fingers take 24 to 38, right fingers 39 to 53.
    for (bool left : {true, false})
        for (int32_t i = 0; i < kHandBoneCount; ++i)
            g_BoneNames->push_back(FingerBoneName(i, left));
}

void FreeHumanNameLists()
{
    delete g_MuscleNames;
    delete g_BoneNames;
    // Nulling lets this run twice, or before any build.
    g_MuscleNames = nullptr;
    g_BoneNames = nullptr;
}

const std::vector<EngineString>* HumanMuscleNames()
{
    return g_MuscleNames;
}

const std::vector<EngineString>* HumanBoneNames()
{
    return g_BoneNames;
}
} // namespace kinrova
