// Natives of the managed TavroEngine.Renderer.
#include <algorithm>

#include "runtime/bindings/rendering/RenderingBindingSupport.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/scripting/BindingReceiver.h"
#include "runtime/shaders/Material.h"

namespace
{
// Resolves the managed receiver to its engine Renderer. It returns a reference, so the natives
// below use the result without a null test of their own.
Renderer& RendererSelf(ScriptingObjectPtr self)
{
    return GetBindingReceiver<Renderer>(self);
}

void Renderer_set_enabled(ScriptingObjectPtr self, int32_t enabled)
{
    // The managed bool arrives as a 32-bit integer; whatever is not zero enables the renderer.
    RendererSelf(self).SetEnabled(enabled != 0);
}
ScriptingObjectPtr Renderer_get_material(ScriptingObjectPtr self)
{
    // Asks for the instantiated material, where get_sharedMaterial reads the ID that slot 0
    // already holds.
    return ScriptingWrapperForInstanceID(RendererSelf(self).GetInstantiatedMaterial(0, 0));
}
void Renderer_set_material(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Renderer& renderer = RendererSelf(self);
    // Slot 0 has to exist before it is written. A renderer with no slots grows to 1, while one
    // with 3 keeps all 3, so the other materials survive.
    renderer.SetMaterialCount(std::max(1, renderer.GetMaterialCount()));
    // A null material, or one whose engine object is gone, is stored as ID 0.
    renderer.SetMaterialAt(BindingInstanceID(material), 0);
}
ScriptingObjectPtr Renderer_get_sharedMaterial(ScriptingObjectPtr self)
{
    Renderer& renderer = RendererSelf(self);
    // Without slots there is no index 0 to read, so the script gets null.
    if (renderer.GetMaterialCount() == 0)
        return nullptr;
    return ScriptingWrapperForInstanceID(renderer.GetMaterial(0).instanceID);
}
void Renderer_set_materials(ScriptingObjectPtr self, ScriptingArrayPtr materials)
{
    Renderer& renderer = RendererSelf(self);
    if (materials == nullptr)
        ScriptingRaiseNullException("material array is null");
    uint32_t count = ScriptingArrayLength(materials);
    // The slot count follows the array, up or down, before the loop writes by index. An empty
    // array leaves no slots, and get_sharedMaterial then returns null. Null elements keep their
    // position and store ID 0.
    renderer.SetMaterialCount(int(count));
    for (uint32_t i = 0; i < count; ++i)
        renderer.SetMaterialAt(BindingInstanceID(ScriptingArrayGetObject(materials, i)), int(i));
}
void Renderer_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* out)
{
    Renderer& renderer = RendererSelf(self);
    renderer.GetWorldAABB(*out);
}
void Renderer_set_sortingLayerName(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Renderer& renderer = RendererSelf(self);
    renderer.SetSortingLayerName(ScriptingStringToUTF8(&name));
}
int32_t Renderer_get_sortingLayerID(ScriptingObjectPtr self)
{
    return RendererSelf(self).GetSortingLayerID();
}
int32_t Renderer_get_sortingOrder(ScriptingObjectPtr self)
{
    return RendererSelf(self).GetSortingOrder();
}
// Only the low 16 bits are kept: 40000 reads back as -25536.
void Renderer_set_sortingOrder(ScriptingObjectPtr self, int32_t order)
{
    // Masking the unsigned form drops the high bits before the narrowing: 65536 becomes 0, 65535
    // becomes -1.
    RendererSelf(self).SetSortingOrder(int16_t(uint16_t(uint32_t(order) & 0xFFFFu)));
}

// The set_sharedMaterials row is written out by hand because it points at Renderer_set_materials:
// both managed setters run the same native.
const ScriptingBindingEntry kRendererBindings[] = {
    TAVRO_BINDING(Renderer, set_enabled),
    TAVRO_BINDING(Renderer, get_material),
    TAVRO_BINDING(Renderer, set_material),
    TAVRO_BINDING(Renderer, get_sharedMaterial),
    TAVRO_BINDING(Renderer, set_materials),
    {"TavroEngine.Renderer::set_sharedMaterials", reinterpret_cast<const void*>(&Renderer_set_materials)},
    TAVRO_BINDING(Renderer, INTERNAL_get_bounds),
    TAVRO_BINDING(Renderer, set_sortingLayerName),
    TAVRO_BINDING(Renderer, get_sortingLayerID),
    TAVRO_BINDING(Renderer, get_sortingOrder),
    TAVRO_BINDING(Renderer, set_sortingOrder),
};
} // namespace

ScriptingBindingTable GetRendererBindings()
{
    return {kRendererBindings, int(sizeof(kRendererBindings) / sizeof(kRendererBindings[0]))};
}
