/*
 * Draws a texture over a render target with a material, or copies the active target into a
 * texture. GraphicsBlit picks between the two and sends the drawing case on to
 * GraphicsBlitWithMaterial with the cached material. There the destination is bound first, then
 * the source, then the passes are drawn under a full-screen matrix, and last the source is
 * unbound. The cached material is the state shared between calls: it is made on demand and
 * forgotten at shutdown.
 */
#include "runtime/graphics/renderloop/GraphicsBlit.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/RenderTargetHelpers.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"

namespace
{
// Hidden and never saved, as every internal material.
constexpr int kInternalMaterialHideFlags = 61;
// An image stored padded inside a larger texture.
constexpr int kUsageModePadded = 6;

PPtr<Material> g_BlitMaterial;

// At shutdown the object system may already be gone: the material is only
// forgotten, never destroyed there.
void CleanupBlitMaterial(void*)
{
    g_BlitMaterial = PPtr<Material>();
}
const StaticInitAndCleanupRegistration g_BlitRegistration(nullptr, &CleanupBlitMaterial);

int32_t MainTexName()
{
    static int32_t name = -1;
    // A negative id means the name has not been resolved yet, so the lookup runs on the first call
    // and later calls reuse its result.
    if (name < 0)
        FastPropertyName::Init(name, "_MainTex");
    return name;
}

void BindDestination(RenderTexture* destination, bool previousMultisampled, int face)
{
    const RenderTargetFlags flags =
        previousMultisampled ? RenderTargetFlags::kSetupFlag8 : RenderTargetFlags::kNone;
    if (destination != nullptr)
    {
        RenderTexture::SetActive(destination, 0, face, flags);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    RenderSurface* color = device.GetBackBufferColorSurface();
    // The back buffer is bound by its surfaces and has no RenderTexture, hence the null entry
    // beside its color surface.
    RenderTexture* textures[1] = {nullptr};
    RenderTexture::SetActiveSurfaces(1, &color, device.GetBackBufferDepthSurface(), textures, 0, face, flags);
}

void DrawPass(GfxDevice& device, Material& material, int pass, bool flip, float uMax, float vMax)
{
    // Setting the pass yields the vertex channels the quad is drawn with, so each pass has to be
    // set right before its own draw.
    const VertexChannelsInfo* channels = material.SetPass(pass, GetPassApplyContext());
    DrawBlitQuad(device, channels, flip, uMax, vMax);
}
} // namespace

Material* GetBlitMaterial()
{
    if (Material* cached = g_BlitMaterial.Get())
        return cached;
    ScriptMapper* mapper = GetScriptMapper();
    // A missing mapper is treated like a missing shader. Neither caches anything, which is why a
    // later call can still succeed.
    Shader* shader = mapper != nullptr ? mapper->FindShader(EngineString("Hidden/BlitCopy")) : nullptr;
    if (shader == nullptr)
    {
        ErrorString("Unable to use Blit. Shader is not yet initialized!");
        return nullptr;
    }
    Material* material = Material::CreateMaterial(shader, kInternalMaterialHideFlags);
    g_BlitMaterial = material;
    return material;
}

void ClearBlitMaterial()
{
    // The cache made the material, so the cache deletes it: forgetting it
    // alone would leave it behind unreachable.
    DestroyObjectUnchecked(g_BlitMaterial.Get());
    g_BlitMaterial = PPtr<Material>();
}

void GraphicsBlit(Texture* source, RenderTexture* destination)
{
    // Only a null source with a real destination takes the copy path below. With both null, the
    // quad is still drawn, to the back buffer and with no source bound.
    if (source != nullptr || destination == nullptr)
    {
        Material* material = GetBlitMaterial();
        if (material == nullptr)
            return;
        const float scale[2] = {1.0f, 1.0f};
        const float offset[2] = {0.0f, 0.0f};
        // Pass -1 draws all of the material's passes, and the unit scale with zero offset maps the
        // whole source onto the target.
        GraphicsBlitWithMaterial(source, destination, material, -1, true, -1, scale, offset);
        return;
    }
    Rectf rect(0, 0, float(destination->GetWidth()), float(destination->GetHeight()));
    IRenderTextureCameras::CurrentCamera camera;
    if (GetRenderTextureCameras().GetCurrentCamera(camera))
        rect = camera.pixelRect;
    RectInt pixels = RectfToRectInt(rect);
    // The rectangle is adjusted in place after its conversion to whole pixels, and the grab must
    // use the adjusted values.
    AdjustViewportRectForDevice(pixels);
    destination->GrabPixels(pixels.x, pixels.y, pixels.width, pixels.height);
}

void GraphicsBlitWithMaterial(Texture* source, RenderTexture* destination, Material* material, int pass,
                              bool setTarget, int face, const float scale[2], const float offset[2])
{
    if (material == nullptr || !GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    const RenderTexture* active = RenderTexture::GetActive();
    const bool activeMultisampled = active != nullptr && active->GetAntiAliasing() > 1;
    // A multisampled active target forces the bind even when setTarget is false, and a null
    // destination then means the back buffer.
    if (activeMultisampled || setTarget)
        BindDestination(destination, activeMultisampled, face);

    const int32_t mainTex = MainTexName();
    bool boundSource = false;
    bool flip = false;
    float uMax = 1.0f, vMax = 1.0f;
    if (source != nullptr)
    {
        // A material without "_MainTex" is still drawn. The flip and the padded extent are worked
        // out either way, as they shape the quad and not the material.
        if (material->HasProperty(mainTex))
        {
            material->SetTexture(mainTex, source);
            material->SetTextureScaleAndOffset(mainTex, Vector2f(scale[0], scale[1]),
                                               Vector2f(offset[0], offset[1]));
            boundSource = true;
        }
        // The sign of the texel height carries the image's orientation: negative means the quad
        // must be flipped.
        flip = source->GetTexelSizeY() < 0.0f;
        if (source->GetUsageMode() == kUsageModePadded && source->GetGLWidth() > 0 &&
            source->GetGLHeight() > 0)
        {
            // Limits the quad to the part of the texture that holds image data: a 768 by 384 image
            // in a 1024 by 512 texture gives 0.75 and 0.75. The size checks above keep the
            // divisors from being zero.
            uMax = float(source->GetDataWidth()) / float(source->GetGLWidth());
            vMax = float(source->GetDataHeight()) / float(source->GetGLHeight());
        }
    }

    {
        GfxMatrixStateScope matrices(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        const int passCount = material->GetPassCount();
        // Only -1 stands for all passes. With three passes, 0 to 2 draw one of them, while -2 or 3
        // end in the error below.
        if (pass == -1)
        {
            for (int i = 0; i < passCount; ++i)
                DrawPass(device, *material, i, flip, uMax, vMax);
        }
        else if (pass >= 0 && pass < passCount)
        {
            DrawPass(device, *material, pass, flip, uMax, vMax);
        }
        else
        {
            ReportMessageFormat(kLogModeError, 0, __LINE__,
                                "Invalid pass number (%d) for Graphics.Blit. Material=%s, npasses=%d", pass,
                                material->GetName(), passCount);
        }
    }
    // The material outlives the blit, so the source is taken off it again; otherwise it would go
    // on referring to a texture that may be released or reused. This happens only if the source
    // was bound above.
    if (boundSource)
        material->SetTexture(mainTex, nullptr);
}
