/*
 * Gives the renderers and cameras a service object to call at any time, even when no lighting
 * layer is installed. Calls go through one process-wide pointer that starts at a do-nothing base
 * object and can be swapped by SetRenderingServices. The base methods keep no state: they ignore
 * their arguments and return the value that stands for refusal or absence.
 */
#include "runtime/graphics/renderers/RenderingServices.h"

namespace
{
RenderingServices g_BaseServices;
// Never null: it starts at the base and SetRenderingServices maps null back to it, so
// GetRenderingServices dereferences it without a check.
RenderingServices* g_Services = &g_BaseServices;
} // namespace

RenderingServices::~RenderingServices() = default;

int32_t RenderingServices::AddRenderer(BaseRenderer&)
{
    return -1;
}
void RenderingServices::RemoveRenderer(int32_t) {}
void RenderingServices::MarkRendererBoundsDirty(int32_t) {}
void RenderingServices::RefreshRendererNode(int32_t, const AABB&, int32_t, bool) {}
void RenderingServices::SetRendererNodeLayer(int32_t, int32_t) {}
void RenderingServices::SetRendererNodeInterest(int32_t, bool) {}

void RenderingServices::AddCamera(Camera&) {}
void RenderingServices::RemoveCamera(Camera&) {}
bool RenderingServices::IsCameraRegistered(const Camera&)
{
    return false;
}
int32_t RenderingServices::GetCurrentCameraID()
{
    return 0;
}
void RenderingServices::SetCurrentCameraID(int32_t) {}

bool RenderingServices::LookUpProbeAnchor(const Transform*, const AABB&, uint64_t&, int32_t&)
{
    return false;
}
bool RenderingServices::SetRendererEmission(Renderer&, const ColorRGBAf&)
{
    return false;
}

ThreadSharedObject* RenderingServices::AcquireMaterialData(int32_t)
{
    return nullptr;
}
ThreadSharedObject* RenderingServices::AcquireDefaultMaterialData()
{
    return nullptr;
}
// Nothing to drop here, because both acquire methods above return null and count no reference.
void RenderingServices::ReleaseMaterialData(ThreadSharedObject*) {}
int32_t RenderingServices::GetMaterialTagValue(int32_t, int32_t)
{
    return -1;
}
int32_t RenderingServices::InstantiateMaterial(int32_t, Renderer&)
{
    return 0;
}
bool RenderingServices::GetMaterialFloat(int32_t, int32_t, float&)
{
    return false;
}
bool RenderingServices::GetMaterialColor(int32_t, int32_t, ColorRGBAf&)
{
    return false;
}

int32_t RenderingServices::GetShaderActivePassCount(int32_t)
{
    return -1;
}
int32_t RenderingServices::CreateMaterialForShader(int32_t, int32_t)
{
    return 0;
}
int32_t RenderingServices::GetMaterialShader(int32_t)
{
    return 0;
}
void RenderingServices::SetMaterialShader(int32_t, int32_t) {}
bool RenderingServices::WarmUpShaderVariantCollection(int32_t)
{
    return false;
}

RenderingServices& GetRenderingServices()
{
    return *g_Services;
}

// Only the pointer is stored, so the object must outlive its installation; install null or another
// object before destroying it.
void SetRenderingServices(RenderingServices* services)
{
    g_Services = services != nullptr ? services : &g_BaseServices;
}
