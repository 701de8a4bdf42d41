// A level written by the serialized-file writer whose behaviour holds a script
// event with stored listener records, loaded back as a scene load reads it:
// the record naming a listener method runs before a call added at run time,
// and records that name nothing callable (an unknown method, a method that is
// no listener target, a mode past the last, an empty name) make no call and
// no message, whole or in damaged copies of the level.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/events/ScriptEvent.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/LevelReferences.h"
#include "tests/support/ReportCapture.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace ListenerLevel
{
using Strings = std::vector<std::string>;

// One log shared by the script's handlers and the listener added in the test. It outlives each
// raise, so the test clears it before every Invoke whose calls it checks.
Strings& Heard()
{
    static Strings heard;
    return heard;
}

class PressEvent final : public TavroEngine::ScriptEvent<int32_t>
{
    PRAVIK_OBJECT(PressEvent, TavroEngine::ScriptEvent<int32_t>)
};

// A script whose press event the level wires to its private handler.
class Switchboard final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Switchboard, TavroEngine::PravikBehaviour)
public:
    // The "M " prefix is what the damaged rounds look for, so the text of any other handler must
    // not start with it.
    void M(int32_t value) { Heard().push_back("M " + std::to_string(value)); }
    // Callable from code, but not offered to stored records.
    void Hidden(int32_t value) { Heard().push_back("Hidden " + std::to_string(value)); }

    PressEvent* m_OnPress;
};

namespace
{
pravik::FieldInfo kSwitchboardFields[] = {
    PRAVIK_FIELD(Switchboard, m_OnPress, pravik::kFieldPublic),
};
// Visibility does not decide what a stored record may call: M is private but carries
// kListenerTarget, while Hidden is public without it, and the test expects only M to run.
pravik::MethodInfo kSwitchboardMethods[] = {
    PRAVIK_METHOD_ATTR("M", &Switchboard::M, pravik::kMethodPrivate, TavroEngine::kListenerTarget),
    PRAVIK_METHOD(Switchboard, Hidden, pravik::kMethodPublic),
};
} // namespace
} // namespace ListenerLevel

