#pragma once
// TavroEngine.AnimationCurve: a managed handle to the engine's keyframed
// float curve, made at construction and released by the finaliser only.
// TavroEngine.Keyframe: one key, the same 16 bytes as the engine's key.
#include "platform/pravik/Array.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Registration.h"

namespace TavroEngine
{

struct Keyframe
{
    float time, value, inSlope, outSlope;

    Keyframe() = default;
    void Ctor(float inTime, float inValue);
    void Ctor(float inTime, float inValue, float inInSlope, float inOutSlope);
    float get_time() const { return time; }
    void set_time(float v) { time = v; }
    float get_value() const { return value; }
    void set_value(float v) { value = v; }
    float get_inSlope() const { return inSlope; }
    void set_inSlope(float v) { inSlope = v; }
    float get_outSlope() const { return outSlope; }
    void set_outSlope(float v) { outSlope = v; }
    // No tangent mode is stored.
    int32_t get_tangentMode() const { return 0; }
    void set_tangentMode(int32_t) {}
};
PRAVIK_VALUE_TYPE(Keyframe);

class AnimationCurve : public pravik::Object
{
    PRAVIK_OBJECT(AnimationCurve, pravik::Object)
public:
    void Ctor();
    void Ctor(pravik::Array<Keyframe>* keys);
    // Binding: creates the native curve into m_Ptr, with the keys when not null.
    void Init(pravik::Array<Keyframe>* keys);
    // Binding: destroys the native curve and clears m_Ptr.
    void Cleanup();
    // Cleanup, then the base finaliser also when Cleanup throws.
    void Finalize() override;

    pravik::IntPtr m_Ptr; // the engine's curve; the engine reads it as the first field
};

} // namespace TavroEngine
