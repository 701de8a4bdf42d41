/*
 * Keeps the callback arrays of plug-ins and render hooks and sends device events out. The getters
 * hand out the arrays themselves, so functions registered through GetPluginDeviceEventCallbacks
 * are the ones RaiseGfxDeviceEvent invokes.
 */
#include "runtime/gfxdevice/GfxPluginEvents.h"

#include "runtime/foundation/callbacks/GlobalCallbacks.h"

namespace
{
// Constant-initialized, so every static initializer may register.
CallbackArray<GfxPluginRenderEventFunction> g_PluginRenderEvents;
CallbackArray<GfxPluginDeviceEventFunction> g_PluginDeviceEvents;
CallbackArray<GfxRenderHookFunction> g_RenderHooks[kGfxRenderHookArrayCount];
GfxDeviceRenderer g_PluginRendererType = kGfxRendererNull;
} // namespace

CallbackArray<GfxPluginRenderEventFunction>& GetPluginRenderEventCallbacks()
{
    return g_PluginRenderEvents;
}

CallbackArray<GfxPluginDeviceEventFunction>& GetPluginDeviceEventCallbacks()
{
    return g_PluginDeviceEvents;
}

void RaiseGfxDeviceEvent(void* data, GfxDeviceRenderer renderer, GfxDeviceEventKind kind)
{
    // Stored before the callbacks run, so GetPluginRendererType already answers with the new type
    // inside them; a shutdown event leaves it unchanged.
    if (kind == kGfxDeviceEventInitialize)
        g_PluginRendererType = renderer;
    GlobalCallbacks::Get().gfxDeviceEvent.Invoke(int(kind), int(renderer));
    g_PluginDeviceEvents.Invoke(int(kind), data);
}

GfxDeviceRenderer GetPluginRendererType()
{
    return g_PluginRendererType;
}

CallbackArray<GfxRenderHookFunction>& GetGfxRenderHookArray(int index)
{
    // An index outside 0..2 gets array 0: both -1 and 3 do.
    return g_RenderHooks[index >= 0 && index < kGfxRenderHookArrayCount ? index : 0];
}
