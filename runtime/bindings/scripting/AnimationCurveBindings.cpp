// Natives of the managed TavroEngine.AnimationCurve, a handle whose first
// field holds the engine's curve.
#include <algorithm>

#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/curves/AnimationCurve.h"
#include "runtime/scripting/HandleReceiver.h"

namespace
{

// A new curve with the defaults; the keys, when given, without the invalid
// ones and ordered by time.
void AnimationCurveInit(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    CreateHandleRecord<AnimationCurve>(self);
    if (keys == nullptr)
        return;
    AnimationCurve& curve = GetHandleReceiver<AnimationCurve>(self);
    auto* first = static_cast<const Keyframe*>(ScriptingArrayElementPtr(keys, 0, sizeof(Keyframe)));
    curve.m_Curve.assign(first, first + ScriptingArrayLengthNonNull(keys));
    curve.StripInvalidKeys();
    AnimationCurveCache::Reset(curve);
    std::sort(curve.m_Curve.begin(), curve.m_Curve.end(),
              [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    AnimationCurveCache::Reset(curve);
}

const ScriptingBindingEntry kAnimationCurveBindings[] = {
    {"TavroEngine.AnimationCurve::Init", reinterpret_cast<const void*>(&AnimationCurveInit)},
    {"TavroEngine.AnimationCurve::Cleanup",
     reinterpret_cast<const void*>(&DestroyHandleRecord<AnimationCurve>)},
};
} // namespace

ScriptingBindingTable GetAnimationCurveBindings()
{
    return {kAnimationCurveBindings,
            int(sizeof(kAnimationCurveBindings) / sizeof(kAnimationCurveBindings[0]))};
}
