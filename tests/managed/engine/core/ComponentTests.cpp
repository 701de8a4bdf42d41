// Components and game objects: the generic lookup through the caller's slot
// record, the casts of component arrays, the forwarding to the game object
// and the defaults of the message overloads.
#include <gtest/gtest.h>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "tests/managed/engine/RecordingNatives.h"
#include "tests/managed/engine/TestHelpers.h"

namespace ComponentTests
{
namespace
{
using namespace TavroEngine;
using managed_tests::RecordingNatives;

using managed_tests::Bound;

TEST(Components, GenericLookupReadsTheSlotTheEngineWrote)
{
    managed_tests::NativeRecord& natives = RecordingNatives();
    // The number given to Bound is the id that appears in the recorded calls, which shows which
    // object was passed.
    Transform* found = Bound<Transform>(8);
    natives.componentSlot = found;
    EXPECT_EQ(Bound<Component>(3)->GetComponent<Transform>(), found);
    EXPECT_EQ(Bound<GameObject>(4)->GetComponent<Transform>(), found);
    // An empty slot is a normal answer: the lookup returns null and raises nothing.
    natives.componentSlot = nullptr;
    EXPECT_EQ(Bound<GameObject>(4)->GetComponent<Transform>(), nullptr);
    // Three lookups give three native calls, so no result is kept between them, not even for the
    // same type.
    EXPECT_EQ(natives.calls, (std::vector<std::string>{"Component::GetComponentFastPath(id 3, Transform)",
                                                       "GameObject::GetComponentFastPath(id 4, Transform)",
                                                       "GameObject::GetComponentFastPath(id 4, Transform)"}));
}

TEST(Components, ArraySearchesPassTheirFlagsAndCastTheResult)
{
    managed_tests::NativeRecord& natives = RecordingNatives();
    GameObject* go = Bound<GameObject>(1);
    System::Type* type = pravik::Typeof<Transform>();
    // The elements are declared as Component although the one inside is a Transform. The cast
    // checks the array's own class, so this one passes as Component[].
    auto* components = pravik::Array<Component*>::New({Bound<Transform>(2)});
    natives.result = components;
    // The same pointer comes back: the array is cast, not copied.
    EXPECT_EQ(go->GetComponents(type), components);
    EXPECT_EQ(go->GetComponentsInChildren(type, true), components);
    EXPECT_EQ(go->GetComponentsInParent(type, false), components);
    // Flags: typed array, recursive, include inactive, reverse.
    EXPECT_EQ(natives.calls, (std::vector<std::string>{"GameObject::GetComponentsInternal(0010, null)",
                                                       "GameObject::GetComponentsInternal(0110, null)",
                                                       "GameObject::GetComponentsInternal(0101, null)"}));

    natives.result = nullptr;
    // A null result passes the cast and is returned as null, not as an empty array.
    EXPECT_EQ(go->GetComponents(type), nullptr);
    natives.result = pravik::Array<int32_t>::New(1);
    // The cast fails on the class of the array, before any element is looked at.
    EXPECT_EQ(managed_tests::RaisedMessage([&] { go->GetComponents(type); }, "InvalidCastException"),
              "Unable to cast object of type 'Int32[]' to type 'Component[]'.");
}

TEST(Components, ForwardingReadsTheGameObjectFirst)
{
    managed_tests::NativeRecord& natives = RecordingNatives();
    Component* component = Bound<Component>(5);
    natives.gameObject = nullptr; // none
    EXPECT_EQ(managed_tests::RaisedClass([&] { component->GetComponents(pravik::Typeof<Transform>()); }),
              "NullReferenceException");
    EXPECT_EQ(
        managed_tests::RaisedClass([&] { component->GetComponentInChildren(pravik::Typeof<Transform>()); }),
        "NullReferenceException");
    // Two attempts, two native calls: each stops once the game object turns out to be null, and no
    // search is started.
    EXPECT_EQ(natives.calls.size(), 2u);
    EXPECT_EQ(natives.calls[0], "Component::get_gameObject(id 5)");

    // Cleared because the comparison below is exact and would otherwise still contain the two
    // failed attempts.
    natives.calls.clear();
    natives.gameObject = Bound<GameObject>(6);
    component->GetComponentsInChildren(pravik::Typeof<Transform>());
    // The component passes on no flag for inactive objects, and the search runs without them: the
    // third digit is 0.
    EXPECT_EQ(natives.calls, (std::vector<std::string>{"Component::get_gameObject(id 5)",
                                                       "GameObject::GetComponentsInternal(0100, null)"}));
}

TEST(Components, MessageOverloadsPassNullValueAndOptionZero)
{
    managed_tests::NativeRecord& natives = RecordingNatives();
    Component* c = Bound<Component>(1);
    GameObject* go = Bound<GameObject>(2);
    System::String* name = System::String::New("OnHit");
    c->SendMessage(name);
    // The recorder writes "value" for any object, so this shows that the boxed 1 is passed on, not
    // what it contains.
    c->SendMessage(name, pravik::Box(1));
    // The option must select its own overload. Taken as the message value, it would be recorded as
    // "value, 0" instead of "null, 1".
    c->SendMessage(name, SendMessageOptions::DontRequireReceiver);
    c->SendMessageUpwards(name);
    c->BroadcastMessage(name, SendMessageOptions::DontRequireReceiver);
    // The game object has overloads of its own, and they fill in the same defaults as those of the
    // component.
    go->SendMessage(name);
    EXPECT_EQ(natives.calls, (std::vector<std::string>{
                                 "Component::SendMessage(\"OnHit\", null, 0)",
                                 "Component::SendMessage(\"OnHit\", value, 0)",
                                 "Component::SendMessage(\"OnHit\", null, 1)",
                                 "Component::SendMessageUpwards(\"OnHit\", null, 0)",
                                 "Component::BroadcastMessage(\"OnHit\", null, 1)",
                                 "GameObject::SendMessage(\"OnHit\", null, 0)",
                             }));
}

TEST(GameObjects, ConstructorsCreateThenAddComponentsInArrayOrder)
{
    managed_tests::NativeRecord& natives = RecordingNatives();
    // Without a name the native is given null, not an empty string. The new objects are dropped
    // here, since only the recorded calls matter.
    pravik::New<GameObject>();
    pravik::New<GameObject>(
        System::String::New("a"),
        pravik::Array<System::Type*>::New({pravik::Typeof<Transform>(), pravik::Typeof<Behaviour>()}));
    EXPECT_EQ(managed_tests::RaisedClass(
                  [] {
                      // The cast gives the null the array's type, so that the constructor taking a
                      // list of components is chosen.
                      pravik::New<GameObject>(System::String::New("b"),
                                              static_cast<pravik::Array<System::Type*>*>(nullptr));
                  }),
              "NullReferenceException");
    // The components follow in the order of the array, Transform before Behaviour. The null array
    // is noticed only after the create call, so the exception doesn't prevent or undo the creation
    // of "b".
    EXPECT_EQ(natives.calls, (std::vector<std::string>{
                                 "GameObject::Internal_CreateGameObject(null)",
                                 "GameObject::Internal_CreateGameObject(\"a\")",
                                 "GameObject::Internal_AddComponentWithType(Transform)",
                                 "GameObject::Internal_AddComponentWithType(Behaviour)",
                                 "GameObject::Internal_CreateGameObject(\"b\")", // the object exists first
                             }));
}

} // namespace
} // namespace ComponentTests
