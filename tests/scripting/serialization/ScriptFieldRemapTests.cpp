// The reference remap of script fields: which references reach the functor,
// with which flags and in which order, what is stored back in each mode, and
// the serialization callbacks; cloning a game object whose script references
// its own child.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/CloneObject.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/scripting/serialization/ScriptFieldCommands.h"
#include "runtime/scripting/serialization/TransferScriptFields.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/scripting/serialization/FieldShapes.h"

namespace
{
using namespace FieldShapes;
using System::Collections::Generic::List;

// Runs the remap over script instances with a functor that notes each reference ID it is handed
// and may answer with another ID. Remap ties the pieces together: it points a transfer at the
// functor and passes the instance along with the class taken from its C++ type. The tests then
// compare the noted IDs and flags, and the fields afterwards, between a collecting run and a
// write-back run. Two tests go another way: one inspects the built command list without running
// it, the other reaches the remap by cloning a whole game object.
template <class T> ScriptingClassPtr ClassOfScript()
{
    return FromPravik(pravik::ClassOf<T>());
}

// Records what it is handed and answers with a replacement when it has one.
class Recorder : public GenerateIDFunctor
{
public:
    // An ID without an entry comes back unchanged, so a Recorder with an empty map only observes.
    // Calls append, so one Recorder used for several runs holds the IDs of all of them in order.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back(instanceID);
        flags.push_back(metaFlags);
        auto it = replacements.find(instanceID);
        return it != replacements.end() ? it->second : instanceID;
    }
    std::vector<int32_t> seen;
    std::vector<uint32_t> flags;
    std::map<int32_t, int32_t> replacements;
};

// The class comes from T and not from the object, so the instance must really be a T. The transfer
// is local, so the recorder only has to live as long as this call.
template <class T> void Remap(T* instance, Recorder& recorder, bool writeBack)
{
    ReferenceRemapTransfer transfer(0, writeBack);
    transfer.SetGenerateIDFunctor(&recorder);
    TransferScriptFieldsRemap(transfer, reinterpret_cast<ScriptingObjectPtr>(instance), ClassOfScript<T>(),
                              nullptr);
}

TavroEngine::GameObject* Wrapper(GameObject& gameObject)
{
    return reinterpret_cast<TavroEngine::GameObject*>(ScriptingWrapperForObject(&gameObject));
}

class ScriptFieldRemap : public SceneTest
{
};

TEST_F(ScriptFieldRemap, OnlyReferencesAndCallbacksAreKept)
{
    ScriptFieldCommandList list;
    ScriptClassWalk walk{ClassOfScript<Nested>(), ClassOfScript<Nested>(), &GetEngineScriptingClassTable(), 0,
                         kScriptTransferRemap};
    BuildScriptFieldCommands(kScriptFieldRemapVariant, walk, list, false);
    // m_Point holds no reference; m_Inner holds none either but keeps its head
    // for its own callbacks.
    ASSERT_EQ(list.Size(), 6);
    EXPECT_TRUE(list.commands[0].before);
    EXPECT_STREQ(list.commands[1].info.name, "m_Inner");
    EXPECT_EQ(list.commands[1].ownedCount, 2);
    EXPECT_STREQ(list.commands[4].info.name, "m_Target");
    EXPECT_TRUE(list.commands[5].after);

    ScriptFieldCommandList values;
    walk = {ClassOfScript<Values>(), ClassOfScript<Values>(), &GetEngineScriptingClassTable(), 0,
            kScriptTransferRemap};
    BuildScriptFieldCommands(kScriptFieldRemapVariant, walk, values, false);
    // Values yields neither a reference nor a callback, so the list is empty and a remap of such a
    // script has nothing to run.
    EXPECT_EQ(values.Size(), 0);
}

