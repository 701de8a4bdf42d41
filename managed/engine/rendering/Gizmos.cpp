/*
 * Registers the debug drawing class and forwards its calls to the engine. Cubes arrive from the
 * inline wrappers in the header through the INTERNAL_CALL methods, while colour and matrix go from
 * their setters directly to the bindings. Nothing is stored on this side.
 */
#include "managed/engine/rendering/Gizmos.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
// Structures cross this boundary by reference, and the ampersands in the signature text match the
// reference parameters of the binding.
Binding<void(Vector3&, Vector3&)> s_DrawWireCube(
    "TavroEngine.Gizmos::INTERNAL_CALL_DrawWireCube(TavroEngine.Vector3&,TavroEngine.Vector3&)");
Binding<void(Vector3&, Vector3&)>
    s_DrawCube("TavroEngine.Gizmos::INTERNAL_CALL_DrawCube(TavroEngine.Vector3&,TavroEngine.Vector3&)");
Binding<void(Color&)> s_SetGizmoColor("TavroEngine.Gizmos::INTERNAL_set_color(TavroEngine.Color&)");
Binding<void(Matrix4x4&)> s_SetMatrix("TavroEngine.Gizmos::INTERNAL_set_matrix(TavroEngine.Matrix4x4&)");

pravik::MethodInfo kGizmosMethods[] = {
    PRAVIK_METHOD(Gizmos, DrawWireCube, kStaticMethod),
    PRAVIK_METHOD(Gizmos, DrawCube, kStaticMethod),
    PRAVIK_METHOD(Gizmos, set_color, kStaticAccessor),
    PRAVIK_METHOD(Gizmos, set_matrix, kStaticAccessor),
    PRAVIK_METHOD(Gizmos, INTERNAL_CALL_DrawWireCube, kPrivateStatic),
    PRAVIK_METHOD(Gizmos, INTERNAL_CALL_DrawCube, kPrivateStatic),
};
} // namespace

PRAVIK_DEFINE_CLASS(Gizmos, {.image = kEngineImage,
                             .nameSpace = "TavroEngine",
                             .name = "Gizmos",
                             .flags = pravik::kTypePublic | pravik::kTypeSealed,
                             .methods = kGizmosMethods});

// The binding receives a reference to this by-value parameter, so the caller's colour stays
// untouched and the reference is valid only until the call returns.
void Gizmos::set_color(Color value)
{
    s_SetGizmoColor(value);
}

void Gizmos::set_matrix(Matrix4x4 value)
{
    s_SetMatrix(value);
}

void Gizmos::INTERNAL_CALL_DrawWireCube(Vector3& center, Vector3& size)
{
    s_DrawWireCube(center, size);
}

void Gizmos::INTERNAL_CALL_DrawCube(Vector3& center, Vector3& size)
{
    s_DrawCube(center, size);
}

} // namespace TavroEngine
