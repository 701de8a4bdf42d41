/*
 * Keeps the registered plug-in records and connects them to the graphics device's event lists. One
 * forwarder serves the device callbacks of all records in registration order, while each render
 * callback is registered on its own. Registration and removal must stay symmetric, since both use
 * the emptiness of the list to decide about the forwarder.
 */
#include "runtime/player/NativePlugins.h"

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GfxPluginEvents.h"

namespace
{
// Created empty at static start-up; its storage goes at static clean-up.
dynamic_array<NativePluginRecord> g_NativePlugins(kMemManager);

// The device's plug-in event list carries (event, context); the device type
// the plug-ins also receive is the one the initialisation announced.
void ForwardDeviceEvent(int eventType, void* context)
{
    int32_t deviceType = int32_t(GetPluginRendererType());
    for (const NativePluginRecord& plugin : g_NativePlugins)
        if (plugin.deviceEventCallback != nullptr)
            plugin.deviceEventCallback(context, deviceType, eventType);
}
} // namespace

void RegisterNativePlugin(const NativePluginRecord& record)
{
    // Tested before the push, so only the first record registers the forwarder.
    if (g_NativePlugins.empty())
        GetPluginDeviceEventCallbacks().Register(&ForwardDeviceEvent);
    g_NativePlugins.push_back(record);
    if (record.renderEventCallback != nullptr)
        GetPluginRenderEventCallbacks().Register(record.renderEventCallback);
}

void UnregisterAllNativePlugins()
{
    // The callbacks to unregister are read from the records, so this must run before the list is
    // cleared.
    for (const NativePluginRecord& plugin : g_NativePlugins)
        if (plugin.renderEventCallback != nullptr)
            GetPluginRenderEventCallbacks().Unregister(plugin.renderEventCallback);
    if (!g_NativePlugins.empty())
        GetPluginDeviceEventCallbacks().Unregister(&ForwardDeviceEvent);
    g_NativePlugins.clear_dealloc();
}

int32_t GetNativePluginCount()
{
    return int32_t(g_NativePlugins.size());
}

void SendDeviceEventToPlugins(void* context, int32_t deviceType, int32_t eventType)
{
    // Plug-ins are reached through ForwardDeviceEvent, which passes them the type from
    // GetPluginRendererType and not this argument directly.
    RaiseGfxDeviceEvent(context, GfxDeviceRenderer(deviceType), GfxDeviceEventKind(eventType));
}

int32_t GetCurrentDeviceType()
{
    return int32_t(GetPluginRendererType());
}

void IssuePluginRenderEvent(int eventID)
{
    if (!GfxDeviceExists())
        return;
    if (GfxDevice* device = GetRealGfxDevice())
        device->IssuePluginEvent(eventID);
}

int32_t GetPluginAudioEffectDefinitions(int32_t pluginIndex, NativeAudioEffectDefinition*** definitions)
{
    // With two plug-ins, indices 0 and 1 pass; -1 and 2 return 0 and leave definitions untouched.
    if (pluginIndex < 0 || pluginIndex >= GetNativePluginCount())
        return 0;
    const NativePluginRecord& plugin = g_NativePlugins[size_t(pluginIndex)];
    return plugin.getAudioEffectDefinitions != nullptr ? plugin.getAudioEffectDefinitions(definitions) : 0;
}