TEST_F(ScriptFieldRemap, ReferencesReachTheFunctorInOrderAndAreStoredBackInBothModes)
{
    GameObject* first = CreateGameObject("first", "Transform", nullptr);
    GameObject* second = CreateGameObject("second", "Transform", nullptr);
    auto* script = pravik::New<Arrays>();
    script->m_Targets = pravik::New<List<TavroEngine::GameObject*>>();
    script->m_Targets->Add(Wrapper(*first));
    script->m_Targets->Add(nullptr);
    script->m_Targets->Add(Wrapper(*second));

    Recorder collect;
    Remap(script, collect, false);
    // A null element is not skipped: it reaches the functor as ID 0 in its own place, so three
    // elements give three calls.
    EXPECT_EQ(collect.seen, (std::vector<int32_t>{first->GetInstanceID(), 0, second->GetInstanceID()}));
    for (uint32_t flags : collect.flags)
        EXPECT_EQ(flags, kScriptFieldMetaFlags);
    auto* empty = pravik::New<Arrays>();
    Remap(empty, collect, false);
    EXPECT_EQ(empty->m_Targets, nullptr); // a null list stays null when only collecting
    Remap(empty, collect, true);
    ASSERT_NE(empty->m_Targets, nullptr); // written back: it becomes an empty one
    EXPECT_EQ(empty->m_Targets->get_Count(), 0);

    Recorder swap;
    // Only the first object's ID has a replacement. The list [first, null, second] therefore
    // becomes [second, null, second], with 0 and the second ID answered unchanged.
    swap.replacements[first->GetInstanceID()] = second->GetInstanceID();
    Remap(script, swap, true);
    EXPECT_EQ(script->m_Targets->get_Item(0), Wrapper(*second));
    EXPECT_EQ(script->m_Targets->get_Item(1), nullptr);

    // A destroyed target turns null even when only collecting.
    auto* nested = pravik::New<Nested>();
    nested->m_Target = Wrapper(*first);
    // The wrapper stays in m_Target while the object behind it goes away, so the field is not null
    // until the remap stores null there.
    DestroyObjectWithChecks(first, true);
    Recorder after;
    Remap(nested, after, false);
    EXPECT_EQ(nested->m_Target, nullptr);
    EXPECT_EQ(nested->m_Before, 1);
    EXPECT_EQ(nested->m_After, 0); // OnAfterDeserialize only when writing back
    Remap(nested, after, true);
    // The before callback runs in both modes, so the second run takes it from 1 to 2, while the
    // after callback has run once.
    EXPECT_EQ(nested->m_Before, 2);
    EXPECT_EQ(nested->m_After, 1);
}

TEST_F(ScriptFieldRemap, AStyleGivesItsNineReferences)
{
    StandInGUIModule module;
    auto* script = pravik::New<Styles>();
    Recorder recorder;
    Remap(script, recorder, false);
    ASSERT_NE(script->m_Style, nullptr); // a null style is made
    // Nine is one background reference for each of the eight style states plus the font. The style
    // also hears of this run, although nothing is written back.
    EXPECT_EQ(recorder.seen.size(), 9u);
    EXPECT_EQ(script->m_Style->m_AfterReads, 1);
}

// The clone's behaviour points at the clone's child, not the original's.
TEST_F(ScriptFieldRemap, ACloneOfAGameObjectReferencesItsOwnChild)
{
    GameObject* hero = CreateGameObject("hero", "Transform", nullptr);
    GameObject* hand = CreateGameObject("hand", "Transform", nullptr);
    hand->FindTransform()->SetParent(hero->FindTransform());
    PravikScript* script = CreatePravikScriptForClass(ClassOfScript<Nested>());
    auto* behaviour = static_cast<PravikBehaviour*>(
        CreateObjectOfClass(PravikBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->Reset();
    behaviour->SetScript(script->GetInstanceID(), nullptr);
    hero->AttachComponentNoNotify(behaviour);
    // The cast holds because the behaviour's script was made for the class of Nested. The field
    // has to be set before the clone is made, or there would be no reference to redirect.
    reinterpret_cast<Nested*>(behaviour->GetInstance())->m_Target = Wrapper(*hand);

    auto* clone =
        dynamic_object_cast<GameObject>(InstantiateObject(hero, Vector3f(0, 0, 0), Quaternionf::identity));
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->FindTransform()->GetChildCount(), 1);
    GameObject* cloneHand = &clone->FindTransform()->GetChild(0)->GetGameObject();
    // Without this check the last expectation could pass on a reference that was never redirected.
    ASSERT_NE(cloneHand, hand);
    auto* cloneBehaviour = clone->QueryComponent<PravikBehaviour>();
    ASSERT_NE(cloneBehaviour, nullptr);
    auto* fields = reinterpret_cast<Nested*>(cloneBehaviour->GetInstance());
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->m_Target, Wrapper(*cloneHand));
}

} // namespace
