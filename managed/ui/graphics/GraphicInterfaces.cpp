/*
 * Describes three UI interfaces to the reflection runtime: one for changing a graphic's mesh, one
 * for swapping its material and one for filtering hits. Each class record points at a method table
 * in this file, and each method is entered there as abstract, since implementers supply the
 * bodies.
 */
#include "managed/ui/graphics/GraphicInterfaces.h"

#include "managed/engine/math/Vector2.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/graphics/VertexHelper.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine::UI
{

namespace
{
// A warning only: graphics on the legacy mesh path still call it.
const pravik::AttributeDecl kLegacyModifyMeshAttributes[] = {
    PRAVIK_ATTRIBUTE(System::ObsoleteAttribute,
                     System::String::New("use IMeshModifier.ModifyMesh (VertexHelper verts) instead"), false),
};
// Both overloads carry the name "ModifyMesh", so only the parameter type tells them apart. The
// casts pick one overload per entry; without them the member pointer would be ambiguous and would
// not compile. Only the Mesh form carries the obsolete notice.
pravik::MethodInfo kMeshModifierMethods[] = {
    PRAVIK_METHOD_ATTR("ModifyMesh", static_cast<void (IMeshModifier::*)(Mesh*)>(&IMeshModifier::ModifyMesh),
                       kUiAbstractMethod, kLegacyModifyMeshAttributes),
    PRAVIK_METHOD_AS("ModifyMesh",
                     static_cast<void (IMeshModifier::*)(VertexHelper*)>(&IMeshModifier::ModifyMesh),
                     kUiAbstractMethod),
};
pravik::MethodInfo kMaterialModifierMethods[] = {
    PRAVIK_METHOD(IRenderMaterialModifier, ModifyRenderMaterial, kUiAbstractMethod),
};
pravik::MethodInfo kHitFilterMethods[] = {
    PRAVIK_METHOD(ICanvasHitFilter, IsHitLocationValid, kUiAbstractMethod),
};
} // namespace

// The interface's runtime record takes in both overloads through the table above, so a lookup by
// name alone matches two methods.
PRAVIK_DEFINE_CLASS(IMeshModifier, {.image = kUiImage,
                                    .nameSpace = "TavroEngine.UI",
                                    .name = "IMeshModifier",
                                    .methods = kMeshModifierMethods});
PRAVIK_DEFINE_CLASS(IRenderMaterialModifier, {.image = kUiImage,
                                              .nameSpace = "TavroEngine.UI",
                                              .name = "IRenderMaterialModifier",
                                              .methods = kMaterialModifierMethods});
PRAVIK_DEFINE_CLASS(ICanvasHitFilter, {.image = kUiImage,
                                       .nameSpace = "TavroEngine.UI",
                                       .name = "ICanvasHitFilter",
                                       .methods = kHitFilterMethods});

} // namespace TavroEngine::UI
