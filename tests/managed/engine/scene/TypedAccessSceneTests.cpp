// The typed lookups, additions, clones, searches and creations on the real
// scene through the bridge's own natives.
#include <gtest/gtest.h>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/ScriptableObject.h"
#include "managed/engine/core/Transform.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace SceneTests
{

// A script searched for by the typed forms.
class Marker : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Marker, TavroEngine::PravikBehaviour)
};
// A script of which no instance is ever made.
class Unplaced final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Unplaced, TavroEngine::PravikBehaviour)
};
// A script-object class made by type.
class Settings final : public TavroEngine::ScriptableObject
{
    PRAVIK_OBJECT(Settings, TavroEngine::ScriptableObject)
};
PRAVIK_DEFINE_CLASS(Marker, {.image = "Tests.dll", .nameSpace = "SceneTests", .name = "Marker"});
PRAVIK_DEFINE_CLASS(Unplaced, {.image = "Tests.dll", .nameSpace = "SceneTests", .name = "Unplaced"});
PRAVIK_DEFINE_CLASS(Settings, {.image = "Tests.dll", .nameSpace = "SceneTests", .name = "Settings"});

namespace
{
using namespace TavroEngine;
// The native engine's type of the same name may be declared in the same unit.
using managed_tests::RaisedMessage;
using System::Collections::Generic::List;
using TavroEngine::GameObject;

class TypedAccessScene : public SceneTest
{
protected:
    void TearDown() override
    {
        GetRuntimeSceneManager().ClearDontDestroyOnLoadList();
        SceneTest::TearDown();
    }
    static GameObject* Make(const char* name, GameObject* parent = nullptr, bool marked = false)
    {
        auto* gameObject = pravik::New<GameObject>(System::String::New(name));
        if (parent != nullptr)
            gameObject->get_transform()->set_parent(parent->get_transform());
        if (marked)
            gameObject->AddComponent<Marker>();
        return gameObject;
    }
};

TEST_F(TypedAccessScene, InChildrenSkipsAnInactiveChildsSubtreeUnlessAskedAndAlwaysLooksAtItself)
{
    GameObject* root = Make("root");
    GameObject* sleeping = Make("sleeping", root);
    GameObject* below = Make("below", sleeping, true);
    sleeping->SetActive(false);

    EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
    Marker* found = root->GetComponentInChildren<Marker>(true);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(TavroEngine::Object::op_Equality(found->get_gameObject(), below));
    EXPECT_EQ(root->get_transform()->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(root->get_transform()->GetComponentInChildren<Marker>(true), found);

    pravik::Array<Marker*>* all = root->GetComponentsInChildren<Marker>(true);
    ASSERT_EQ(all->Length(), 1u);
    EXPECT_EQ(all->GetClass(), pravik::ClassOf<pravik::Array<Marker*>>());
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(false)->Length(), 0u);
    // The object searched from is looked at whatever its own flag.
    EXPECT_EQ(below->GetComponentInChildren<Marker>(), found);
}

TEST_F(TypedAccessScene, ListsAreRefilledWithExactlyWhatIsFoundAndParentsComeUpwards)
{
    GameObject* top = Make("top", nullptr, true);
    GameObject* middle = Make("middle", top);
    GameObject* leaf = Make("leaf", middle, true);
    auto* list = pravik::New<List<Marker*>>();
    list->Add(leaf->GetComponent<Marker>());
    list->Add(leaf->GetComponent<Marker>());
    list->Add(nullptr);
    middle->GetComponents<Marker>(list);
    EXPECT_EQ(list->get_Count(), 0);

    leaf->GetComponentsInParent<Marker>(false, list);
    ASSERT_EQ(list->get_Count(), 2);
    EXPECT_EQ(list->get_Item(0), leaf->GetComponent<Marker>());
    EXPECT_EQ(list->get_Item(1), top->GetComponent<Marker>());
    pravik::Array<Marker*>* upwards = leaf->get_transform()->GetComponentsInParent<Marker>();
    ASSERT_EQ(upwards->Length(), 2u);
    EXPECT_EQ(upwards->Data()[1], top->GetComponent<Marker>());
    EXPECT_EQ(middle->get_transform()->GetComponentInParent<Marker>(), top->GetComponent<Marker>());
    EXPECT_EQ(top->GetComponents<Marker>()->Length(), 1u);
}

TEST_F(TypedAccessScene, AddComponentOfARefusedTypeGivesNullAndFindingNothingGivesAnEmptyArray)
{
    GameObject* holder = Make("holder");
    {
        ReportCapture log;
        // A game object holds one transform: the object model refuses a second.
        EXPECT_EQ(holder->AddComponent<TavroEngine::Transform>(), nullptr);
        EXPECT_GE(log.Count(), 1u);
    }
    Marker* added = holder->AddComponent<Marker>();
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(TavroEngine::Object::op_Equality(added->get_gameObject(), holder));

    pravik::Array<Unplaced*>* none = TavroEngine::Object::FindObjectsOfType<Unplaced>();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Length(), 0u);
    EXPECT_EQ(TavroEngine::Object::FindObjectOfType<Unplaced>(), nullptr);
    EXPECT_EQ(TavroEngine::Object::FindObjectOfType<Marker>(), added);
}

TEST_F(TypedAccessScene, InstantiatingNullRaisesTheArgumentFailureAndCreatesNothing)
{
    Make("one");
    uint32_t before = TavroEngine::Object::FindObjectsOfType<GameObject>()->Length();
    EXPECT_EQ(
        RaisedMessage([] { TavroEngine::Object::Instantiate<GameObject>(nullptr); }, "ArgumentException"),
        TavroEngine::Object::kInstantiateNullMessage);
    EXPECT_EQ(TavroEngine::Object::FindObjectsOfType<GameObject>()->Length(), before);

    Settings* settings = ScriptableObject::CreateInstance<Settings>();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(TavroEngine::Object::op_Implicit(settings));
}

} // namespace
} // namespace SceneTests
