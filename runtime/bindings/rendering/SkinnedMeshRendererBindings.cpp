// Natives of the managed TavroEngine.SkinnedMeshRenderer.
#include "runtime/bindings/rendering/RenderingBindingSupport.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/graphics/renderers/SkinnedMeshRenderer.h"
#include "runtime/scripting/BindingReceiver.h"

namespace
{
// Resolves the receiver as a SkinnedMeshRenderer, so natives of this class can reach methods the
// base Renderer does not offer them here.
SkinnedMeshRenderer& SkinnedSelf(ScriptingObjectPtr self)
{
    return GetBindingReceiver<SkinnedMeshRenderer>(self);
}

// Builds a new managed array on each call. Changing its elements does not touch the renderer until
// the array is passed back through set_bones.
ScriptingArrayPtr SkinnedMeshRenderer_get_bones(ScriptingObjectPtr self)
{
    const dynamic_array<PPtr<Transform>>& bones = SkinnedSelf(self).GetBones();
    // Transform is looked up in the image of the receiver's own class. The elements are
    // references, hence the pointer-sized element, unlike the value arrays of NewEngineValueArray.
    ScriptingClassPtr transformClass = ScriptingClassFromName(
        ScriptingClassGetImage(ScriptingObjectGetClass(self)), "TavroEngine", "Transform");
    ScriptingArrayPtr array = ScriptingNewArray(transformClass, sizeof(void*), uint32_t(bones.size()));
    // A bone that resolves to no object becomes a null element, so array index i still stands for
    // bone i.
    for (uint64_t i = 0; i < bones.size(); ++i)
        ScriptingArraySetPointer(array, uint32_t(i), BindingWrapperOf(bones[i].Get()));
    return array;
}

void SkinnedMeshRenderer_set_bones(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    SkinnedMeshRenderer& renderer = SkinnedSelf(self);
    const uint32_t count = ScriptingArrayLength(value);
    // The list is filled aside in temporary memory and handed over in one call, so the renderer is
    // not given a half-written set of bones.
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    bones.resize_initialized(count);
    // Bones are kept as instance IDs. A null or destroyed Transform becomes ID 0 and still takes
    // its place, which keeps the later indices aligned.
    for (uint32_t i = 0; i < count; ++i)
        bones[i] = PPtr<Transform>(BindingInstanceID(ScriptingArrayGetObject(value, i)));
    renderer.SetBones(bones);
}

int32_t SkinnedMeshRenderer_get_quality(ScriptingObjectPtr self)
{
    return SkinnedSelf(self).GetQuality();
}

void SkinnedMeshRenderer_set_quality(ScriptingObjectPtr self, int32_t quality)
{
    // The number is passed on as it came; no range is applied here.
    SkinnedSelf(self).SetQuality(quality);
}

ScriptingObjectPtr SkinnedMeshRenderer_get_sharedMesh(ScriptingObjectPtr self)
{
    return BindingWrapperOf(SkinnedSelf(self).GetMesh());
}

void SkinnedMeshRenderer_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    // A null or destroyed mesh reaches SetMesh as null, and the call is still made.
    SkinnedSelf(self).SetMesh(OptionalBindingObject<Mesh>(mesh));
}

// The box travels through a pointer to the caller's storage, not as a return value.
void SkinnedMeshRenderer_INTERNAL_get_localBounds(ScriptingObjectPtr self, AABB* out)
{
    *out = SkinnedSelf(self).GetLocalBounds();
}

void SkinnedMeshRenderer_INTERNAL_set_localBounds(ScriptingObjectPtr self, const AABB* bounds)
{
    SkinnedSelf(self).SetLocalBounds(*bounds);
}

float SkinnedMeshRenderer_GetBlendShapeWeight(ScriptingObjectPtr self, int32_t index)
{
    // The signed index is reinterpreted as unsigned, so -1 arrives as 4294967295 and not as a
    // negative number; SetBlendShapeWeight does the same.
    return SkinnedSelf(self).GetBlendShapeWeight(uint32_t(index));
}

void SkinnedMeshRenderer_SetBlendShapeWeight(ScriptingObjectPtr self, int32_t index, float weight)
{
    SkinnedSelf(self).SetBlendShapeWeight(uint32_t(index), weight);
}

const ScriptingBindingEntry kSkinnedMeshRendererBindings[] = {
    TAVRO_BINDING(SkinnedMeshRenderer, get_bones),
    TAVRO_BINDING(SkinnedMeshRenderer, set_bones),
    TAVRO_BINDING(SkinnedMeshRenderer, get_quality),
    TAVRO_BINDING(SkinnedMeshRenderer, set_quality),
    TAVRO_BINDING(SkinnedMeshRenderer, get_sharedMesh),
    TAVRO_BINDING(SkinnedMeshRenderer, set_sharedMesh),
    TAVRO_BINDING(SkinnedMeshRenderer, INTERNAL_get_localBounds),
    TAVRO_BINDING(SkinnedMeshRenderer, INTERNAL_set_localBounds),
    TAVRO_BINDING(SkinnedMeshRenderer, GetBlendShapeWeight),
    TAVRO_BINDING(SkinnedMeshRenderer, SetBlendShapeWeight),
};
} // namespace

ScriptingBindingTable GetSkinnedMeshRendererBindings()
{
    return {kSkinnedMeshRendererBindings,
            int(sizeof(kSkinnedMeshRendererBindings) / sizeof(kSkinnedMeshRendererBindings[0]))};
}
