// A level written by the serialized-file writer, whose behaviours' script
// fields go through the write entry with references resolved to the level's
// own objects, loaded back as a scene load reads it.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/scripting/serialization/FieldShapes.h"
#include "tests/scripting/serialization/FixtureLevel.h"

namespace
{
using namespace FieldShapes;
using namespace FixtureLevel;

class ScriptFieldLevel : public SceneTest
{
public:
    std::vector<uint8_t> WriteLevel(bool typeTrees = false, bool bigEndian = false,
                                    const Layout& layout = kTargetsFirst)
    {
        SerializedFileWriter::Settings settings;
        settings.typeTrees = typeTrees;
        settings.bigEndian = bigEndian;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(FixtureLevel::Write(settings, bytes, layout));
        return bytes;
    }

    bool WriteFile(const char* name, const std::vector<uint8_t>& bytes)
    {
        std::string path = m_Folder / name;
        GetPersistentManager().SetPathRemap(name, path.c_str());
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && written;
    }

    // Every object of the file, as a scene load reads it.
    std::vector<int32_t> LoadLevel(const char* name)
    {
        LoadProgress progress;
        dynamic_array<int32_t> ids(kMemTempAlloc);
        GetPersistentManager().LoadFileCompletelyThreaded(name, nullptr, &ids, -1,
                                                          kLoadFilePreallocateAndNonPersistent, progress);
        GetPersistentManager().IntegrateAllThreadedObjects();
        return std::vector<int32_t>(ids.begin(), ids.end());
    }
};

// Loads the level and checks every value the fixture behaviours were written with.
void ExpectFixtureValues(const std::vector<int32_t>& ids, const Layout& layout = kTargetsFirst)
{
    ASSERT_EQ(ids.size(), size_t(kObjectCount));
    Object* hero = FindLiveObjectByInstanceID(ids[size_t(layout.hero - 1)]);
    auto* nested =
        dynamic_object_cast<PravikBehaviour>(FindLiveObjectByInstanceID(ids[size_t(layout.nested - 1)]));
    auto* arrays =
        dynamic_object_cast<PravikBehaviour>(FindLiveObjectByInstanceID(ids[size_t(layout.arrays - 1)]));
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(nested, nullptr);
    ASSERT_NE(arrays, nullptr);
    auto* nestedFields = reinterpret_cast<Nested*>(nested->GetInstance());
    ASSERT_NE(nestedFields, nullptr);
    EXPECT_EQ(nestedFields->m_Point.x, 5);
    EXPECT_EQ(nestedFields->m_Point.y, 2.5f);
    EXPECT_EQ(nestedFields->m_After, 1);
    ASSERT_NE(nestedFields->m_Target, nullptr);
    EXPECT_EQ(nestedFields->m_Target->GetInstanceID(), hero->GetInstanceID());

    auto* arrayFields = reinterpret_cast<Arrays*>(arrays->GetInstance());
    ASSERT_NE(arrayFields, nullptr);
    ASSERT_NE(arrayFields->m_Ints, nullptr);
    ASSERT_EQ(arrayFields->m_Ints->Length(), 3u);
    EXPECT_EQ(arrayFields->m_Ints->Data()[2], 6);
    ASSERT_EQ(arrayFields->m_Inners->Length(), 2u);
    EXPECT_NE(arrayFields->m_Inners->Data()[1], nullptr);
    EXPECT_EQ(ScriptingStringToStdString(
                  reinterpret_cast<ScriptingStringPtr>(arrayFields->m_Inners->Data()[0]->m_Label)),
              "first");
    ASSERT_EQ(arrayFields->m_Targets->get_Count(), 1);
    EXPECT_EQ(arrayFields->m_Targets->get_Item(0)->GetInstanceID(), hero->GetInstanceID());
}

// Truncations and flipped bits of the level load without crashing.
void LoadDamagedCopies(ScriptFieldLevel& test, const std::vector<uint8_t>& level, const char* prefix)
{
    std::mt19937 random(77);
    for (int round = 0; round < 24; ++round)
    {
        std::vector<uint8_t> damaged = level;
        if (round % 2 == 0)
            damaged.resize(damaged.size() * size_t(round + 1) / 26);
        else
            damaged[random() % damaged.size()] ^= uint8_t(1u << (random() % 8));
        std::string name = prefix + std::to_string(round);
        ASSERT_TRUE(test.WriteFile(name.c_str(), damaged));
        test.LoadLevel(name.c_str());
    }
}

TEST_F(ScriptFieldLevel, ALoadedLevelReadsEveryFieldBackWithReferencesIntoTheLevel)
{
    std::vector<uint8_t> level = WriteLevel();
    ASSERT_TRUE(WriteFile("level", level));
    ExpectFixtureValues(LoadLevel("level"));
    LoadDamagedCopies(*this, level, "damaged");
}

// A reference to an object stored after the behaviour (its field, an array
// element, a list element) is filled once the whole level is read, whichever
// reader reads it; so is a behaviour loaded alone on demand, whose script
// the load reads first and whose game object it reads after it.
TEST_F(ScriptFieldLevel, ReferencesToObjectsStoredAfterTheBehaviourAreFilledOnceTheLevelIsRead)
{
    const struct
    {
        const char* name;
        bool trees;
        bool bigEndian;
    } cases[] = {{"forward", false, false}, {"forwardtrees", true, false}, {"forwardswapped", false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> level = WriteLevel(c.trees, c.bigEndian, kTargetsLast);
        ASSERT_TRUE(WriteFile(c.name, level));
        ExpectFixtureValues(LoadLevel(c.name), kTargetsLast);
        LoadDamagedCopies(*this, level, c.name);
    }

    ASSERT_TRUE(WriteFile("ondemand", WriteLevel(false, false, kTargetsLast)));
    PersistentManager& manager = GetPersistentManager();
    const int32_t nestedID = manager.InstanceIDForPathAndLocalID("ondemand", kTargetsLast.nested);
    const int32_t heroID = manager.InstanceIDForPathAndLocalID("ondemand", kTargetsLast.hero);
    auto* nested = dynamic_object_cast<PravikBehaviour>(InstanceIDToObject(nestedID));
    ASSERT_NE(nested, nullptr);
    auto* fields = reinterpret_cast<Nested*>(nested->GetInstance());
    ASSERT_NE(fields, nullptr);
    ASSERT_NE(fields->m_Target, nullptr);
    EXPECT_EQ(fields->m_Target->GetInstanceID(), heroID);
}

// Stored trees send the behaviours through the tolerant reader, the other
// byte order through the swapped reader (and the tolerant one when it has
// trees too); all read the values the native read gives.
TEST_F(ScriptFieldLevel, LevelsWithTreesAndInTheOtherByteOrderReadTheSameValues)
{
    const struct
    {
        const char* name;
        bool trees;
        bool bigEndian;
    } cases[] = {{"trees", true, false}, {"bigendian", false, true}, {"bigendiantrees", true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> level = WriteLevel(c.trees, c.bigEndian);
        ASSERT_TRUE(WriteFile(c.name, level));
        ExpectFixtureValues(LoadLevel(c.name));
        LoadDamagedCopies(*this, level, c.name);
    }
}

} // namespace
