/*
 * Holds constant name tables and turns names into CRC-32 identifiers. The plug identifiers are
 * derived from the plug names through NameIdentifier, once, on the first PlugIdentifier call;
 * later calls just read them. The lookups index their tables directly, so callers must keep within
 * the counts in the header.
 */
#include "runtime/animation/kinrova/names/NameTables.h"

#include <cstring>

#include "runtime/foundation/system/Checksums.h"

namespace kinrova
{
namespace
{
// Position is the index callers use, so an insertion shifts everything after it: "GravityWeight"
// must stay at kGravityWeightPlug. The number of strings must match kPlugNameCount too, since a
// missing one would leave a null pointer for NameIdentifier to measure.
const char* const kPlugNames[kPlugNameCount] = {
    "T",
    "Q",
    "S",
    "A",
    "B",
    "C",
    "D",
    "E",
    "X",
    "Y",
    "Z",
    "W",
    "Result",
    "Min",
    "Max",
    "Value",
    "MinMin",
    "MinMax",
    "MaxMin",
    "MaxMax",
    "In",
    "Out",
    "RangeA",
    "RangeB",
    "RangeC",
    "RangeD",
    "RangeE",
    "WeightA",
    "WeightB",
    "WeightC",
    "WeightD",
    "WeightE",
    "OutA",
    "OutB",
    "OutC",
    "OutD",
    "OutE",
    "Num",
    "Den",
    "Rem",
    "DampTime",
    "DeltaTime",
    "PreviousValue",
    "GravityWeight",
    "SrcRefX",
    "DstRefX",
    "SrcPivotX",
    "DstPivotX",
    "RefWeight",
    "PivotWeight",
    "XI",
    "XO",
    "Condition",
    "StateTime",
    "StateSpeed",
    "StateExitTime",
    "DoTransition",
    "NextStateStartTime",
    "TransitionDuration",
    "TransitionOffset",
    "TransitionStartTime",
    "StateMachineWeight",
    "TransitionTime",
    "BlendWeight",
    "StateWeight",
    "StabilizeFeet",
    "RootX",
    "LeftFoot.WeightT",
    "LeftFoot.WeightR",
    "RightFoot.WeightT",
    "RightFoot.WeightR",
    "ComputeSource",
    "LookAt",
    "LeftFootX",
    "RightFootX",
    "LeftFootSpeedT",
    "LeftFootSpeedQ",
    "RightFootSpeedT",
    "RightFootSpeedQ",
    "LeftFootStableT",
    "LeftFootStableQ",
    "RightFootStableT",
    "RightFootStableQ",
    "RootSpeedT",
    "RootSpeedQ",
    "RootStableT",
    "RootStableQ",
    "LeftFootProjX",
    "RightFootProjX",
    "PlantFeet",
    "LeftFootSafeX",
    "RightFootSafeX",
    "PositionX",
    "PositionY",
    "PositionZ",
    "QuaternionX",
    "QuaternionY",
    "QuaternionZ",
    "QuaternionW",
    "ScaleX",
    "ScaleY",
    "ScaleZ",
    "DynamicCurve",
};

// The constructor does the filling, so that a function-local static of this type is complete
// before its first use.
struct PlugIdentifiers
{
    uint32_t ids[kPlugNameCount];
    PlugIdentifiers()
    {
        for (int32_t i = 0; i < kPlugNameCount; ++i)
            ids[i] = NameIdentifier(kPlugNames[i]);
    }
};

const char* const kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalangeNames[kPhalangeCount] = {"Proximal", "Intermediate", "Distal"};
// "Spread" sits second, so index 2 is the second stretch, not the third. The finger curves are
// numbered in this order.
const char* const kFingerDoFNames[kFingerDoFCount] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};
} // namespace

// The terminator is not hashed and case matters, so "T" and "t" differ. The name must not be null.
uint32_t NameIdentifier(const char* name)
{
    return CRC32Finalize(CRC32Update(CRC32Init(), name, std::strlen(name)));
}

const char* PlugName(int32_t index)
{
    return kPlugNames[index];
}

uint32_t PlugIdentifier(int32_t index)
{
    // The language runs this construction once even when threads race for the first call; the
    // others wait until it is done.
    static const PlugIdentifiers table;
    return table.ids[index];
}

const char* FingerName(int32_t finger)
{
    return kFingerNames[finger];
}

const char* PhalangeName(int32_t phalange)
{
    return kPhalangeNames[phalange];
}

const char* FingerDoFName(int32_t dof)
{
    return kFingerDoFNames[dof];
}
} // namespace kinrova
