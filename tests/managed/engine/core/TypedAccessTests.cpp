// The typed forms of lookup, creation, cloning and loading: the flags each
// passes to the engine and how each types what the engine answers.
#include <gtest/gtest.h>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Camera.h"
#include "tests/managed/engine/RecordingNatives.h"
#include "tests/managed/engine/TestHelpers.h"

namespace TypedAccessTests
{
namespace
{
using namespace TavroEngine;
// The native engine's Camera, which a batch's other sources may declare, is
// never the one meant here.
using TavroEngine::Camera;

using managed_tests::RaisedClass;
using managed_tests::RaisedMessage;
using managed_tests::RecordingNatives;
using System::Collections::Generic::List;

using managed_tests::Bound;

TEST(TypedAccess, ArrayAndListFormsPassTheirFlags)
{
    managed_tests::NativeRecord& natives = RecordingNatives();
    GameObject* go = Bound<GameObject>(1);
    auto* list = pravik::New<List<Transform*>>();
    natives.result = pravik::Array<Transform*>::New(0);
    go->GetComponents<Transform>();
    go->GetComponents<Transform>(list);
    go->GetComponentsInChildren<Transform>(true);
    go->GetComponentsInChildren<Transform>(false, list);
    go->GetComponentsInParent<Transform>(true);
    go->GetComponentsInParent<Transform>(false, list);
    // Flags: typed array, recursive, include inactive, upwards. The plain
    // list form is the one whose first flag is off.
    EXPECT_EQ(natives.calls, (std::vector<std::string>{
                                 "GameObject::GetComponentsInternal(1010, null)",
                                 "GameObject::GetComponentsInternal(0010, list)",
                                 "GameObject::GetComponentsInternal(1110, null)",
                                 "GameObject::GetComponentsInternal(1100, list)",
                                 "GameObject::GetComponentsInternal(1111, null)",
                                 "GameObject::GetComponentsInternal(1101, list)",
                             }));

    // A component's forms read its game object first (from the engine once:
    // the component keeps it); its own list form is the engine's.
    natives.calls.clear();
    Component* component = Bound<Component>(2);
    natives.gameObject = go;
    component->GetComponentsInChildren<Transform>();
    component->GetComponentsInParent<Transform>(false, list);
    component->GetComponents<Transform>(list);
    EXPECT_EQ(natives.calls, (std::vector<std::string>{
                                 "Component::get_gameObject(id 2)",
                                 "GameObject::GetComponentsInternal(1100, null)",
                                 "GameObject::GetComponentsInternal(1101, list)",
                                 "Component::GetComponentsForListInternal(id 2, Transform, list)",
                             }));
    // Tied again to another engine object at the same address, the wrapper
    // asks the engine again.
    natives.calls.clear();
    GameObject* other = Bound<GameObject>(5);
    natives.gameObject = other;
    component->m_InstanceID = 4;
    EXPECT_EQ(component->get_gameObject(), other);
    EXPECT_EQ(component->get_gameObject(), other);
    EXPECT_EQ(natives.calls, (std::vector<std::string>{"Component::get_gameObject(id 4)"}));
    // A component the engine names no game object for keeps nothing and raises.
    natives.gameObject = nullptr;
    Component* unattached = Bound<Component>(3);
    EXPECT_EQ(RaisedClass([&] { unattached->GetComponents<Transform>(); }), "NullReferenceException");
    EXPECT_EQ(RaisedClass([&] { unattached->GetComponents<Transform>(); }), "NullReferenceException");
}

TEST(TypedAccess, ResultsThatAreNotATAreCastFailuresNamingBothTypesButAddComponentGivesNull)
{
    managed_tests::NativeRecord& natives = RecordingNatives();
    GameObject* go = Bound<GameObject>(1);
    natives.result = pravik::Array<Component*>::New({Bound<Transform>(2)});
    EXPECT_EQ(RaisedMessage([&] { go->GetComponents<Transform>(); }, "InvalidCastException"),
              "Unable to cast object of type 'Component[]' to type 'Transform[]'.");

    // A clone of another type; a null source reaches no engine call at all.
    natives.calls.clear();
    natives.result = Bound<Transform>(4);
    EXPECT_EQ(
        RaisedMessage([&] { TavroEngine::Object::Instantiate<GameObject>(go); }, "InvalidCastException"),
        "Unable to cast object of type 'Transform' to type 'GameObject'.");
    EXPECT_EQ(
        RaisedMessage([] { TavroEngine::Object::Instantiate<GameObject>(nullptr); }, "ArgumentException"),
        TavroEngine::Object::kInstantiateNullMessage);
    EXPECT_EQ(natives.calls, (std::vector<std::string>{"Object::Internal_CloneSingle(id 1)"}));

    // AddComponent never raises: what is not a T reads as null.
    natives.result = Bound<Component>(5);
    EXPECT_EQ(go->AddComponent<Transform>(), nullptr);
    natives.result = nullptr;
    EXPECT_EQ(go->AddComponent<Transform>(), nullptr);
    natives.result = Bound<Transform>(6);
    EXPECT_EQ(go->AddComponent<Transform>(), natives.result);
}

TEST(TypedAccess, TypedArraysKeepNullsAndStopAtTheFirstElementThatIsNotAT)
{
    EXPECT_EQ(Resources::ToTypedArray<Transform>(nullptr), nullptr);
    Transform* a = Bound<Transform>(1);
    Transform* b = Bound<Transform>(2);
    auto* objects = pravik::Array<TavroEngine::Object*>::New({a, nullptr, b});
    pravik::Array<Transform*>* typed = Resources::ToTypedArray<Transform>(objects);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetClass(), pravik::ClassOf<pravik::Array<Transform*>>());
    ASSERT_EQ(typed->Length(), 3u);
    EXPECT_EQ(typed->Data()[0], a);
    EXPECT_EQ(typed->Data()[1], nullptr);
    EXPECT_EQ(typed->Data()[2], b);

    auto* mixed = pravik::Array<TavroEngine::Object*>::New({a, Bound<GameObject>(3), b});
    EXPECT_EQ(RaisedMessage([&] { Resources::ToTypedArray<Transform>(mixed); }, "InvalidCastException"),
              "Unable to cast object of type 'GameObject' to type 'Transform'.");

    // Finding: the engine's untyped answer becomes an array of T, empty when none.
    managed_tests::NativeRecord& natives = RecordingNatives();
    natives.result = pravik::Array<TavroEngine::Object*>::New(0);
    pravik::Array<Camera*>* none = TavroEngine::Object::FindObjectsOfType<Camera>();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Length(), 0u);
    EXPECT_EQ(none->GetClass(), pravik::ClassOf<pravik::Array<Camera*>>());
    EXPECT_EQ(TavroEngine::Object::FindObjectOfType<Camera>(), nullptr);
    natives.result = pravik::Array<TavroEngine::Object*>::New({a});
    EXPECT_EQ(RaisedClass([] { TavroEngine::Object::FindObjectOfType<Camera>(); }), "InvalidCastException");
    EXPECT_EQ(TavroEngine::Object::FindObjectOfType<Transform>(), a);
}

} // namespace
} // namespace TypedAccessTests
