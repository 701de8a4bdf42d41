#pragma once

#include <cstdint>

#include "runtime/audio/AudioModuleInterface.h"
#include "runtime/foundation/math/Vector3f.h"

// The optional modules the engine core reaches only through interface objects
// that each module registers at its static start-up. A missing module leaves
// its slot null and every caller skips its work, so a build without it needs
// no other change. The registry never owns, deletes or clears an interface.

// The audio module's object (IAudioModule) and its slot live with the audio
// module, which sits below the player.

// The text module gives back its caches when every object is destroyed.
class ITextRenderingModule
{
public:
    virtual ~ITextRenderingModule() = default;
    virtual void ReleaseResources() = 0;
};

// Replaces the frame loop's own decision to advance game time.
class IFrameTimingOverride
{
public:
    virtual ~IFrameTimingOverride() = default;
    // (render, frame observer): true runs the time update.
    virtual bool ShouldUpdateTime(bool render, void* frameObserver) = 0;
    // Asked when the first query said no; non-zero runs the time update.
    virtual int ShouldUpdateTimeFallback() = 0;
};

// Decides whether audio stays paused when the player resumes.
class IRenderNotificationModule
{
public:
    virtual ~IRenderNotificationModule() = default;
    virtual bool KeepAudioPausedOnResume() = 0;
};

// Interfaces whose users live in modules of their own; the core only passes them on.
class IAnimationStateSyncModule;
class IKinrovaAnimation;
class IRenderExtensionModule;
class ICullingExtensionModule;
class IParticlesModule;
class IStereoDisplayModule;

// The slots, one row each: the interface and the name its accessors carry
// (GetAudioModule / SetAudioModule, ...). Some slots live with their readers
// below the player: the immediate-mode GUI's with the scripting bridge's
// message dispatch (GetIMGUIModule, runtime/scripting/ScriptBehaviourHooks.h),
// the physics module's with the collision meshes (GetPhysicsModule,
// runtime/scene/collision/IPhysics.h), and the 3-D scene queries' and the 2-D
// physics manager's beside it (GetPhysXRaycast in IPhysXRaycast.h,
// GetPhysics2DManager in IPhysics2DManager.h), and the realtime GI manager's
// with the lightmap settings that call it (GetEnlightenRuntimeManager,
// runtime/gi/IEnlighten.h).
#define TAVRO_OPTIONAL_MODULE_SLOTS(SLOT)                                                                    \
    SLOT(IAnimationStateSyncModule, AnimationStateSyncModule)                                                \
    SLOT(IKinrovaAnimation, KinrovaAnimation)                                                                \
    SLOT(IRenderNotificationModule, RenderNotificationModule)                                                \
    SLOT(ITextRenderingModule, TextRenderingModule)                                                          \
    SLOT(IRenderExtensionModule, RenderExtensionModule)                                                      \
    SLOT(ICullingExtensionModule, CullingExtensionModule)                                                    \
    SLOT(IFrameTimingOverride, FrameTimingOverride)                                                          \
    SLOT(IParticlesModule, ParticlesModule)                                                                  \
    SLOT(IStereoDisplayModule, StereoDisplayModule)

#define TAVRO_DECLARE_MODULE_SLOT(Interface, Name)                                                           \
    Interface* Get##Name();                                                                                  \
    void Set##Name(Interface* module);
TAVRO_OPTIONAL_MODULE_SLOTS(TAVRO_DECLARE_MODULE_SLOT)
#undef TAVRO_DECLARE_MODULE_SLOT

// The query of the physics scene: a minimum and a maximum corner after one
// leading word (24 + 4 bytes).
struct BoxQuery
{
    int32_t tag;
    Vector3f minimum;
    Vector3f maximum;
};

// A centre-and-extents box (24 bytes).
struct CenterExtentsBox
{
    Vector3f center;
    Vector3f extents;
};

// True as soon as one box overlaps the query on all three axes (touching
// counts); false for count 0.
bool IntersectsAnyBox(const BoxQuery& query, const CenterExtentsBox* boxes, int count);

// A record of two corner points after a leading word.
struct CornerPairRecord
{
    int32_t tag;
    Vector3f a;
    Vector3f b;
};

struct MinMaxBox
{
    Vector3f minimum;
    Vector3f maximum;
};

// Encloses both corners of every record; an empty list gives minimum +inf and
// maximum -inf on every axis.
MinMaxBox ComputeBoundsOfBoxes(const CornerPairRecord* records, int count);
