/*
 * Connects the managed curve and its keys to the engine's native curve. Both curve constructors
 * end in Init, which has the engine create the native object, and finalisation leads to Cleanup,
 * which destroys it. Keys are plain values that matter to the engine only as an array handed to
 * Init. The tables describe both types to the runtime.
 */
#include "managed/engine/animation/AnimationCurve.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Exception.h"

namespace TavroEngine
{

namespace
{
// Both bindings take the managed curve itself rather than its pointer, since the engine stores the
// native address in m_Ptr and clears it there.
Binding<void(AnimationCurve*, pravik::Array<Keyframe>*)>
    s_Init("TavroEngine.AnimationCurve::Init(TavroEngine.Keyframe[])");
Binding<void(AnimationCurve*)> s_Cleanup("TavroEngine.AnimationCurve::Cleanup()");

// The special-name flag marks get_ and set_ methods as property accessors for reflection.
constexpr uint16_t kAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;

pravik::FieldInfo kKeyframeFields[] = {
    PRAVIK_FIELD(Keyframe, time, pravik::kFieldPrivate),
    PRAVIK_FIELD(Keyframe, value, pravik::kFieldPrivate),
    PRAVIK_FIELD(Keyframe, inSlope, pravik::kFieldPrivate),
    PRAVIK_FIELD(Keyframe, outSlope, pravik::kFieldPrivate),
};
pravik::MethodInfo kKeyframeMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<void (Keyframe::*)(float, float)>(&Keyframe::Ctor),
                     pravik::kMethodPublic),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (Keyframe::*)(float, float, float, float)>(&Keyframe::Ctor),
                     pravik::kMethodPublic),
    PRAVIK_METHOD(Keyframe, get_time, kAccessor),
    PRAVIK_METHOD(Keyframe, set_time, kAccessor),
    PRAVIK_METHOD(Keyframe, get_value, kAccessor),
    PRAVIK_METHOD(Keyframe, set_value, kAccessor),
    PRAVIK_METHOD(Keyframe, get_inSlope, kAccessor),
    PRAVIK_METHOD(Keyframe, set_inSlope, kAccessor),
    PRAVIK_METHOD(Keyframe, get_outSlope, kAccessor),
    PRAVIK_METHOD(Keyframe, set_outSlope, kAccessor),
    PRAVIK_METHOD(Keyframe, get_tangentMode, kAccessor),
    PRAVIK_METHOD(Keyframe, set_tangentMode, kAccessor),
};

// m_Ptr must stay the first field, because the engine finds it by position.
pravik::FieldInfo kAnimationCurveFields[] = {
    PRAVIK_FIELD(AnimationCurve, m_Ptr, pravik::kFieldAssembly),
};
pravik::MethodInfo kAnimationCurveMethods[] = {
    PRAVIK_METHOD_AS(".ctor",
                     static_cast<void (AnimationCurve::*)(pravik::Array<Keyframe>*)>(&AnimationCurve::Ctor),
                     pravik::kMethodPublic),
    PRAVIK_CTOR(AnimationCurve, pravik::kMethodPublic),
    PRAVIK_METHOD(AnimationCurve, Init, pravik::kMethodPrivate),
    PRAVIK_METHOD(AnimationCurve, Cleanup, pravik::kMethodPrivate),
    PRAVIK_METHOD(AnimationCurve, Finalize, pravik::kMethodFamily | pravik::kMethodVirtual),
};
} // namespace

// Sequential layout keeps the four floats in declared order, at offsets 0, 4, 8 and 12. Key arrays
// go to the engine as they are, so reordering or adding a field would make it misread them.
PRAVIK_DEFINE_VALUE_TYPE(Keyframe, {.image = kEngineImage,
                                    .nameSpace = "TavroEngine",
                                    .name = "Keyframe",
                                    .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                    .fields = kKeyframeFields,
                                    .methods = kKeyframeMethods});

// needsFinalizer tells the runtime that instances have to be finalised; the native curve has no
// other release.
PRAVIK_DEFINE_CLASS(AnimationCurve, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "AnimationCurve",
                                     .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                     .fields = kAnimationCurveFields,
                                     .methods = kAnimationCurveMethods,
                                     .needsFinalizer = true});

// Gives the key flat tangents: time 1 and value 5 become {1, 5, 0, 0}.
void Keyframe::Ctor(float inTime, float inValue)
{
    Ctor(inTime, inValue, 0.0f, 0.0f);
}

void Keyframe::Ctor(float inTime, float inValue, float inInSlope, float inOutSlope)
{
    time = inTime;
    value = inValue;
    inSlope = inInSlope;
    outSlope = inOutSlope;
}

// Passing null makes a curve without keys, and still creates the native object, so m_Ptr is set by
// either constructor.
void AnimationCurve::Ctor()
{
    pravik::Object::Ctor();
    Init(nullptr);
}

void AnimationCurve::Ctor(pravik::Array<Keyframe>* keys)
{
    pravik::Object::Ctor();
    Init(keys);
}

void AnimationCurve::Init(pravik::Array<Keyframe>* keys)
{
    s_Init(this, keys);
}

void AnimationCurve::Cleanup()
{
    s_Cleanup(this);
}

// The base finaliser runs in the second block, after the native curve is released and even if that
// release throws.
void AnimationCurve::Finalize()
{
    pravik::TryFinally([this] { Cleanup(); }, [this] { pravik::Object::Finalize(); });
}

} // namespace TavroEngine
