// How the engine finds a behaviour of the game's image: a script asset names
// it by the game image, its namespace and its name, the script manager binds
// it through the assemblies it lists, and a level written with the behaviour
// and its serialized fields loads back and runs its messages, as the data
// builder's prefabs and scenes will.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/BehaviourManager.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/PravikScriptCache.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/LevelFile.h"
#include "tests/support/LevelReferences.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace game
{

// A behaviour of the game's global namespace with two serialized fields and
// two counters of its own.
class LookupProbe final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(LookupProbe, TavroEngine::PravikBehaviour)
public:
    void Awake() { ++awakes; }
    void Update() { steps += stride; }

    int32_t stride;
    System::String* label;
    int32_t awakes;
    int32_t steps;
};

namespace probes
{
// A behaviour in a namespace of the game's own.
class NamespacedProbe final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(NamespacedProbe, TavroEngine::PravikBehaviour)
};
} // namespace probes

namespace
{
pravik::FieldInfo kLookupProbeFields[] = {
    PRAVIK_FIELD(LookupProbe, stride, pravik::kFieldPublic),
    PRAVIK_FIELD(LookupProbe, label, pravik::kFieldPublic),
    PRAVIK_FIELD(LookupProbe, awakes, pravik::kFieldPrivate),
    PRAVIK_FIELD(LookupProbe, steps, pravik::kFieldPrivate),
};
pravik::MethodInfo kLookupProbeMethods[] = {
    PRAVIK_METHOD(LookupProbe, Awake, kPrivateMethod),
    PRAVIK_METHOD(LookupProbe, Update, kPrivateMethod),
};
} // namespace
PRAVIK_DEFINE_CLASS(LookupProbe, {.image = kGameImage,
                                  .name = "LookupProbe",
                                  .fields = kLookupProbeFields,
                                  .methods = kLookupProbeMethods});
PRAVIK_DEFINE_CLASS(probes::NamespacedProbe,
                    {.image = kGameImage, .nameSpace = "GameProbes", .name = "NamespacedProbe"});

