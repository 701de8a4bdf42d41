#include "runtime/player/ModuleInterfaces.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace
{
// One process-wide slot per module kind, in the registry's order.
struct ModuleSlots
{
    IAnimationStateSyncModule* animationStateSync = nullptr;
    IKinrovaAnimation* kinrovaAnimation = nullptr;
    IRenderNotificationModule* renderNotification = nullptr;
    IEnlightenRuntimeManager* enlightenRuntime = nullptr;
    IPhysics2DManager* physics2D = nullptr;
    IPhysicsModule* physics = nullptr;
    ITextRenderingModule* textRendering = nullptr;
    IPhysXRaycast* physxRaycast = nullptr;
    IRenderExtensionModule* renderExtension = nullptr;
    IAudioModule* audio = nullptr;
    ICullingExtensionModule* cullingExtension = nullptr;
    IFrameTimingOverride* frameTimingOverride = nullptr;
    IParticlesModule* particles = nullptr;
    IStereoDisplayModule* stereoDisplay = nullptr;
};
ModuleSlots g_Slots;
} // namespace

IAnimationStateSyncModule* GetAnimationStateSyncModule()
{
    return g_Slots.animationStateSync;
}
IKinrovaAnimation* GetKinrovaAnimation()
{
    return g_Slots.kinrovaAnimation;
}
void SetKinrovaAnimation(IKinrovaAnimation* module)
{
    g_Slots.kinrovaAnimation = module;
}
IRenderNotificationModule* GetRenderNotificationModule()
{
    return g_Slots.renderNotification;
}
IEnlightenRuntimeManager* GetEnlightenRuntimeManager()
{
    return g_Slots.enlightenRuntime;
}
void SetEnlightenRuntimeManager(IEnlightenRuntimeManager* module)
{
    g_Slots.enlightenRuntime = module;
}
IPhysics2DManager* GetPhysics2DManager()
{
    return g_Slots.physics2D;
}
void SetPhysics2DManager(IPhysics2DManager* module)
{
    g_Slots.physics2D = module;
}
IPhysicsModule* GetPhysicsModule()
{
    return g_Slots.physics;
}
void SetPhysicsModule(IPhysicsModule* module)
{
    g_Slots.physics = module;
}
ITextRenderingModule* GetTextRenderingModule()
{
    return g_Slots.textRendering;
}
void SetTextRenderingModule(ITextRenderingModule* module)
{
    g_Slots.textRendering = module;
}
IPhysXRaycast* GetPhysXRaycast()
{
    return g_Slots.physxRaycast;
}
void SetPhysXRaycast(IPhysXRaycast* module)
{
    g_Slots.physxRaycast = module;
}
IRenderExtensionModule* GetRenderExtensionModule()
{
    return g_Slots.renderExtension;
}
IAudioModule* GetAudioModule()
{
    return g_Slots.audio;
}
void SetAudioModule(IAudioModule* module)
{
    g_Slots.audio = module;
}
ICullingExtensionModule* GetCullingExtensionModule()
{
    return g_Slots.cullingExtension;
}
IFrameTimingOverride* GetFrameTimingOverride()
{
    return g_Slots.frameTimingOverride;
}
IParticlesModule* GetParticlesModule()
{
    return g_Slots.particles;
}
void SetParticlesModule(IParticlesModule* module)
{
    g_Slots.particles = module;
}
IStereoDisplayModule* GetStereoDisplayModule()
{
    return g_Slots.stereoDisplay;
}

bool IntersectsAnyBox(const BoxQuery& query, const CenterExtentsBox* boxes, int count)
{
    Vector3f center, extents;
    for (int axis = 0; axis < 3; ++axis)
    {
        float half = (query.maximum[axis] - query.minimum[axis]) * 0.5f;
        center[axis] = query.minimum[axis] + half;
        extents[axis] = std::fabs(half);
    }
    for (int i = 0; i < count; ++i)
    {
        bool overlaps = true;
        for (int axis = 0; axis < 3 && overlaps; ++axis)
            overlaps =
                std::fabs(center[axis] - boxes[i].center[axis]) <= extents[axis] + boxes[i].extents[axis];
        if (overlaps)
            return true;
    }
    return false;
}

MinMaxBox ComputeBoundsOfBoxes(const CornerPairRecord* records, int count)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    MinMaxBox bounds{Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(-kInfinity, -kInfinity, -kInfinity)};
    for (int i = 0; i < count; ++i)
    {
        for (const Vector3f* corner : {&records[i].a, &records[i].b})
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                bounds.minimum[axis] = std::fmin(bounds.minimum[axis], (*corner)[axis]);
                bounds.maximum[axis] = std::fmax(bounds.maximum[axis], (*corner)[axis]);
            }
        }
    }
    return bounds;
}
