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
    float m_Time, m_Value, m_InSlope, m_OutSlope;

    Keyframe() = default;
    void Ctor(float time, float value);
    void Ctor(float time, float value, float inSlope, float outSlope);
    float get_time() const { return m_Time; }
    void set_time(float value) { m_Time = value; }
    float get_value() const { return m_Value; }
    void set_value(float value) { m_Value = value; }
    float get_inSlope() const { return m_InSlope; }
    void set_inSlope(float value) { m_InSlope = value; }
    float get_outSlope() const { return m_OutSlope; }
    void set_outSlope(float value) { m_OutSlope = value; }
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
