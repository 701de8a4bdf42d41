#include <set>

#include "tests/player/SceneLoadingSupport.h"

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/LoadSceneOperation.h"
#include "runtime/scene/RuntimeSceneManager.h"

namespace
{
// Every truncation and seeded bit flips of the first level, each loaded
// additively beside the intact level and unloaded again, all on this thread.
class SceneCorruption : public SceneLoadingFixture
{
protected:
    void SetUp() override
    {
        SceneLoadingFixture::SetUp();
        GetFileSystem().AcquireMemoryFileSystem();
    }

    // Loads the bytes as a scene beside the intact level, then unloads it and
    // everything it left behind. Counts the loaded scene's roots.
    void LoadAndUnload(const dynamic_array<uint8_t>& bytes, size_t size, int* roots = nullptr)
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open(m_Path.c_str(), kFileOpenWrite));
        uint64_t written = 0;
        ASSERT_TRUE(size == 0 || file.Write(size, bytes.data(), written));
        file.Close();
        RuntimeSceneManager& scenes = GetRuntimeSceneManager();
        SceneRecord* scene = scenes.AddSceneRecord("Assets/Damaged.scene", "", -1);
        LoadSceneOperation* operation =
            scenes.CreateLoadSceneOperation(*scene, m_Path.c_str(), kLoadSceneAdditive, false);
        RunOperationOnCallingThread(*operation);
        operation->Release();
        ASSERT_EQ(scene->GetState(), SceneRecord::kLoaded);
        if (roots != nullptr)
            for (SceneRootNode* node = scene->GetRoots().First(); node != nullptr; node = node->next)
                ++*roots;
        ASSERT_TRUE(scenes.UnloadScene(scene));
        DeleteObjectsMadeByTheTest(false, m_Kept);
        for (int32_t id : m_Kept)
            ASSERT_NE(FindLiveObjectByInstanceID(id), nullptr);
    }

    std::set<int32_t> m_Kept;
    // In memory: thousands of versions are written and read back.
    std::string m_Path = "mem:/damaged";
};
} // namespace

TEST_F(SceneCorruption, EveryTruncationAndSeededFlipsLoadWhatTheyCanAndSpareTheLevel)
{
    SceneRecord* intact = GetRuntimeSceneManager().LoadScene("Assets/Level0.scene", "level0",
                                                             "sharedassets0.assets", 0, kLoadSceneFirst);
    ASSERT_NE(intact, nullptr);
    for (const auto& entry : *GetInstanceIDMap())
        m_Kept.insert(entry.first);

    const dynamic_array<uint8_t> original = m_Levels.Level0Bytes();
    int roots = 0;
    LoadAndUnload(original, size_t(original.size()), &roots);
    EXPECT_EQ(roots, 2); // the intact copy loads as a scene of its own
    for (size_t size = 0; size < original.size(); ++size)
    {
        SCOPED_TRACE(size);
        LoadAndUnload(original, size);
        m_Log.Clear();
    }

    uint32_t seed = 0x5eed;
    for (int round = 0; round < 300; ++round)
    {
        SCOPED_TRACE(round);
        dynamic_array<uint8_t> flipped = original;
        for (int flip = 0; flip < 1 + round % 4; ++flip)
        {
            seed = seed * 1664525u + 1013904223u;
            uint32_t bit = seed % uint32_t(flipped.size() * 8);
            flipped[bit / 8] ^= uint8_t(1u << (bit % 8));
        }
        LoadAndUnload(flipped, size_t(flipped.size()));
        m_Log.Clear();
    }
    EXPECT_EQ(GetRuntimeSceneManager().GetActiveScene(), intact);
}
