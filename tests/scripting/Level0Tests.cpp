/*
 * Writes a small level to disk, loads it through the persistent manager and runs frames on what
 * comes back. The fixture first builds the level's bytes from live objects, then destroys these so
 * that a test sees just what the file restores. A test then goes through WriteFile, LoadLevel and
 * the driver's frames, in that order. The loaded instance IDs are kept in m_IDs, through which
 * LevelObject finds an object by its identifier in the file. One test loads the intact level and
 * checks its events, the other loads damaged copies.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScript.h"
#include "tests/scripting/BehaviourTestSupport.h"
#include "tests/support/LevelReferences.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace Level0Tests
{
namespace
{
using Events = std::vector<std::string>;

// Scripts come first, as the data builder stores them: a file's objects are
// read in this order, and a behaviour binds to its script as it is read.
constexpr int64_t kHeroScript = 1;
constexpr int64_t kGhostScript = 2; // names a class no assembly has
// The identifiers run from 1 to 8 without a gap, because LevelObject turns them into positions in
// the list of loaded IDs.
constexpr int64_t kHeroObject = 3;
constexpr int64_t kHeroTransform = 4;
constexpr int64_t kHeroBehaviour = 5;
constexpr int64_t kGhostObject = 6;
constexpr int64_t kGhostTransform = 7;
constexpr int64_t kGhostBehaviour = 8;

// The sample level: one game object "hero" with a Transform and the Hero
// script, and a behaviour whose script names a class no assembly has.
std::vector<uint8_t> WriteLevel0(ScriptingClassPtr heroClass)
{
    GameObject* hero = CreateGameObject("hero", "Transform", nullptr);
    GameObject* ghost = CreateGameObject("ghost", "Transform", nullptr);
    PravikScript* heroScript = CreatePravikScriptForClass(heroClass);
    PravikScript* ghostScript = CreatePravikScriptForClass(nullptr);
    // The script is made without a class and then given names by hand: the assembly is one the
    // tests use, but it has no class of that name, so the lookup fails at the class.
    ghostScript->SetNames("Vanished", "", "Assembly - Game.dll");
    ghostScript->SetName("Vanished");
    heroScript->SetName("Hero");
    auto* behaviour = static_cast<PravikBehaviour*>(
        CreateObjectOfClass(PravikBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->Reset();
    behaviour->SetScript(heroScript->GetInstanceID(), nullptr);
    hero->AttachComponentNoNotify(behaviour);
    auto* ghostBehaviour = static_cast<PravikBehaviour*>(
        CreateObjectOfClass(PravikBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ghostBehaviour->Reset();
    ghostBehaviour->SetScript(ghostScript->GetInstanceID(), nullptr);
    ghost->AttachComponentNoNotify(ghostBehaviour);

    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    {
        // Each object gets its identifier before the first value is written, so that a reference
        // to an object added further down can be stored too. An identifier given here must equal
        // the one passed to AddValue for the same object, or references would lead to the wrong
        // entry.
        LevelReferences references;
        references.Name(*hero, kHeroObject);
        references.Name(*hero->FindTransform(), kHeroTransform);
        references.Name(*behaviour, kHeroBehaviour);
        references.Name(*heroScript, kHeroScript);
        references.Name(*ghostBehaviour, kGhostBehaviour);
        references.Name(*ghostScript, kGhostScript);
        references.Name(*ghost, kGhostObject);
        references.Name(*ghost->FindTransform(), kGhostTransform);
        writer.AddValue(kHeroObject, GameObject::kClassID, "GameObject", *hero);
        writer.AddValue(kHeroTransform, Transform::kClassID, "Transform", *hero->FindTransform());
        // The order of these two calls matters: the last argument of a behaviour's AddValue is a
        // position in this list, 0 for the hero's script and 1 for the ghost's.
        writer.AddScriptType(LocalSerializedObjectIdentifier{0, kHeroScript});
        writer.AddScriptType(LocalSerializedObjectIdentifier{0, kGhostScript});
        writer.AddValue(kHeroBehaviour, PravikBehaviour::kClassID, "PravikBehaviour", *behaviour, 0);
        writer.AddValue(kHeroScript, PravikScript::kClassID, "PravikScript", *heroScript);
        writer.AddValue(kGhostObject, GameObject::kClassID, "GameObject", *ghost);
        writer.AddValue(kGhostTransform, Transform::kClassID, "Transform", *ghost->FindTransform());
        writer.AddValue(kGhostBehaviour, PravikBehaviour::kClassID, "PravikBehaviour", *ghostBehaviour, 1);
        writer.AddValue(kGhostScript, PravikScript::kClassID, "PravikScript", *ghostScript);
    }
    dynamic_array<uint8_t> bytes(kMemSerialization);
    // EXPECT rather than ASSERT, since a failing ASSERT returns without a value and can't be used
    // in a function that returns one.
    EXPECT_TRUE(writer.Write(bytes));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

class Level0 : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        // The bytes must be taken before the teardown below, while the objects they describe are
        // still alive.
        std::vector<uint8_t> level = WriteLevel0(Class<game::Hero>());
        // The objects the level was written from go; the level brings them back.
        TearDownLiveObjects();
        // Drops the events and reports caused by building the objects and tearing them down, so a
        // test starts with those of its own load.
        ManagedEvents().clear();
        m_Log.Clear();
        m_Level = level;
        MapPath("level0");
    }
    // Replaces the live world with a new one. The calls name BehaviourTest on purpose: a plain
    // SetUp() would reach the override above, which calls this method again without end. The
    // driver is deleted first and its pointer set to null, so no later delete meets the old
    // address; the tests then run frames on the driver that the base SetUp leaves in m_Driver.
    void TearDownLiveObjects()
    {
        delete m_Driver;
        m_Driver = nullptr;
        BehaviourTest::TearDown();
        BehaviourTest::SetUp();
    }
    bool WriteFile(const std::vector<uint8_t>& bytes)
    {
        FILE* file = std::fopen(PathOf("level0").c_str(), "wb");
        if (file == nullptr)
            return false;
        // Opening with "wb" has already cut the file to zero length, so empty input needs no
        // write, and fwrite is spared a data() pointer that may be null. The damaged level cut to
        // 0 bytes takes this path.
        bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // Closing comes first in the condition, so the file is closed even after a short write.
        // Its result counts as well, since buffered bytes may fail to reach the disk only then.
        return std::fclose(file) == 0 && written;
    }
    // The level as a scene load reads it: every object, scene objects made
    // non-persistent, then integrated on the main thread.
    void LoadLevel()
    {
        LoadProgress progress;
        dynamic_array<int32_t> ids(kMemTempAlloc);
        GetPersistentManager().LoadFileCompletelyThreaded("level0", nullptr, &ids, -1,
                                                          kLoadFilePreallocateAndNonPersistent, progress);
        // Has to follow the load and precede any look at the objects: the tests expect Awake and
        // OnEnable to have run when LoadLevel returns, before the first frame.
        GetPersistentManager().IntegrateAllThreadedObjects();
        // Replaces the IDs of an earlier load, so LevelObject answers for the latest one only.
        m_IDs.assign(ids.begin(), ids.end());
    }
    // The object of the level stored under the local identifier (locals run from 1).
    Object* LevelObject(int64_t local)
    {
        // Relies on the IDs being listed in identifier order: kHeroBehaviour is 5 and is found at
        // index 4. The unsigned cast makes one test cover both ends, since local 0 gives -1, which
        // becomes a huge number and fails the size check. An identifier past the end gives null
        // too.
        return uint64_t(local - 1) < m_IDs.size() ? FindLiveObjectByInstanceID(m_IDs[uint64_t(local - 1)])
                                                  : nullptr;
    }

    std::vector<uint8_t> m_Level;
    std::vector<int32_t> m_IDs;
};

TEST_F(Level0, TheLoadedLevelAwakensItsScriptsAndRunsThemFrameByFrame)
{
    ASSERT_TRUE(WriteFile(m_Level));
    LoadLevel();
    EXPECT_EQ(Timeline("hero"), (Events{"Awake", "OnEnable"}));

    auto* behaviour = dynamic_object_cast<PravikBehaviour>(LevelObject(kHeroBehaviour));
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->GetScriptClass(), Class<game::Hero>());
    EXPECT_EQ(behaviour->GetGameObjectPtr()->GetName(), std::string("hero"));

    ManagedEvents().clear();
    m_Driver->RunFrames(3);
    // Start runs once, in frame 1 ahead of the fixed phase. The two "after" notes without a frame
    // number show waits that each take one frame: "after null" comes in frame 2 and "after zero
    // seconds" in frame 3, both between the update and the late phase.
    EXPECT_EQ(Timeline("hero"), (Events{"#1 start",        "Start",           "#1 fixed",
                                        "#1 after fixed",  "#1 update",       "Update",
                                        "#1 after update", "#1 late",         "#1 after late",
                                        "#1 end",          "#2 start",        "#2 fixed",
                                        "#2 after fixed",  "#2 update",       "Update",
                                        "#2 after update", "after null",      "#2 late",
                                        "#2 after late",   "#2 end",          "#3 start",
                                        "#3 fixed",        "#3 after fixed",  "#3 update",
                                        "Update",          "#3 after update", "after zero seconds",
                                        "#3 late",         "#3 after late",   "#3 end"}));

    // The behaviour whose script names no class gets type -7 and no instance.
    auto* ghost = dynamic_object_cast<PravikBehaviour>(LevelObject(kGhostBehaviour));
    // A missing class costs the behaviour its instance, not its place in the level: the native
    // object is loaded and can be found.
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->GetScriptType(), kScriptTypeMissing);
    EXPECT_EQ(ghost->GetInstance(), nullptr);
    EXPECT_TRUE(m_Log.Contains("The referenced script on this Behaviour is missing!"));
}

// Truncations and seeded bit flips of the level: reads fail or give what
// they can, and the frames after them run without a crash.
TEST_F(Level0, DamagedLevelsAreReportedAndNeverCrash)
{
    std::vector<std::vector<uint8_t>> damaged;
    // The cuts leave an empty file, two short beginnings, half the level, and the level without
    // its last byte.
    for (size_t cut : {size_t(0), size_t(16), size_t(48), m_Level.size() / 2, m_Level.size() - 1})
        damaged.emplace_back(m_Level.begin(), m_Level.begin() + std::ptrdiff_t(cut));
    // The fixed seed repeats the same damage in each run, so a failure can be reproduced.
    std::mt19937 random(20240612u);
    for (int round = 0; round < 24; ++round)
    {
        std::vector<uint8_t> flipped = m_Level;
        // Flips one, two or three bits in turn: round 0 one, round 1 two, round 2 three, round 3
        // one again. Two flips may hit the same bit and cancel out.
        for (int flip = 0; flip < 1 + round % 3; ++flip)
            flipped[random() % flipped.size()] ^= uint8_t(1u << (random() % 8));
        damaged.push_back(flipped);
    }
    int variants = 0;
    for (const std::vector<uint8_t>& bytes : damaged)
    {
        ASSERT_TRUE(WriteFile(bytes));
        LoadLevel();
        // Nothing is asserted about the loaded objects, as damage may leave any number of them;
        // getting through the frames is the check.
        m_Driver->RunFrames(2);
        // Removes what the variant brought in before the next one is loaded. The path is then
        // mapped again, as SetUp does after its own teardown.
        TearDownLiveObjects();
        MapPath("level0");
        ++variants;
    }
    // A failed write ends the test early, so arriving here means that all 29 variants, 5 cuts and
    // 24 flipped copies, were loaded and run.
    EXPECT_GT(variants, 0);
}

} // namespace
} // namespace Level0Tests
