#pragma once

#include <cstdint>

// Native code linked into the application takes part in three engine events
// through a record of callbacks: the graphics device being created or shut
// down, render events scripts issue on the render path, and the listing of
// its audio effect definitions. Nothing in the player registers a plug-in
// itself, so the list stays empty unless the application adds one; device
// events reach the engine's own listeners either way.

// The layout of an effect definition belongs to the audio module; here it is
// only passed through.
struct NativeAudioEffectDefinition;

// One registered plug-in; a null callback means the plug-in does not provide it.
struct NativePluginRecord
{
    void* reserved0 = nullptr;
    // (context, device type, event type: 0 initialised, 1 shutting down)
    void (*deviceEventCallback)(void* context, int32_t deviceType, int32_t eventType) = nullptr;
    void (*renderEventCallback)(int eventID) = nullptr;
    // Hands out the plug-in's definitions (an array of pointers) and answers their count.
    int32_t (*getAudioEffectDefinitions)(NativeAudioEffectDefinition*** definitions) = nullptr;
    void* reserved1 = nullptr;
    void* reserved2 = nullptr;
};

// Appends a plug-in; its render-event callback joins the ones the device
// calls between its before- and after-plug-in-event operations.
void RegisterNativePlugin(const NativePluginRecord& record);
// Forgets every plug-in (process exit and tests).
void UnregisterAllNativePlugins();
int32_t GetNativePluginCount();

// Records the device type for event 0, runs the global device-event
// listeners with the event type, then each plug-in's device callback in list
// order. The device raises its own events through the same path.
void SendDeviceEventToPlugins(void* context, int32_t deviceType, int32_t eventType);
// The renderer type the device announced at its initialisation.
int32_t GetCurrentDeviceType();

// Only once a graphics device exists: each plug-in's render callback with the
// identifier, between the real device's before- and after-plug-in-event
// operations.
void IssuePluginRenderEvent(int eventID);

// The plug-in's definitions and their count; 0 for an index outside the list
// or a plug-in without the callback. The audio mixer enumerates with it.
int32_t GetPluginAudioEffectDefinitions(int32_t pluginIndex, NativeAudioEffectDefinition*** definitions);
