#pragma once

#include "runtime/particles/ParticleModules.h"
#include "runtime/particles/ParticleSystem.h"

// Names the systems that emit at this system's particles: two while a
// particle lives, two when it collides, two when it dies.
class SubModule : public ParticleSystemModule
{
public:
    static constexpr int kSlots = 6;
    SubModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "SubModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[] = {"subEmitterBirth",     "subEmitterBirth1",
                                             "subEmitterCollision", "subEmitterCollision1",
                                             "subEmitterDeath",     "subEmitterDeath1"};
        TransferEnabled(transfer);
        for (int i = 0; i < kSlots; ++i)
            transfer.Transfer(subEmitters[i], kNames[i]);
    }
    PPtr<ParticleSystem> subEmitters[kSlots];
};
