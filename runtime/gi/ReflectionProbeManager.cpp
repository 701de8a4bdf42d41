/*
 * Holds the single manager behind one pointer: creating it again keeps the existing instance,
 * destroying it resets the pointer to null, and SetDefaultReflection here stores the values that a
 * derived manager can act on.
 */
#include "runtime/gi/ReflectionProbeManager.h"

#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
ReflectionProbeManager* g_Manager = nullptr;
} // namespace

ReflectionProbeManager::~ReflectionProbeManager() = default;

void ReflectionProbeManager::SetDefaultReflection(int32_t cubemapID, float intensity)
{
    m_DefaultReflectionID = cubemapID;
    m_DefaultReflectionIntensity = intensity;
}

void CreateReflectionProbeManager()
{
    if (g_Manager == nullptr)
        g_Manager = TavroNew<ReflectionProbeManager>(kMemRenderer);
}

void DestroyReflectionProbeManager()
{
    TavroDelete(g_Manager, kMemRenderer);
    g_Manager = nullptr;
}

ReflectionProbeManager* GetReflectionProbeManager()
{
    return g_Manager;
}
