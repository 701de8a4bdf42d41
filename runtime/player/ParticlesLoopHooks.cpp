#include "runtime/player/ParticlesLoopHooks.h"

#include "runtime/graphics/camera/CameraRendering.h"
#include "runtime/particles/ParticleSystemManager.h"
#include "runtime/player/ModuleInterfaces.h"

namespace
{
// A camera rendering on its own waits for the particles' running updates.
class CameraParticles final : public ICameraParticles
{
public:
    void SyncUpdates() override { SyncParticleUpdates(true); }
};

CameraParticles g_CameraParticles;
} // namespace

void InstallParticlesLoopHooks()
{
    SetParticlesModule(GetParticlesModuleObject());
    SetCameraParticles(&g_CameraParticles);
}
