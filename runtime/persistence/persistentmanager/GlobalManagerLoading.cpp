/*
 * Fills the global manager table from the managers file in two passes, then brings in the preload
 * file. For each slot the persistent manager turns path and local identifier into an instance ID,
 * and the object found under that ID goes into the table. The first pass ends at the first manager
 * that is missing or of the wrong class; the second follows the slot mask and goes on to the
 * preload assets.
 */
#include "runtime/persistence/persistentmanager/GlobalManagerLoading.h"

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/persistentmanager/PreloadData.h"

namespace
{
// The managers graphics initialization needs, in loading order.
const int kManagersWithoutGraphics[] = {
    kManagerPlayerSettings,   kManagerInputManager,    kManagerBuildSettings,
    kManagerGraphicsSettings, kManagerQualitySettings, kManagerRuntimeInitializeOnLoadManager,
};

// Mask bits above 22 have no effect.
constexpr int kLastGlobalManagerSlot = 22;

// Slots count from 0 and local identifiers from 1, so slot 22 is object 23 of the file.
Object* LoadManagerOfSlot(const char* managersPath, int slot)
{
    int32_t instanceID = GetPersistentManager().InstanceIDForPathAndLocalID(managersPath, slot + 1);
    return InstanceIDToObject(instanceID);
}
} // namespace

std::string LoadGlobalManagersWithoutGraphics(const char* managersPath)
{
    GlobalManagerTable& table = GetGlobalManagerTable();
    for (int slot : kManagersWithoutGraphics)
    {
        Object* manager = LoadManagerOfSlot(managersPath, slot);
        // Stored before the test, so after an error the slot holds whatever was found, null
        // included.
        SetManagerPtrInTable(slot, manager);
        int32_t expected = table.classIDs[slot];
        if (manager == nullptr || !IsDerivedFrom(manager->GetClassID(), expected))
            return PrintfToString(
                       "Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or "
                       "built with mismatching\r\neditor and platform support versions.",
                       GetManagerSlotClassName(slot), slot)
                .c_str();
    }
    return std::string();
}

std::string LoadGlobalManagersWithGraphics(const char* managersPath, const char* preloadPath,
                                           int32_t slotMask)
{
    GlobalManagerTable& table = GetGlobalManagerTable();
    for (int slot = 0; slot <= kLastGlobalManagerSlot; ++slot)
    {
        // Passes over slots whose bit is clear and slots the table has no class for (-1). A mask
        // of 5 leaves slots 0 and 2.
        if ((uint32_t(slotMask) & (1u << slot)) == 0 || table.classIDs[slot] == -1)
            continue;
        SetManagerPtrInTable(slot, LoadManagerOfSlot(managersPath, slot));
    }

    PersistentManager& manager = GetPersistentManager();
    // The PreloadData has to be object 1 of its file; an object of another class there ends in the
    // same error as none.
    Object* object = InstanceIDToObject(manager.InstanceIDForPathAndLocalID(preloadPath, 1));
    PreloadData* preload = dynamic_object_cast<PreloadData>(object);
    if (preload == nullptr)
        return "PreloadData is missing. It should always be there.";

    dynamic_array<int32_t> assets(kMemTempAlloc);
    preload->GetAssets(assets);
    // Left at its defaults: no float to write progress to and no callbacks.
    LoadProgress progress;
    manager.LoadObjectsThreaded(assets.data(), int(assets.size()), progress);
    if (manager.LoadFileCompletely(preloadPath) != 0)
        return "PlayerInitEngineGraphics: Loading game manager assets failed";

    manager.ReserveLowInstanceIDs();
    return std::string();
}
