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
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/scripting/serialization/FieldShapes.h"
#include "tests/support/LevelReferences.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace
{
using namespace FieldShapes;

constexpr int64_t kNestedScript = 1;
constexpr int64_t kArraysScript = 2;
constexpr int64_t kHero = 3;
constexpr int64_t kHeroTransform = 4;
constexpr int64_t kNestedBehaviour = 5;
constexpr int64_t kArraysBehaviour = 6;

class ScriptFieldLevel : public SceneTest
{
protected:
    template <class T> PravikBehaviour* AddBehaviour(GameObject& gameObject, PravikScript*& script)
    {
        script = CreatePravikScriptForClass(FromPravik(pravik::ClassOf<T>()));
        auto* behaviour = static_cast<PravikBehaviour*>(
            CreateObjectOfClass(PravikBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->Reset();
        behaviour->SetScript(script->GetInstanceID(), nullptr);
        gameObject.AttachComponentNoNotify(behaviour);
        return behaviour;
    }

    std::vector<uint8_t> WriteLevel()
    {
        GameObject* hero = CreateGameObject("hero", "Transform", nullptr);
        PravikScript* nestedScript = nullptr;
        PravikScript* arraysScript = nullptr;
        PravikBehaviour* nested = AddBehaviour<Nested>(*hero, nestedScript);
        PravikBehaviour* arrays = AddBehaviour<Arrays>(*hero, arraysScript);
        auto* heroWrapper = reinterpret_cast<TavroEngine::GameObject*>(ScriptingWrapperForObject(hero));
        auto* nestedFields = reinterpret_cast<Nested*>(nested->GetInstance());
        nestedFields->m_Point = {5, 2.5f};
        nestedFields->m_Target = reinterpret_cast<TavroEngine::GameObject*>(heroWrapper);
        auto* arrayFields = reinterpret_cast<Arrays*>(arrays->GetInstance());
        arrayFields->m_Ints = pravik::Array<int32_t>::New({4, 5, 6});
        arrayFields->m_Inners = pravik::Array<Inner*>::New({pravik::New<Inner>(), nullptr});
        arrayFields->m_Inners->Data()[0]->m_Label = System::String::New("first");
        arrayFields->m_Targets = pravik::New<System::Collections::Generic::List<TavroEngine::GameObject*>>();
        arrayFields->m_Targets->Add(reinterpret_cast<TavroEngine::GameObject*>(heroWrapper));

        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        LevelReferences locals;
        locals.Name(*nestedScript, kNestedScript);
        locals.Name(*arraysScript, kArraysScript);
        locals.Name(*hero, kHero);
        locals.Name(*hero->FindTransform(), kHeroTransform);
        locals.Name(*nested, kNestedBehaviour);
        locals.Name(*arrays, kArraysBehaviour);
        writer.AddScriptType(LocalSerializedObjectIdentifier{0, kNestedScript});
        writer.AddScriptType(LocalSerializedObjectIdentifier{0, kArraysScript});
        writer.AddValue(kNestedScript, PravikScript::kClassID, "PravikScript", *nestedScript);
        writer.AddValue(kArraysScript, PravikScript::kClassID, "PravikScript", *arraysScript);
        writer.AddValue(kHero, GameObject::kClassID, "GameObject", *hero);
        writer.AddValue(kHeroTransform, Transform::kClassID, "Transform", *hero->FindTransform());
        writer.AddValue(kNestedBehaviour, PravikBehaviour::kClassID, "PravikBehaviour", *nested, 0);
        writer.AddValue(kArraysBehaviour, PravikBehaviour::kClassID, "PravikBehaviour", *arrays, 1);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        EXPECT_TRUE(writer.Write(bytes));
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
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

TEST_F(ScriptFieldLevel, ALoadedLevelReadsEveryFieldBackWithReferencesIntoTheLevel)
{
    std::vector<uint8_t> level = WriteLevel();
    ASSERT_TRUE(WriteFile("level", level));
    std::vector<int32_t> ids = LoadLevel("level");
    ASSERT_EQ(ids.size(), 6u);

    Object* hero = FindLiveObjectByInstanceID(ids[kHero - 1]);
    auto* nested =
        dynamic_object_cast<PravikBehaviour>(FindLiveObjectByInstanceID(ids[kNestedBehaviour - 1]));
    auto* arrays =
        dynamic_object_cast<PravikBehaviour>(FindLiveObjectByInstanceID(ids[kArraysBehaviour - 1]));
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(nested, nullptr);
    ASSERT_NE(arrays, nullptr);
    auto* nestedFields = reinterpret_cast<Nested*>(nested->GetInstance());
    ASSERT_NE(nestedFields, nullptr);
    EXPECT_EQ(nestedFields->m_Point.x, 5);
    EXPECT_EQ(nestedFields->m_After, 1);
    ASSERT_NE(nestedFields->m_Target, nullptr);
    EXPECT_EQ(nestedFields->m_Target->GetInstanceID(), hero->GetInstanceID());

    auto* arrayFields = reinterpret_cast<Arrays*>(arrays->GetInstance());
    ASSERT_NE(arrayFields, nullptr);
    ASSERT_EQ(arrayFields->m_Ints->Length(), 3u);
    EXPECT_EQ(arrayFields->m_Ints->Data()[2], 6);
    ASSERT_EQ(arrayFields->m_Inners->Length(), 2u);
    EXPECT_NE(arrayFields->m_Inners->Data()[1], nullptr);
    ASSERT_EQ(arrayFields->m_Targets->get_Count(), 1);
    EXPECT_EQ(arrayFields->m_Targets->get_Item(0)->GetInstanceID(), hero->GetInstanceID());

    // Truncations and flipped bits of the level load without crashing.
    std::mt19937 random(77);
    for (int round = 0; round < 24; ++round)
    {
        std::vector<uint8_t> damaged = level;
        if (round % 2 == 0)
            damaged.resize(damaged.size() * size_t(round + 1) / 26);
        else
            damaged[random() % damaged.size()] ^= uint8_t(1u << (random() % 8));
        std::string name = "damaged" + std::to_string(round);
        ASSERT_TRUE(WriteFile(name.c_str(), damaged));
        LoadLevel(name.c_str());
    }
}

} // namespace
