/*
 * Builds the GI update manager in the kit's heap and supplies AtlasedSystem objects to the kit,
 * while the update itself stays with the base class.
 */
#include "runtime/gi/realtime/HLRTManager.h"

#include "runtime/gi/realtime/AtlasedSystem.h"

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    void* memory = Geo::GeoAlloc(sizeof(HLRTManager), alignof(HLRTManager) < 16 ? 16 : alignof(HLRTManager),
                                 "HLRTManager (properties)");
    return memory ? new (memory) HLRTManager(properties) : nullptr;
}

void HLRTManager::Release()
{
    // The object was built by placement new in a GeoAlloc block, so it is destroyed by hand and
    // then freed with GeoFree.
    this->~HLRTManager();
    Geo::GeoFree(this);
}

HLRTManager::~HLRTManager() = default;

void HLRTManager::Update()
{
    Enlighten::MultithreadCpuUpdateManager::Update();
}

Enlighten::BaseSystem* HLRTManager::CreateSystem()
{
    return Geo::GeoNew<AtlasedSystem>("AtlasedSystem");
}
