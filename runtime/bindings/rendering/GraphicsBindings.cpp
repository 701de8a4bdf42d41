// Natives of the managed TavroEngine.Graphics: the full-target blits.
#include "runtime/bindings/rendering/RenderingBindingSupport.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/graphics/renderloop/GraphicsBlit.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/shaders/Material.h"

namespace
{
void Graphics_Blit(ScriptingObjectPtr source, ScriptingObjectPtr destination)
{
    GraphicsBlit(OptionalBindingObject<Texture>(source), OptionalBindingObject<RenderTexture>(destination));
}

void Graphics_Internal_BlitMaterial(ScriptingObjectPtr source, ScriptingObjectPtr destination,
                                    ScriptingObjectPtr material, int32_t pass, int32_t setTarget)
{
    Material* blitMaterial = OptionalBindingObject<Material>(material);
    if (blitMaterial == nullptr)
        ScriptingRaiseArgumentException("material is null");
    const float scale[2] = {1.0f, 1.0f};
    const float offset[2] = {0.0f, 0.0f};
    GraphicsBlitWithMaterial(OptionalBindingObject<Texture>(source),
                             OptionalBindingObject<RenderTexture>(destination), blitMaterial, pass,
                             setTarget != 0, -1, scale, offset);
}

const ScriptingBindingEntry kGraphicsBindings[] = {
    TAVRO_BINDING(Graphics, Blit),
    TAVRO_BINDING(Graphics, Internal_BlitMaterial),
};
} // namespace

ScriptingBindingTable GetGraphicsBindings()
{
    return {kGraphicsBindings, int(sizeof(kGraphicsBindings) / sizeof(kGraphicsBindings[0]))};
}
