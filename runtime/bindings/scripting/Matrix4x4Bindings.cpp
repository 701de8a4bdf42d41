// Natives of the managed TavroEngine.Matrix4x4.
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Quaternionf.h"

namespace
{
// The managed matrix is the engine's column-major sixteen floats.
void Matrix4x4_INTERNAL_CALL_TRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale,
                                 Matrix4x4f& result)
{
    result.SetTRS(position, rotation, scale);
}

const ScriptingBindingEntry kMatrix4x4Bindings[] = {
    TAVRO_BINDING(Matrix4x4, INTERNAL_CALL_TRS),
};
} // namespace

ScriptingBindingTable GetMatrix4x4Bindings()
{
    return {kMatrix4x4Bindings, int(sizeof(kMatrix4x4Bindings) / sizeof(kMatrix4x4Bindings[0]))};
}