// The event is held as a field of the behaviour, and the serializable flag marks its class as one
// whose contents are stored with it.
PRAVIK_DEFINE_CLASS(ListenerLevel::PressEvent,
                    {.image = "Tests.dll",
                     .nameSpace = "ListenerLevel",
                     .name = "PressEvent",
                     .flags = pravik::kTypePublic | pravik::kTypeSerializable | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(ListenerLevel::Switchboard, {.image = "Tests.dll",
                                                 .nameSpace = "ListenerLevel",
                                                 .name = "Switchboard",
                                                 .fields = ListenerLevel::kSwitchboardFields,
                                                 .methods = ListenerLevel::kSwitchboardMethods});

namespace ListenerLevel
{
namespace
{
using TavroEngine::ListenerArgumentMode;
using TavroEngine::PersistentListener;

// Identifiers run from 1 without gaps in the order the objects are added, so that LoadBoard can
// find the behaviour at ids[kBehaviour - 1], which is ids[3].
constexpr int64_t kScript = 1, kBoard = 2, kBoardTransform = 3, kBehaviour = 4;
constexpr int kObjectCount = 4;
// Differs from the 5 and 1 passed to Invoke, so a heard "M 7" proves that the argument came from
// the record and not from the raise.
constexpr int32_t kStoredArgument = 7;

// Takes the mode as a plain integer so that a caller can store a value outside the named modes,
// such as 9. The record's m_Arguments is written straight after New, so the constructor must have
// made it.
PersistentListener* Record(TavroEngine::Object* target, const char* method, int32_t mode)
{
    auto* record = pravik::New<PersistentListener>();
    record->m_TargetObject = target;
    record->m_Method = System::String::New(method);
    record->m_ArgumentMode = ListenerArgumentMode(mode);
    record->m_Arguments->m_IntArgument = kStoredArgument;
    return record;
}

// Builds the board with live managed objects, then stores script, game object, transform and
// behaviour. Leaves out untouched and returns false when the writer refuses.
bool WriteLevel(std::vector<uint8_t>& out)
{
    GameObject* board = CreateGameObject("board", "Transform", nullptr);
    PravikScript* script = CreatePravikScriptForClass(FromPravik(pravik::ClassOf<Switchboard>()));
    auto* behaviour = static_cast<::PravikBehaviour*>(
        CreateObjectOfClass(::PravikBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->Reset();
    behaviour->SetScript(script->GetInstanceID(), nullptr);
    board->AttachComponentNoNotify(behaviour);

    auto* fields = reinterpret_cast<Switchboard*>(behaviour->GetInstance());
    fields->m_OnPress = pravik::New<PressEvent>();
    auto* entries = fields->m_OnPress->m_StoredListeners->m_Entries;
    // All five records target the behaviour itself, whose reference resolves to kBehaviour. Only
    // this first one has a listener method and a known mode; each of the others spoils one of the
    // two.
    entries->Add(Record(fields, "M", int32_t(ListenerArgumentMode::Int)));
    entries->Add(Record(fields, "Nope", int32_t(ListenerArgumentMode::Int)));
    entries->Add(Record(fields, "Hidden", int32_t(ListenerArgumentMode::Int)));
    entries->Add(Record(fields, "M", 9));
    entries->Add(Record(fields, "", int32_t(ListenerArgumentMode::Int)));

    SerializedFileWriter writer(SerializedFileWriter::Settings{});
    LevelReferences locals;
    // Every object is named before the first value is added, as the transfers below write
    // references between them.
    locals.Name(*script, kScript);
    locals.Name(*board, kBoard);
    locals.Name(*board->FindTransform(), kBoardTransform);
    locals.Name(*behaviour, kBehaviour);
    writer.AddScriptType(LocalSerializedObjectIdentifier{0, kScript});
    writer.AddValue(kScript, PravikScript::kClassID, "PravikScript", *script);
    writer.AddValue(kBoard, GameObject::kClassID, "GameObject", *board);
    writer.AddValue(kBoardTransform, Transform::kClassID, "Transform", *board->FindTransform());
    TypeTree tree;
    SerializedFileWriter::BuildValueTypeTree(*behaviour, "PravikBehaviour", tree);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer transfer(kReadWriteFromSerializedFile);
    transfer.SetupWrite(cache);
    behaviour->Transfer(transfer);
    transfer.EndWriting();
    // Script type index 0 refers to the single AddScriptType call above.
    writer.AddObject(kBehaviour, ::PravikBehaviour::kClassID, tree, bytes, 0, -1);

    dynamic_array<uint8_t> level(kMemSerialization);
    if (!writer.Write(level))
        return false;
    out.assign(level.begin(), level.end());
    return true;
}

class ListenerLevelTest : public SceneTest
{
protected:
    bool WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string path = m_Folder / name.c_str();
        // The remap lets the load ask for the file by its short name while the bytes lie in the
        // test's folder.
        GetPersistentManager().SetPathRemap(name.c_str(), path.c_str());
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // fclose comes first in the condition so that the file is closed even after a short write;
        // a failed close also counts as failure.
        return std::fclose(file) == 0 && written;
    }

    // The loaded switchboard's fields, or null when the load did not make it.
    Switchboard* LoadBoard(const std::string& name)
    {
        LoadProgress progress;
        dynamic_array<int32_t> ids(kMemTempAlloc);
        GetPersistentManager().LoadFileCompletelyThreaded(name.c_str(), nullptr, &ids, -1,
                                                          kLoadFilePreallocateAndNonPersistent, progress);
        // The load leaves its objects to be integrated, so this must run before they are looked up
        // by instance ID.
        GetPersistentManager().IntegrateAllThreadedObjects();
        // A damaged file may yield another number of objects, and the fixed index below is valid
        // only for a full set.
        if (ids.size() != size_t(kObjectCount))
            return nullptr;
        auto* behaviour =
            dynamic_object_cast<::PravikBehaviour>(FindLiveObjectByInstanceID(ids[size_t(kBehaviour - 1)]));
        return behaviour != nullptr ? reinterpret_cast<Switchboard*>(behaviour->GetInstance()) : nullptr;
    }
};

TEST_F(ListenerLevelTest, AStoredListenerRunsBeforeAnAddedOneAndUnusableRecordsStaySilent)
{
    std::vector<uint8_t> level;
    ASSERT_TRUE(WriteLevel(level));
    ASSERT_TRUE(WriteFile("board", level));
    Switchboard* board = LoadBoard("board");
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->m_OnPress, nullptr);
    // Unusable records are still loaded; they are passed over at the raise, not dropped by the
    // reader.
    ASSERT_EQ(board->m_OnPress->m_StoredListeners->m_Entries->get_Count(), 5);

    Heard().clear();
    board->m_OnPress->AddListener(pravik::NewDelegate<TavroEngine::ScriptAction<int32_t>>(
        [](int32_t value) { Heard().push_back("added " + std::to_string(value)); }));
    // Starts after the load, so the count covers only what the raise reports.
    ReportCapture reports;
    board->m_OnPress->Invoke(5);
    // The stored listener hears its own 7, the added one hears the 5 of the raise, and the order
    // matters to the comparison.
    EXPECT_EQ(Heard(), (Strings{"M 7", "added 5"}));
    EXPECT_EQ(reports.Count(), 0u);

    // Truncated copies and flipped bits: the load and the raise survive,
    // and whatever the records became, only the listener method is called.
    std::mt19937 random(95);
    // Even rounds cut the file to (round + 1) / 26 of its size, from 1/26 in round 0 to 23/26 in
    // round 22, so never the whole. Odd rounds flip one bit of one byte. The fixed seed makes a
    // failing round repeatable.
    for (int round = 0; round < 24; ++round)
    {
        std::vector<uint8_t> damaged = level;
        if (round % 2 == 0)
            damaged.resize(damaged.size() * size_t(round + 1) / 26);
        else
            damaged[random() % damaged.size()] ^= uint8_t(1u << (random() % 8));
        // A new name for each round keeps a copy from sharing a path with an earlier one.
        std::string name = "damaged" + std::to_string(round);
        ASSERT_TRUE(WriteFile(name, damaged));
        ReportCapture quiet; // what the reader says of the damage
        Switchboard* copy = LoadBoard(name);
        // Damage may leave no behaviour or no event, which is an accepted outcome; reaching the
        // next round is then the whole check.
        if (copy == nullptr || copy->m_OnPress == nullptr)
            continue;
        Heard().clear();
        copy->m_OnPress->Invoke(1);
        // Only the prefix is compared, since a flipped bit may have changed the stored 7. An empty
        // log passes too, as damage may have spoiled the one usable record.
        for (const std::string& heard : Heard())
            EXPECT_TRUE(heard.starts_with("M ")) << heard << " in round " << round;
    }
}

} // namespace
} // namespace ListenerLevel
