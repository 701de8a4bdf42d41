#pragma once

#include <cstdint>

#include "runtime/gfxdevice/GfxDeviceTypes.h"

// A stereo-rendering device (a headset's runtime) registered with the player.
// This build registers none, so the devices take their usual path; an
// installed one lets the threaded device begin a frame without waiting for the
// previous present, and takes over the textures of render surfaces marked for
// it (surface flag kSurfaceStereoTexture).
class IStereoDeviceInterface
{
public:
    virtual ~IStereoDeviceInterface() = default;
    // True when a new frame may begin before the previous one was presented.
    virtual bool BeginFrameWithoutPresentWait() = 0;
    // The device offers the texture of a marked surface; true when the stereo
    // device took it (the device then allocates no storage of its own).
    virtual bool TakeStereoTexture(TextureID texture, intptr_t nativeTexture, int width, int height) = 0;
};

// Null when none is registered.
IStereoDeviceInterface* GetStereoDeviceInterface();
void SetStereoDeviceInterface(IStereoDeviceInterface* stereo);

// The profiler that the device's profile events reach (GfxDevice's
// BeginProfileEvent, ProfileControl and EndProfileEvent pass their values
// on). None is installed in the player: the interface's own answers take
// the events and do nothing.
class IGfxProfiler
{
public:
    virtual ~IGfxProfiler() = default;
    virtual void BeginEvent(uintptr_t) {}
    virtual void Control(uintptr_t) {}
    virtual void EndEvent(uintptr_t) {}
};

// The installed profiler (the interface's own when none is); null restores
// the interface's own. The caller keeps ownership.
IGfxProfiler& GetGfxProfiler();
void SetGfxProfiler(IGfxProfiler* profiler);
