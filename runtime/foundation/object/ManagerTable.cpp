/*
 * Holds the table of manager pointers and the class ID that each slot expects. Start-up resolves
 * the slots' class names through the class registry, and from then on managers are stored and
 * fetched by slot number. Range checks make a lookup outside the table give null and a store there
 * do nothing.
 */
#include "runtime/foundation/object/ManagerTable.h"

#include "runtime/foundation/object/ObjectRegistry.h"

namespace
{
// Expected class of each slot, by name.
const char* const kManagerSlotClassNames[kManagerSlotCount] = {
    "PlayerSettings",                 // 0
    "InputManager",                   // 1
    "TagManager",                     // 2
    "AudioManager",                   // 3
    "ScriptMapper",                   // 4
    "PravikManager",                  // 5
    "GraphicsSettings",               // 6
    "TimeManager",                    // 7
    "DelayedCallManager",             // 8
    "PhysicsManager",                 // 9
    "BuildSettings",                  // 10
    "QualitySettings",                // 11
    "ResourceManager",                // 12
    "NetworkManager",                 // 13
    "MasterServerInterface",          // 14
    "NavMeshAreas",                   // 15 (not registered)
    "Physics2DSettings",              // 16
    "",                               // 17 reserved for an online-service manager
    "ClusterInputManager",            // 18 (not registered)
    "RuntimeInitializeOnLoadManager", // 19
    "",                               // 20 reserved for an online-service manager
    "",                               // 21 reserved for an online-service manager
    "",                               // 22 reserved for an online-service manager
    "SceneSettings",                  // 23 (not registered)
    "RenderSettings",                 // 24
    "LightmapSettings",               // 25
    "NavMeshSettings",                // 26 (not registered)
};

// Order in which the slots are looked up.
const int kInitializationOrder[kManagerSlotCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                     14, 15, 16, 17, 18, 23, 24, 25, 26, 19, 20, 21, 22};

// Guards the indexing by slots that callers pass in: 0 to 26 are valid, and 27 is the count
// itself.
bool IsSlot(int slot)
{
    return slot >= 0 && slot < kManagerSlotCount;
}
} // namespace

namespace manager_table
{
// Constant-initialised, so static constructors already find every slot empty. The class IDs read
// 0, not -1, until InitializeClassIDs has run.
GlobalManagerTable g_Table = {};
}
using manager_table::g_Table;

void GlobalManagerTable::InitializeClassIDs()
{
    // Starting from -1 everywhere means that a slot left out of the order list below would still
    // read as not registered.
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        classIDs[slot] = -1;
    const ObjectRegistry& registry = GetObjectRegistry();
    // The scene slots 23 to 26 come between 18 and 19 in this order.
    for (int slot : kInitializationOrder)
    {
        const char* name = kManagerSlotClassNames[slot];
        // An empty name marks a reserved slot, such as 17, which gets -1 without a registry
        // search.
        classIDs[slot] = name[0] != 0 ? registry.ClassIDOfName(name) : -1;
    }
}

bool GlobalManagerTable::HasManager(int slot) const
{
    return IsSlot(slot) && managers[slot] != nullptr;
}

const char* GetManagerSlotClassName(int slot)
{
    return IsSlot(slot) ? kManagerSlotClassNames[slot] : "";
}

GlobalManagerTable& GetGlobalManagerTable()
{
    return g_Table;
}

void InitializeGlobalManagerTable()
{
    g_Table.InitializeClassIDs();
}

Object* GetManagerPtrFromTable(int slot)
{
    return GetManagerFromTable(slot);
}

Object* GetManagerFromTableForward(int slot)
{
    return GetManagerPtrFromTable(slot);
}

void SetManagerPtrInTable(int slot, Object* manager)
{
    // The old pointer is just overwritten; the table does not delete the manager it held.
    if (IsSlot(slot))
        g_Table.managers[slot] = manager;
}

bool IsPlayModeActive()
{
    return true;
}
