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
    // The live systems of a kind (0 birth, 1 collision, 2 death) in slot order.
    int GetSubEmitters(int kind, ParticleSystem* out[2]) const
    {
        int n = 0;
        if (kind < 0 || kind > 2)
            return 0;
        for (int slot = kind * 2; slot < kind * 2 + 2; ++slot)
            if (ParticleSystem* system = subEmitters[slot].Get())
                out[n++] = system;
        return n;
    }
    int CountSubEmitters(int kind) const
    {
        ParticleSystem* out[2];
        return GetSubEmitters(kind, out);
    }
    int GetAllSubEmitters(ParticleSystem* out[kSlots]) const
    {
        int n = 0;
        for (int slot = 0; slot < kSlots; ++slot)
            out[slot] = nullptr;
        for (int slot = 0; slot < kSlots; ++slot)
            if (ParticleSystem* system = subEmitters[slot].Get())
                out[n++] = system;
        return n;
    }

    PPtr<ParticleSystem> subEmitters[kSlots];
};
