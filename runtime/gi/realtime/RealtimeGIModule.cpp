/*
 * Owns the one realtime GI manager and the allocator the kit works with, and passes the frame
 * update on to the manager. Initialising twice has no effect, and cleanup may run again after it
 * has finished. Without a manager the update hook does nothing.
 */
#include "runtime/gi/realtime/RealtimeGIModule.h"

#include "platform/gikit/GeoBase.h"
#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gi/IEnlighten.h"
#include "runtime/gi/realtime/EnlightenRuntimeManager.h"
#include "runtime/gi/realtime/GIInspectionOverlay.h"
#include "runtime/graphics/camera/CameraRendering.h"

namespace
{
Geo::AnsiAllocator* g_Allocator = nullptr;
EnlightenRuntimeManager* g_Manager = nullptr;
CameraGIInspection g_CameraOverlay;

void CleanupAtShutdown()
{
    CleanupRealtimeGI();
}
} // namespace

void InitializeRealtimeGI()
{
    if (g_Manager)
        return;
    g_Allocator = TavroNew<Geo::AnsiAllocator>(kMemGI);
    // The allocator is installed before the manager is built, so that it is in place for any kit
    // memory the manager asks for.
    Geo::SetMemoryAllocator(g_Allocator);
    g_Manager = TavroNew<EnlightenRuntimeManager>(kMemGI);
    SetEnlightenRuntimeManager(g_Manager);
    GlobalCallbacks::Get().beforeDestroyAllObjects.Register(&CleanupAtShutdown);
    SetCameraRealtimeGI(&g_CameraOverlay);
}

void CleanupRealtimeGI()
{
    GlobalCallbacks::Get().beforeDestroyAllObjects.Unregister(&CleanupAtShutdown);
    if (!g_Manager && !g_Allocator)
        return;
    // The overlay is taken out only if it is still the one installed here; a replacement set by
    // other code stays.
    if (&GetCameraRealtimeGI() == &g_CameraOverlay)
        SetCameraRealtimeGI(nullptr);
    ResetGIInspectionOverlay();
    SetEnlightenRuntimeManager(nullptr);
    // The manager goes first, while the kit's allocator is still installed to take back its
    // memory.
    TavroDelete(g_Manager, kMemGI);
    g_Manager = nullptr;
    Geo::SetMemoryAllocator(nullptr);
    TavroDelete(g_Allocator, kMemGI);
    g_Allocator = nullptr;
}

void RealtimeGIUpdateHook()
{
    if (g_Manager)
        g_Manager->Update();
}

bool IsRealtimeGIAvailable()
{
    return g_Manager != nullptr;
}

EnlightenRuntimeManager* GetRealtimeGIManager()
{
    return g_Manager;
}
