#pragma once

#include <cstdint>

// Native plug-ins find engine interfaces by a 128-bit identifier through a
// two-entry function table handed to them.

struct PluginInterfaceGUID
{
    uint64_t high;
    uint64_t low;
};

using PluginFindInterfaceFunction = void* (*)(PluginInterfaceGUID guid);
using PluginRegisterInterfaceFunction = void (*)(PluginInterfaceGUID guid, void* interface);

struct PluginInterfaces
{
    // The interface registered under the identifier, or null.
    PluginFindInterfaceFunction findInterface;
    // Stores the first interface for an identifier; a later one is ignored.
    PluginRegisterInterfaceFunction registerInterface;
};

// The table handed to plug-ins. The registry exists from static initialization
// on (allocated under the permanent label) and goes at exit.
PluginInterfaces& GetPluginInterfaces();

// The graphics interface: the renderer type of the last device-initialisation
// event, and (un)registration of device-event callbacks, which receive the
// event kind and the renderer type.
using PluginGfxDeviceEventCallback = void (*)(int eventKind, int data);
struct PluginGraphicsInterface
{
    int (*getRenderer)();
    void (*registerDeviceEventCallback)(PluginGfxDeviceEventCallback callback);
    void (*unregisterDeviceEventCallback)(PluginGfxDeviceEventCallback callback);
};

constexpr PluginInterfaceGUID kPluginGraphicsInterfaceGUID = {0x7CBA0A9CA4DDB544ull, 0x8C5AD4926EB17B11ull};
