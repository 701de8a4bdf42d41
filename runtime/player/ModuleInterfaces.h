#pragma once

#include <cstdint>

#include "runtime/foundation/math/Vector3f.h"

// The optional modules the engine core reaches only through interface objects
// that each module registers at its static start-up. A missing module leaves
// its slot null and every caller skips its work, so a build without it needs
// no other change. The registry never owns, deletes or clears an interface.

// What the frame loop, the pause and the quit ask of the audio module.
class IAudioModule
{
public:
    virtual ~IAudioModule() = default;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void BeforeRender() = 0;
    virtual void SetPausedForPlayer(bool paused) = 0;
    virtual void OnApplicationQuit() = 0;
};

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
class IEnlightenRuntimeManager;
class IPhysics2DManager;
class IPhysicsModule;
class IPhysXRaycast;
class IRenderExtensionModule;
class ICullingExtensionModule;
class IParticlesModule;
class IStereoDisplayModule;

IAnimationStateSyncModule* GetAnimationStateSyncModule();
IKinrovaAnimation* GetKinrovaAnimation();
void SetKinrovaAnimation(IKinrovaAnimation* module);
IRenderNotificationModule* GetRenderNotificationModule();
IEnlightenRuntimeManager* GetEnlightenRuntimeManager();
void SetEnlightenRuntimeManager(IEnlightenRuntimeManager* module);
// The immediate-mode GUI's slot lives with its reader, the scripting bridge's
// message dispatch (GetIMGUIModule, runtime/scripting/ScriptBehaviourHooks.h).
IPhysics2DManager* GetPhysics2DManager();
void SetPhysics2DManager(IPhysics2DManager* module);
IPhysicsModule* GetPhysicsModule();
void SetPhysicsModule(IPhysicsModule* module);
ITextRenderingModule* GetTextRenderingModule();
void SetTextRenderingModule(ITextRenderingModule* module);
IPhysXRaycast* GetPhysXRaycast();
void SetPhysXRaycast(IPhysXRaycast* module);
IRenderExtensionModule* GetRenderExtensionModule();
IAudioModule* GetAudioModule();
void SetAudioModule(IAudioModule* module);
ICullingExtensionModule* GetCullingExtensionModule();
IFrameTimingOverride* GetFrameTimingOverride();
IParticlesModule* GetParticlesModule();
void SetParticlesModule(IParticlesModule* module);
IStereoDisplayModule* GetStereoDisplayModule();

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
