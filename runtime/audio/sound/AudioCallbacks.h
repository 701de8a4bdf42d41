#pragma once

#include "runtime/foundation/callbacks/CallbackArray.h"

// The callback arrays audio runs and that other code hooks into: leaving play
// mode (run-time changes to clips are undone) and a changed output
// configuration (after a rebuild or a device switch).
struct AudioCallbacks
{
    using Function = void (*)();
    CallbackArray<Function> exitPlayMode;
    CallbackArray<Function> audioConfigurationChanged;

    // Never fails.
    static AudioCallbacks& Get();
};
