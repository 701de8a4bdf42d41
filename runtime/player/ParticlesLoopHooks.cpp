#include "runtime/player/ParticlesLoopHooks.h"

#include "runtime/graphics/camera/CameraRendering.h"
#include "runtime/particles/ParticleSystemManager.h"
#include "runtime/player/ModuleInterfaces.h"

namespace
{
void SyncParticlesForStandaloneRender()
{
    SyncParticleUpdates(true);
}
} // namespace

void InstallParticlesLoopHooks()
{
    SetParticlesModule(GetParticlesModuleObject());
    CameraRenderHooks camera = GetCameraRenderHooks();
    camera.syncParticleUpdates = &SyncParticlesForStandaloneRender;
    SetCameraRenderHooks(camera);
}
