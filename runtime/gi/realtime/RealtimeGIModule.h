#pragma once

class EnlightenRuntimeManager;

// The realtime GI module: owns the one realtime GI manager and the kit's
// allocator from engine start-up to shutdown. The player installs
// RealtimeGIUpdateHook as its frame loop's realtime-GI step.
void InitializeRealtimeGI();
void CleanupRealtimeGI();
void RealtimeGIUpdateHook();
bool IsRealtimeGIAvailable();
EnlightenRuntimeManager* GetRealtimeGIManager();
