#include "runtime/player/ParticlesLoopHooks.h"

#include "runtime/graphics/camera/CameraRendering.h"
#include "runtime/particles/LegacyParticles.h"
#include "runtime/particles/ParticleSystemManager.h"
#include "runtime/player/ModuleInterfaces.h"
#include "runtime/player/PlayerLoopHooks.h"

namespace
{
void SyncParticlesForStandaloneRender()
{
    SyncParticleUpdates(true);
}
} // namespace

void InstallParticlesLoopHooks()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.particlesBeginUpdate = &BeginUpdateAll;
    hooks.particlesEndUpdate = &EndUpdateAll;
    hooks.legacyParticlesUpdate = static_cast<void (*)()>(&UpdateLegacyParticles);
    SetParticlesModule(GetParticlesModuleObject());
    CameraRenderHooks camera = GetCameraRenderHooks();
    camera.syncParticleUpdates = &SyncParticlesForStandaloneRender;
    SetCameraRenderHooks(camera);
}
