#include "runtime/graphics/camera/RenderStateSnapshot.h"

#include "runtime/foundation/object/PPtr.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/shaders/PassApplyContext.h"

namespace
{
int32_t DepthTextureName()
{
    static int32_t name = -1;
    if (name < 0)
        FastPropertyName::Init(name, "_CameraDepthTexture");
    return name;
}

int32_t DepthNormalsTextureName()
{
    static int32_t name = -1;
    if (name < 0)
        FastPropertyName::Init(name, "_CameraDepthNormalsTexture");
    return name;
}

void SaveTexture(const ShaderPropertySheet& sheet, int32_t name, RenderStateSnapshot::GlobalTexture& out)
{
    const int offset = sheet.FindTextureIndex(name);
    out.present = offset >= 0;
    out.slot = out.present ? sheet.GetTextureValue(offset)->slot : ShaderTextureSlot();
}

void RestoreTexture(ShaderPropertySheet& sheet, int32_t name, const RenderStateSnapshot::GlobalTexture& saved)
{
    // A property the render added goes back to an empty slot; the sheet
    // cannot drop a single property.
    if (saved.present || sheet.FindTextureIndex(name) >= 0)
        sheet.SetTextureSlotRecord(name, saved.slot);
}
} // namespace

void RenderStateSnapshot::Save(const PassApplyContext& context)
{
    GfxDevice& device = GetGfxDevice();
    viewport = device.GetViewport();
    const CameraRegistry* registry = GetCameraRegistryPtr();
    currentCamera = registry != nullptr ? registry->GetCurrentCameraID() : 0;
    const RenderTexture* active = RenderTexture::GetActive();
    activeRenderTexture = active != nullptr ? active->GetInstanceID() : 0;
    sRGBWrite = device.GetSRGBWrite();
    view = device.GetViewMatrix();
    world = device.GetWorldMatrix();
    projection = device.GetProjectionMatrix();
    SaveTexture(context.globalProperties, DepthTextureName(), depthTexture);
    SaveTexture(context.globalProperties, DepthNormalsTextureName(), depthNormalsTexture);
}

void RenderStateSnapshot::Restore(PassApplyContext& context) const
{
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->SetCurrentCameraID(currentCamera);
    if (Camera* camera = PPtr<Camera>(currentCamera).Get())
        camera->SetupRenderWithFreshParams(context, 0);
    RenderTexture::SetActive(PPtr<RenderTexture>(activeRenderTexture).Get());
    GfxDevice& device = GetGfxDevice();
    device.SetSRGBWrite(sRGBWrite);
    device.SetViewport(viewport);
    // The view resets the world matrix, so the world goes last.
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    RestoreTexture(context.globalProperties, DepthTextureName(), depthTexture);
    RestoreTexture(context.globalProperties, DepthNormalsTextureName(), depthNormalsTexture);
}
