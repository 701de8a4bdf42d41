/*
 * Wraps the engine's renderer components: the common Renderer, the skinned and trail variants, and
 * the SortingLayer lookup. Apart from the bounds accessors, a call goes straight to one binding
 * with its arguments unchanged, and the engine holds the state. Bounds cross by reference instead,
 * so those accessors use a local copy. The tables describe the types, their methods and enum
 * values to the pravik runtime, and have to stay in step with the classes.
 */
#include "managed/engine/rendering/Renderer.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Mesh.h"

namespace TavroEngine
{

namespace
{
using System::String;
using MaterialArray = pravik::Array<Material*>;
using TransformArray = pravik::Array<Transform*>;

// Instance methods take their receiver as the first C++ parameter, while the signature string
// lists only the managed ones. Here the string shows one Boolean and the C++ type shows two
// parameters.
Binding<void(Renderer*, bool)> s_RendererSetEnabled("TavroEngine.Renderer::set_enabled(System.Boolean)");
Binding<Material*(Renderer*)> s_GetMaterial("TavroEngine.Renderer::get_material()");
Binding<void(Renderer*, Material*)>
    s_RendererSetMaterial("TavroEngine.Renderer::set_material(TavroEngine.Material)");
Binding<Material*(Renderer*)> s_GetSharedMaterial("TavroEngine.Renderer::get_sharedMaterial()");
Binding<void(Renderer*, MaterialArray*)>
    s_SetMaterials("TavroEngine.Renderer::set_materials(TavroEngine.Material[])");
Binding<void(Renderer*, MaterialArray*)>
    s_SetSharedMaterials("TavroEngine.Renderer::set_sharedMaterials(TavroEngine.Material[])");
// The trailing & in the signature marks a by-reference parameter. The engine writes the bounds
// into the caller's storage, so the binding returns void.
Binding<void(Renderer*, Bounds&)>
    s_RendererGetBounds("TavroEngine.Renderer::INTERNAL_get_bounds(TavroEngine.Bounds&)");
Binding<void(Renderer*, String*)>
    s_SetSortingLayerName("TavroEngine.Renderer::set_sortingLayerName(System.String)");
Binding<int32_t(Renderer*)> s_RendererGetSortingLayerID("TavroEngine.Renderer::get_sortingLayerID()");
Binding<int32_t(Renderer*)> s_RendererGetSortingOrder("TavroEngine.Renderer::get_sortingOrder()");
Binding<void(Renderer*, int32_t)>
    s_RendererSetSortingOrder("TavroEngine.Renderer::set_sortingOrder(System.Int32)");

Binding<TransformArray*(SkinnedMeshRenderer*)> s_GetBones("TavroEngine.SkinnedMeshRenderer::get_bones()");
Binding<void(SkinnedMeshRenderer*, TransformArray*)>
    s_SetBones("TavroEngine.SkinnedMeshRenderer::set_bones(TavroEngine.Transform[])");
Binding<SkinQuality(SkinnedMeshRenderer*)> s_GetQuality("TavroEngine.SkinnedMeshRenderer::get_quality()");
Binding<void(SkinnedMeshRenderer*, SkinQuality)>
    s_SetQuality("TavroEngine.SkinnedMeshRenderer::set_quality(TavroEngine.SkinQuality)");
// In spite of its prefix, this binding belongs to SkinnedMeshRenderer, not to Renderer, as the
// class in the string shows. The same holds for the setter below.
Binding<Mesh*(SkinnedMeshRenderer*)>
    s_RendererGetSharedMesh("TavroEngine.SkinnedMeshRenderer::get_sharedMesh()");
Binding<void(SkinnedMeshRenderer*, Mesh*)>
    s_RendererSetSharedMesh("TavroEngine.SkinnedMeshRenderer::set_sharedMesh(TavroEngine.Mesh)");
Binding<void(SkinnedMeshRenderer*, Bounds&)>
    s_GetLocalBounds("TavroEngine.SkinnedMeshRenderer::INTERNAL_get_localBounds(TavroEngine.Bounds&)");
// Has the same C++ type as the getter above but the opposite direction: here the reference carries
// the input. Swapping the two would compile.
Binding<void(SkinnedMeshRenderer*, Bounds&)>
    s_SetLocalBounds("TavroEngine.SkinnedMeshRenderer::INTERNAL_set_localBounds(TavroEngine.Bounds&)");
Binding<float(SkinnedMeshRenderer*, int32_t)>
    s_GetBlendShapeWeight("TavroEngine.SkinnedMeshRenderer::GetBlendShapeWeight(System.Int32)");
Binding<void(SkinnedMeshRenderer*, int32_t, float)>
    s_SetBlendShapeWeight("TavroEngine.SkinnedMeshRenderer::SetBlendShapeWeight(System.Int32,System.Single)");

// The s_Renderer prefix is misleading here too: both time bindings are for TrailRenderer.
Binding<float(TrailRenderer*)> s_RendererGetTime("TavroEngine.TrailRenderer::get_time()");
Binding<void(TrailRenderer*, float)> s_RendererSetTime("TavroEngine.TrailRenderer::set_time(System.Single)");

// The lookup is static, so the lone int32_t is the id itself and there is no receiver.
Binding<int32_t(int32_t)>
    s_GetLayerValueFromID("TavroEngine.SortingLayer::GetLayerValueFromID(System.Int32)");

// The values follow the bone counts in the names, with 0 for Auto. There is no entry for 3, so the
// numbers cannot be used as table positions.
const pravik::EnumValue kSkinQualityNames[] = {{"Auto", 0}, {"Bone1", 1}, {"Bone2", 2}, {"Bone4", 4}};

// Lists the public wrappers, not the engine's internal names: get_bounds appears here although its
// binding is called INTERNAL_get_bounds. A new accessor needs its own row besides its binding and
// definition.
pravik::MethodInfo kRendererMethods[] = {
    PRAVIK_METHOD(Renderer, set_enabled, kAccessorMethod),
    PRAVIK_METHOD(Renderer, get_material, kAccessorMethod),
    PRAVIK_METHOD(Renderer, set_material, kAccessorMethod),
    PRAVIK_METHOD(Renderer, get_sharedMaterial, kAccessorMethod),
    PRAVIK_METHOD(Renderer, set_materials, kAccessorMethod),
    PRAVIK_METHOD(Renderer, set_sharedMaterials, kAccessorMethod),
    PRAVIK_METHOD(Renderer, get_bounds, kAccessorMethod),
    PRAVIK_METHOD(Renderer, set_sortingLayerName, kAccessorMethod),
    PRAVIK_METHOD(Renderer, get_sortingLayerID, kAccessorMethod),
    PRAVIK_METHOD(Renderer, get_sortingOrder, kAccessorMethod),
    PRAVIK_METHOD(Renderer, set_sortingOrder, kAccessorMethod),
};
// Only what SkinnedMeshRenderer adds is listed. The accessors shared by all renderers are in the
// Renderer table above.
pravik::MethodInfo kSkinnedMeshRendererMethods[] = {
    PRAVIK_METHOD(SkinnedMeshRenderer, get_bones, kAccessorMethod),
    PRAVIK_METHOD(SkinnedMeshRenderer, set_bones, kAccessorMethod),
    PRAVIK_METHOD(SkinnedMeshRenderer, get_quality, kAccessorMethod),
    PRAVIK_METHOD(SkinnedMeshRenderer, set_quality, kAccessorMethod),
    PRAVIK_METHOD(SkinnedMeshRenderer, get_sharedMesh, kAccessorMethod),
    PRAVIK_METHOD(SkinnedMeshRenderer, set_sharedMesh, kAccessorMethod),
    PRAVIK_METHOD(SkinnedMeshRenderer, get_localBounds, kAccessorMethod),
    PRAVIK_METHOD(SkinnedMeshRenderer, set_localBounds, kAccessorMethod),
    PRAVIK_METHOD(SkinnedMeshRenderer, GetBlendShapeWeight, kPublicMethod),
    PRAVIK_METHOD(SkinnedMeshRenderer, SetBlendShapeWeight, kPublicMethod),
};
pravik::MethodInfo kTrailRendererMethods[] = {
    PRAVIK_METHOD(TrailRenderer, get_time, kAccessorMethod),
    PRAVIK_METHOD(TrailRenderer, set_time, kAccessorMethod),
};
// The id is an instance field of the value type, although the one method listed for SortingLayer
// is static and does not read it.
pravik::FieldInfo kSortingLayerFields[] = {
    PRAVIK_FIELD(SortingLayer, m_Id, pravik::kFieldPrivate),
};
pravik::MethodInfo kSortingLayerMethods[] = {
    PRAVIK_METHOD(SortingLayer, GetLayerValueFromID, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(Renderer, {.image = kEngineImage,
                               .nameSpace = "TavroEngine",
                               .name = "Renderer",
                               .methods = kRendererMethods});
// MeshRenderer has no method table, as it adds no methods of its own in this description.
PRAVIK_DEFINE_CLASS(MeshRenderer, {.image = kEngineImage,
                                   .nameSpace = "TavroEngine",
                                   .name = "MeshRenderer",
                                   .flags = pravik::kTypePublic | pravik::kTypeSealed});
// Based on int32_t, so a SkinQuality travels to and from the engine as a plain 32-bit number.
PRAVIK_DEFINE_ENUM(SkinQuality, {.image = kEngineImage,
                                 .nameSpace = "TavroEngine",
                                 .name = "SkinQuality",
                                 .enumBase = &pravik::ClassOf<int32_t>,
                                 .enumValues = kSkinQualityNames});
PRAVIK_DEFINE_CLASS(SkinnedMeshRenderer, {.image = kEngineImage,
                                          .nameSpace = "TavroEngine",
                                          .name = "SkinnedMeshRenderer",
                                          .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                          .methods = kSkinnedMeshRendererMethods});
PRAVIK_DEFINE_CLASS(TrailRenderer, {.image = kEngineImage,
                                    .nameSpace = "TavroEngine",
                                    .name = "TrailRenderer",
                                    .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                    .methods = kTrailRendererMethods});
// Described as a value type with sequential layout: its fields keep their declared order, so
// adding or moving one changes the layout.
PRAVIK_DEFINE_VALUE_TYPE(SortingLayer, {.image = kEngineImage,
                                        .nameSpace = "TavroEngine",
                                        .name = "SortingLayer",
                                        .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                        .fields = kSortingLayerFields,
                                        .methods = kSortingLayerMethods});

void Renderer::set_enabled(bool value)
{
    s_RendererSetEnabled(this, value);
}

// Bound to a different engine method than get_sharedMaterial, so the two are not interchangeable
// even though they return the same type.
Material* Renderer::get_material()
{
    return s_GetMaterial(this);
}

void Renderer::set_material(Material* value)
{
    s_RendererSetMaterial(this, value);
}

Material* Renderer::get_sharedMaterial()
{
    return s_GetSharedMaterial(this);
}

// Takes the whole array in one call; set_sharedMaterials has the same parameter but its own
// binding.
void Renderer::set_materials(MaterialArray* value)
{
    s_SetMaterials(this, value);
}

void Renderer::set_sharedMaterials(MaterialArray* value)
{
    s_SetSharedMaterials(this, value);
}

// Returns a copy. Changing a field of the result leaves the renderer as it was.
Bounds Renderer::get_bounds()
{
    // Zeroed first, so the reference given to the engine refers to an initialised value and not to
    // leftover stack contents.
    Bounds value{};
    s_RendererGetBounds(this, value);
    return value;
}

void Renderer::set_sortingLayerName(String* value)
{
    s_SetSortingLayerName(this, value);
}

// Reads the layer as a number, whereas set_sortingLayerName writes it by name; the id and the
// order within get_sortingOrder are separate values.
int32_t Renderer::get_sortingLayerID()
{
    return s_RendererGetSortingLayerID(this);
}

int32_t Renderer::get_sortingOrder()
{
    return s_RendererGetSortingOrder(this);
}

void Renderer::set_sortingOrder(int32_t value)
{
    s_RendererSetSortingOrder(this, value);
}

TransformArray* SkinnedMeshRenderer::get_bones()
{
    return s_GetBones(this);
}

void SkinnedMeshRenderer::set_bones(TransformArray* value)
{
    s_SetBones(this, value);
}

SkinQuality SkinnedMeshRenderer::get_quality()
{
    return s_GetQuality(this);
}

// The enum is passed on without a check, so a number outside the named values, such as 3, would
// reach the engine too.
void SkinnedMeshRenderer::set_quality(SkinQuality value)
{
    s_SetQuality(this, value);
}

Mesh* SkinnedMeshRenderer::get_sharedMesh()
{
    return s_RendererGetSharedMesh(this);
}

void SkinnedMeshRenderer::set_sharedMesh(Mesh* value)
{
    s_RendererSetSharedMesh(this, value);
}

// Gives a snapshot by value. To alter one part, read the bounds, edit the copy and pass it to
// set_localBounds.
Bounds SkinnedMeshRenderer::get_localBounds()
{
    Bounds value{};
    s_GetLocalBounds(this, value);
    return value;
}

// The parameter is by value, so the engine's reference points at this call's own copy. The
// caller's bounds cannot be altered, and the reference is valid only until this method returns.
void SkinnedMeshRenderer::set_localBounds(Bounds value)
{
    s_SetLocalBounds(this, value);
}

// The index goes to the engine without a range check on this side; SetBlendShapeWeight treats its
// index the same way.
float SkinnedMeshRenderer::GetBlendShapeWeight(int32_t index)
{
    return s_GetBlendShapeWeight(this, index);
}

// Index comes before weight, and an integer converts silently to float, so swapped arguments may
// still compile.
void SkinnedMeshRenderer::SetBlendShapeWeight(int32_t index, float value)
{
    s_SetBlendShapeWeight(this, index, value);
}

float TrailRenderer::get_time()
{
    return s_RendererGetTime(this);
}

void TrailRenderer::set_time(float value)
{
    s_RendererSetTime(this, value);
}

// Turns a layer's id into its layer value by asking the engine. The two are distinct numbers of
// the same type, so the compiler will not notice if one is used for the other.
int32_t SortingLayer::GetLayerValueFromID(int32_t id)
{
    return s_GetLayerValueFromID(id);
}

} // namespace TavroEngine
