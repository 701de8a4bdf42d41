#pragma once

#include <cstdint>

class Object;

// The slots of the manager table. Slots 0-22 hold global managers, 23-26 the
// managers of the current scene.
enum ManagerSlot : int
{
    kManagerPlayerSettings = 0,
    kManagerInputManager = 1,
    kManagerTagManager = 2,
    kManagerAudioManager = 3,
    kManagerScriptMapper = 4,
    kManagerPravikManager = 5,
    kManagerGraphicsSettings = 6,
    kManagerTimeManager = 7,
    kManagerDelayedCallManager = 8,
    kManagerPhysicsManager = 9,
    kManagerBuildSettings = 10,
    kManagerQualitySettings = 11,
    kManagerResourceManager = 12,
    kManagerNetworkManager = 13,
    kManagerMasterServerInterface = 14,
    kManagerNavMeshAreas = 15,
    kManagerPhysics2DSettings = 16,
    kManagerReserved17 = 17,
    kManagerClusterInputManager = 18,
    kManagerRuntimeInitializeOnLoadManager = 19,
    kManagerReserved20 = 20,
    kManagerReserved21 = 21,
    kManagerReserved22 = 22,
    kManagerSceneSettings = 23,
    kManagerRenderSettings = 24,
    kManagerLightmapSettings = 25,
    kManagerNavMeshSettings = 26,
    kManagerSlotCount = 27,
    kFirstLevelManagerSlot = 23,
};

// One pointer per slot (null = no manager) and the class each slot expects
// (-1 = the class is not registered in this build). Main thread only.
struct GlobalManagerTable
{
    Object* managers[kManagerSlotCount];
    int32_t classIDs[kManagerSlotCount];

    // Looks every slot's class up by name in the class registry.
    void InitializeClassIDs();
    bool HasManager(int slot) const;
};

// The expected class name of a slot ("" for the reserved slots).
const char* GetManagerSlotClassName(int slot);

GlobalManagerTable& GetGlobalManagerTable();
// Fills the expected class IDs (after the class registry is built).
void InitializeGlobalManagerTable();

namespace manager_table
{
extern GlobalManagerTable g_Table;
}
// The manager in a slot, or null (also for slots outside the table). Inline:
// every clock read and every delayed-call pass asks for its manager.
inline Object* GetManagerFromTable(int slot)
{
    return slot >= 0 && slot < kManagerSlotCount ? manager_table::g_Table.managers[slot] : nullptr;
}
Object* GetManagerPtrFromTable(int slot);
Object* GetManagerFromTableForward(int slot);
// Stores the manager (null clears the slot).
void SetManagerPtrInTable(int slot, Object* manager);

// The player is running; true from start-up and never cleared.
bool IsPlayModeActive();
