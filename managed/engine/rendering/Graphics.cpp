/*
 * Forwards texture copies to the engine along two routes: a plain copy goes directly to its
 * binding, and a copy through a material goes by way of Internal_BlitMaterial. No argument is
 * checked or changed here, so null textures and a pass of -1 arrive at the engine as given.
 */
#include "managed/engine/rendering/Graphics.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/RenderTexture.h"

namespace TavroEngine
{

namespace
{
Binding<void(Texture*, RenderTexture*)>
    s_Blit("TavroEngine.Graphics::Blit(TavroEngine.Texture,TavroEngine.RenderTexture)");
Binding<void(Texture*, RenderTexture*, Material*, int32_t, bool)> s_BlitMaterial(
    "TavroEngine.Graphics::Internal_BlitMaterial(TavroEngine.Texture,TavroEngine.RenderTexture,"
    "TavroEngine.Material,System.Int32,System.Boolean)");

// Both overloads are registered under the same name, and the casts select which one each entry
// points to; a bare &Graphics::Blit would be ambiguous.
pravik::MethodInfo kGraphicsMethods[] = {
    PRAVIK_METHOD_AS("Blit", static_cast<void (*)(Texture*, RenderTexture*)>(&Graphics::Blit), kStaticMethod),
    PRAVIK_METHOD_AS("Blit",
                     static_cast<void (*)(Texture*, RenderTexture*, Material*, int32_t)>(&Graphics::Blit),
                     kStaticMethod),
    PRAVIK_METHOD(Graphics, Internal_BlitMaterial, kPrivateStatic),
};
} // namespace

PRAVIK_DEFINE_CLASS(Graphics, {.image = kEngineImage,
                               .nameSpace = "TavroEngine",
                               .name = "Graphics",
                               .flags = pravik::kTypePublic | pravik::kTypeSealed,
                               .methods = kGraphicsMethods});

void Graphics::Blit(Texture* source, RenderTexture* dest)
{
    s_Blit(source, dest);
}

// Fixes setRT to true; only a direct call to the internal method can pass false.
void Graphics::Blit(Texture* source, RenderTexture* dest, Material* mat, int32_t pass)
{
    Internal_BlitMaterial(source, dest, mat, pass, true);
}

void Graphics::Internal_BlitMaterial(Texture* source, RenderTexture* dest, Material* mat, int32_t pass,
                                     bool setRT)
{
    s_BlitMaterial(source, dest, mat, pass, setRT);
}

} // namespace TavroEngine
