/*
 * Takes managers out of the global table on release and names them after their class.
 */
#include "runtime/foundation/object/GameManager.h"

#include "runtime/foundation/object/ManagerTable.h"

GameManager::~GameManager() = default;

void GameManager::ReleaseOnMainThread()
{
    GlobalManagerTable& table = GetGlobalManagerTable();
    // The scan does not stop at a match, so a manager stored in several slots leaves none behind.
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        if (table.managers[slot] == this)
            table.managers[slot] = nullptr;
}

GlobalGameManager::~GlobalGameManager() = default;

const char* GlobalGameManager::GetName() const
{
    return GetClassName();
}

LevelGameManager::~LevelGameManager() = default;

const char* LevelGameManager::GetName() const
{
    return GetClassName();
}
