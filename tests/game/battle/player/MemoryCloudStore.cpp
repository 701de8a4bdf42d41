/*
 * Keeps a cloud store in memory for tests. Its availability flag, call counters and values are
 * static, so a test can read them without holding the instance. Install resets them before handing
 * a new store to PlatformServices.
 */
#include "tests/game/battle/player/MemoryCloudStore.h"

#include "game/plugins/GameMetadata.h"

namespace GameTests
{

bool MemoryCloudStore::s_Available = true;
int MemoryCloudStore::s_Syncs = 0;
int MemoryCloudStore::s_Writes = 0;
std::map<std::string, std::string> MemoryCloudStore::s_Values;

void MemoryCloudStore::Install()
{
    // Static state outlives each store object, so without this reset the counts and values of one
    // test would carry over into the next.
    s_Available = true;
    s_Syncs = 0;
    s_Writes = 0;
    s_Values.clear();
    game::PlatformServices::set_CloudStore(pravik::New<MemoryCloudStore>());
}

namespace
{
pravik::MethodInfo kMemoryStoreMethods[] = {
    PRAVIK_CTOR(MemoryCloudStore, game::kPublicMethod),
    PRAVIK_METHOD(MemoryCloudStore, IsAvailable, game::kVirtualMethod),
    PRAVIK_METHOD(MemoryCloudStore, Synchronise, game::kVirtualMethod),
    PRAVIK_METHOD(MemoryCloudStore, SetString, game::kVirtualMethod),
    PRAVIK_METHOD(MemoryCloudStore, GetString, game::kVirtualMethod),
};
} // namespace
PRAVIK_DEFINE_CLASS(MemoryCloudStore, {.image = game::kGameImage,
                                       .nameSpace = "GameTests",
                                       .name = "MemoryCloudStore",
                                       .methods = kMemoryStoreMethods});

} // namespace GameTests
