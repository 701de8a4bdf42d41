#pragma once

#include <cstdint>

#include "platform/gikit/EnlightenUpdateManager.h"

// The engine's GI update manager: the kit's CPU update manager whose system
// factory makes the engine's systems.
class HLRTManager : public Enlighten::MultithreadCpuUpdateManager
{
public:
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties);

    void Release() override;
    ~HLRTManager() override;
    void Update() override;
    Enlighten::BaseSystem* CreateSystem() override;

private:
    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties)
        : Enlighten::MultithreadCpuUpdateManager(properties, 0)
    {
    }
};