namespace
{
constexpr int64_t kScript = 1;
constexpr int64_t kProbeObject = 2;
constexpr int64_t kProbeTransform = 3;
constexpr int64_t kProbeBehaviour = 4;

class GameBehaviourLookup : public SceneTest
{
protected:
    // A script asset that only names its class, as the data builder writes one.
    static PravikScript* NamedScript(const char* nameSpace, const char* name)
    {
        auto* script = static_cast<PravikScript*>(
            CreateObjectOfClass(PravikScript::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        script->Reset();
        script->SetNames(name, nameSpace, kGameImage);
        script->Rebind();
        return script;
    }

    // A level of one game object carrying a LookupProbe whose fields hold
    // the stride and the label.
    static dynamic_array<uint8_t> WriteProbeLevel(int32_t stride, const char* label)
    {
        ::GameObject* probe = CreateGameObject("probe", "Transform", nullptr);
        PravikScript* script = CreatePravikScriptForClass(FromPravik(pravik::ClassOf<LookupProbe>()));
        auto* behaviour = static_cast<::PravikBehaviour*>(
            CreateObjectOfClass(::PravikBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->Reset();
        behaviour->SetScript(script->GetInstanceID(), nullptr);
        probe->AttachComponentNoNotify(behaviour);
        auto* fields = reinterpret_cast<LookupProbe*>(behaviour->GetInstance());
        fields->stride = stride;
        fields->label = System::String::New(label);

        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        LevelReferences locals;
        locals.Name(*script, kScript);
        locals.Name(*probe, kProbeObject);
        locals.Name(*probe->FindTransform(), kProbeTransform);
        locals.Name(*behaviour, kProbeBehaviour);
        writer.AddScriptType(LocalSerializedObjectIdentifier{0, kScript});
        writer.AddValue(kScript, PravikScript::kClassID, "PravikScript", *script);
        writer.AddValue(kProbeObject, ::GameObject::kClassID, "GameObject", *probe);
        writer.AddValue(kProbeTransform, Transform::kClassID, "Transform", *probe->FindTransform());
        TypeTree tree;
        SerializedFileWriter::BuildValueTypeTree(*behaviour, "PravikBehaviour", tree);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        MemoryCacheWriter cache(bytes);
        BinaryWriteTransfer transfer(kReadWriteFromSerializedFile);
        transfer.SetupWrite(cache);
        behaviour->Transfer(transfer);
        transfer.EndWriting();
        writer.AddObject(kProbeBehaviour, ::PravikBehaviour::kClassID, tree, bytes, 0, -1);
        dynamic_array<uint8_t> file(kMemSerialization);
        EXPECT_TRUE(writer.Write(file));
        return file;
    }
};

TEST_F(GameBehaviourLookup, ScriptAssetsBindGameClassesByNamespaceAndName)
{
    struct Row
    {
        const char* nameSpace;
        const char* name;
        pravik::ClassInfo* expected; // null: the class is missing
    };
    const Row rows[] = {
        {"", "LookupProbe", pravik::ClassOf<LookupProbe>()},
        {"GameProbes", "NamespacedProbe", pravik::ClassOf<probes::NamespacedProbe>()},
        // The namespace is part of the name: neither class is found without it or under another.
        {"", "NamespacedProbe", nullptr},
        {"GameProbes", "LookupProbe", nullptr},
        {"", "NoSuchBehaviour", nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.nameSpace) + "." + row.name);
        PravikScript* script = NamedScript(row.nameSpace, row.name);
        EXPECT_EQ(ToPravik(script->GetScriptClass()), row.expected);
        EXPECT_EQ(script->GetScriptType(),
                  row.expected != nullptr ? kScriptTypeBehaviour : kScriptTypeMissing);
    }
}

TEST_F(GameBehaviourLookup, TheGameImageHoldsItsClassesUnderTheGameAssemblyName)
{
    ASSERT_NE(GameImage(), nullptr);
    EXPECT_STREQ(pravik_class_get_assemblyname(pravik::ClassOf<LookupProbe>()), kGameImage);
    EXPECT_EQ(pravik_class_from_name(GameImage(), "", "LookupProbe"), pravik::ClassOf<LookupProbe>());
    // A script made for the class at run time names it as the data builder does.
    PravikScript* script = CreatePravikScriptForClass(FromPravik(pravik::ClassOf<LookupProbe>()));
    EXPECT_EQ(script->GetAssemblyName(), kGameImage);
    EXPECT_EQ(script->GetNamespace(), "");
    EXPECT_EQ(script->GetScriptClassName(), "LookupProbe");
}

TEST_F(GameBehaviourLookup, ALoadedLevelBindsTheBehaviourByNameWithItsFieldsAndRunsItsMessages)
{
    std::vector<int32_t> ids = StoreAndLoadLevel(m_Folder / "probe-level", WriteProbeLevel(7, "seven"));
    ASSERT_EQ(ids.size(), size_t(4));

    auto* script = dynamic_object_cast<PravikScript>(FindLiveObjectByInstanceID(ids[kScript - 1]));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetAssemblyName(), kGameImage);
    EXPECT_EQ(ToPravik(script->GetScriptClass()), pravik::ClassOf<LookupProbe>());

    auto* behaviour =
        dynamic_object_cast<::PravikBehaviour>(FindLiveObjectByInstanceID(ids[kProbeBehaviour - 1]));
    ASSERT_NE(behaviour, nullptr);
    auto* probe = reinterpret_cast<LookupProbe*>(behaviour->GetInstance());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(pravik::ToObject(probe)->GetClass(), pravik::ClassOf<LookupProbe>());
    EXPECT_EQ(probe->stride, 7);
    ASSERT_NE(probe->label, nullptr);
    EXPECT_EQ(probe->label->ToUtf8(), "seven");
    EXPECT_EQ(probe->awakes, 1);

    GetBehaviourManager().Update();
    GetBehaviourManager().Update();
    EXPECT_EQ(probe->steps, 14);
    EXPECT_EQ(probe->get_gameObject()->get_name()->ToUtf8(), "probe");
}

} // namespace
} // namespace game
