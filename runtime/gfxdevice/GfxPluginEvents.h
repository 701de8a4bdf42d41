#pragma once

#include <cstdint>

#include "runtime/foundation/callbacks/CallbackArray.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"

// Native plug-ins hear about the device in two ways: render events that the
// engine issues between BeginPluginEvent and EndPluginEvent (IssuePluginEvent),
// and device events (initialised, shutting down).

using GfxPluginRenderEventFunction = void (*)(int eventId);
// (event kind, the pointer passed to RaiseGfxDeviceEvent)
using GfxPluginDeviceEventFunction = void (*)(int eventKind, void* data);

enum GfxDeviceEventKind : int32_t
{
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1,
};

// The loaded plug-ins' own render-event and device-event functions.
CallbackArray<GfxPluginRenderEventFunction>& GetPluginRenderEventCallbacks();
CallbackArray<GfxPluginDeviceEventFunction>& GetPluginDeviceEventCallbacks();

// Records the renderer type for the initialisation event, then calls every
// device-event callback of the global callbacks record with (kind, renderer
// type) and every plug-in device-event function with (kind, data).
void RaiseGfxDeviceEvent(void* data, GfxDeviceRenderer renderer, GfxDeviceEventKind kind);
// The renderer type of the last initialisation event (4 before any).
GfxDeviceRenderer GetPluginRendererType();

// Three render-hook arrays that camera and UI code fill; empty at start.
constexpr int kGfxRenderHookArrayCount = 3;
using GfxRenderHookFunction = void (*)();
CallbackArray<GfxRenderHookFunction>& GetGfxRenderHookArray(int index);
