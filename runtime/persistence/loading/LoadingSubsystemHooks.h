#pragma once

#include <cstdint>

// What loading needs of the procedural-material system, which lives above
// persistence. The system installs the table when it is created and clears it
// when it goes; without it loading skips its procedural steps.
struct LoadingSubsystemHooks
{
    // Whether procedural work is queued, running or waiting for integration.
    bool (*proceduralHasWork)() = nullptr;
    // Integrates finished procedural work; bit 0 of flags: the step is stopping.
    void (*proceduralUpdate)(uint32_t flags) = nullptr;
    // A load operation starts performing (on the loading thread).
    void (*loadStarted)() = nullptr;
};

// Installed before the loading thread starts an operation that may read them.
void SetLoadingSubsystemHooks(const LoadingSubsystemHooks& hooks);
const LoadingSubsystemHooks& GetLoadingSubsystemHooks();
