// Natives of the managed TavroEngine.Quaternion: inversion and the Euler
// conversions, in the rotation order of transforms (z, then x, then y).
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/math/Quaternionf.h"

namespace
{
// The conjugate, not divided by the squared length: exact for the unit
// rotations managed code holds, and what both sides of the interface pin.
void Quaternion_INTERNAL_CALL_Inverse(const Quaternionf& rotation, Quaternionf& result)
{
    result = Conjugate(rotation);
}

// Radians. The rotation is normalised first; one too short to have a
// direction reads as the identity.
void Quaternion_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf& rotation, Vector3f& result)
{
    float length = Magnitude(rotation);
    Quaternionf unit = length < 0.00001f ? Quaternionf::identity : rotation / length;
    result = QuaternionToEuler(unit, kOrderZXY);
}

void Quaternion_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f& euler, Quaternionf& result)
{
    result = EulerToQuaternion(euler, kOrderZXY);
}

const ScriptingBindingEntry kQuaternionBindings[] = {
    TAVRO_BINDING(Quaternion, INTERNAL_CALL_Inverse),
    TAVRO_BINDING(Quaternion, INTERNAL_CALL_Internal_ToEulerRad),
    TAVRO_BINDING(Quaternion, INTERNAL_CALL_Internal_FromEulerRad),
};
} // namespace

ScriptingBindingTable GetQuaternionBindings()
{
    return {kQuaternionBindings, int(sizeof(kQuaternionBindings) / sizeof(kQuaternionBindings[0]))};
}
