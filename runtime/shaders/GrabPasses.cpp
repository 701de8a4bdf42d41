#include "runtime/shaders/GrabPasses.h"

#include <cmath>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderPropertySheet.h"

namespace Tintforge
{
namespace
{
struct NamedGrab
{
    int32_t name;
    RenderTexture* texture;
};

RenderTexture* g_UnnamedGrab = nullptr;
dynamic_array<NamedGrab>& NamedGrabs()
{
    static dynamic_array<NamedGrab>* grabs =
        TavroNew<dynamic_array<NamedGrab>>(kMemDynamicArray, kMemDynamicArray);
    return *grabs;
}

int32_t GrabTextureProperty()
{
    static int32_t name = []
    {
        int32_t id = -1;
        FastPropertyName::Init(id, "_GrabTexture");
        return id;
    }();
    return name;
}

RectInt RoundRect(const Rectf& rect)
{
    RectInt result;
    result.x = int32_t(std::lround(rect.x));
    result.y = int32_t(std::lround(rect.y));
    result.width = int32_t(std::lround(rect.x + rect.width)) - result.x;
    result.height = int32_t(std::lround(rect.y + rect.height)) - result.y;
    return result;
}

RenderTexture* NewGrabTexture(int width, int height, bool hdr)
{
    RenderTextureTempPool* pool = GetRenderTextureTempPool();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture =
        pool->GetTemporary(width, height, 2, hdr ? kRTFormatDefaultHDR : kRTFormatDefault, 0, 0, 1);
    if (texture != nullptr)
        texture->SetName("GrabPass Temp");
    return texture;
}

void ReturnToPool(RenderTexture* texture)
{
    if (RenderTextureTempPool* pool = GetRenderTextureTempPool())
        pool->ReleaseTemporary(texture);
}
} // namespace

void ApplyGrabPass(int32_t grabTextureName, PassApplyContext& passContext)
{
    IRenderTextureCameras::CurrentCamera camera;
    if (!GetRenderTextureCameras().GetCurrentCamera(camera))
        return;
    int width = 0, height = 0;
    if (RenderTexture* active = RenderTexture::GetActive(0))
    {
        width = active->GetWidth();
        height = active->GetHeight();
    }
    else
    {
        width = int(camera.pixelRect.width + 0.5f);
        height = int(camera.pixelRect.height + 0.5f);
    }

    RenderTexture* texture = nullptr;
    bool copy = true;
    if (grabTextureName == -1)
    {
        if (g_UnnamedGrab != nullptr)
            ReturnToPool(g_UnnamedGrab);
        g_UnnamedGrab = texture = NewGrabTexture(width, height, camera.hdr);
    }
    else
    {
        NamedGrab* found = nullptr;
        for (NamedGrab& grab : NamedGrabs())
            if (grab.name == grabTextureName)
                found = &grab;
        // An entry whose earlier request got no texture asks the pool again.
        if (found != nullptr && found->texture != nullptr)
        {
            texture = found->texture;
            copy = false;
        }
        else
        {
            texture = NewGrabTexture(width, height, camera.hdr);
            if (found != nullptr)
                found->texture = texture;
            else
                NamedGrabs().push_back(NamedGrab{grabTextureName, texture});
        }
    }
    if (texture == nullptr)
        return;
    if (copy)
    {
        const RectInt rect = RoundRect(camera.renderRect);
        texture->GrabPixels(rect.x, rect.y, rect.width, rect.height);
        texture->CorrectVerticalTexelSize(false);
    }
    texture->SetFilterMode(1);
    passContext.globalProperties.SetTextureWithScaleOffset(
        grabTextureName == -1 ? GrabTextureProperty() : grabTextureName, texture, 1.0f, 1.0f, 0.0f, 0.0f);
}

void ReleaseGrabTextures()
{
    if (g_UnnamedGrab != nullptr)
        ReturnToPool(g_UnnamedGrab);
    g_UnnamedGrab = nullptr;
    for (const NamedGrab& grab : NamedGrabs())
        if (grab.texture != nullptr)
            ReturnToPool(grab.texture);
    NamedGrabs().clear();
}

void ForgetGrabTextures()
{
    g_UnnamedGrab = nullptr;
    NamedGrabs().clear();
}

RenderTexture* GetGrabTexture(int32_t grabTextureName)
{
    if (grabTextureName == -1)
        return g_UnnamedGrab;
    for (const NamedGrab& grab : NamedGrabs())
        if (grab.name == grabTextureName)
            return grab.texture;
    return nullptr;
}
} // namespace Tintforge
