/*
 * Answers the Metal calls without using Metal: creation returns null, the layer setters do
 * nothing, and the surface backend is one shared default-constructed object.
 */
#include "Classes/Tavro/MetalHelper.h"

#include "Classes/Tavro/DisplaySurface.h"

MetalDevice* LoadMetalAndCreateDevice()
{
    return nullptr;
}

void ReleaseMetalDevice(MetalDevice*) {}

// Setting the multisampling flag is its whole effect.
void InitMetalSurfaceSupport()
{
    g_MsaaSupported = true;
}

void* CreateMetalLayerForView()
{
    return nullptr;
}

void DestroyMetalLayerForView(void*) {}

void SetMetalLayerFramebufferOnly(void*, bool) {}

void SetMetalLayerDrawableSize(void*, uint32_t, uint32_t) {}

const DisplaySurfaceBackend& GetMetalDisplaySurfaceBackend()
{
    static const DisplaySurfaceBackend backend;
    return backend;
}
