#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingObjectLifetime.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/bindings/BindingCalls.h"
#include "tests/scripting/BehaviourTestSupport.h"

namespace ObjectBindingsTests
{
namespace
{
using Events = std::vector<std::string>;
using ToObject = ScriptingObjectPtr (*)(ScriptingObjectPtr);
using WithType = ScriptingObjectPtr (*)(ScriptingObjectPtr, ScriptingObjectPtr);
using StringOf = ScriptingStringPtr (*)(ScriptingObjectPtr);

std::string Utf8(ScriptingStringPtr text)
{
    return System::String::ToUtf8(reinterpret_cast<System::String*>(text));
}

class ObjectBindings : public BehaviourTest
{
protected:
    static ScriptingObjectPtr TypeOf(ScriptingClassPtr klass) { return ScriptingClassGetTypeObject(klass); }
};

TEST_F(ObjectBindings, NamesTextsAndTheExistenceQuery)
{
    auto getName = Resolve<StringOf>("TavroEngine.Object::get_name()");
    auto setName = Resolve<void (*)(ScriptingObjectPtr, ScriptingStringPtr)>(
        "TavroEngine.Object::set_name(System.String)");
    auto toString = Resolve<StringOf>("TavroEngine.Object::ToString()");
    auto exists =
        Resolve<int32_t (*)(int32_t)>("TavroEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)");
    auto hideFlags = Resolve<int32_t (*)(ScriptingObjectPtr)>("TavroEngine.Object::get_hideFlags()");
    auto setHideFlags = Resolve<void (*)(ScriptingObjectPtr, int32_t)>(
        "TavroEngine.Object::set_hideFlags(TavroEngine.HideFlags)");

    GameObject& hero = MakeGameObject("hero");
    PravikBehaviour* walker = Add<game::Walker>(hero);
    ScriptingObjectPtr gameObject = ScriptingWrapperForObject(&hero);
    ScriptingObjectPtr transform = ScriptingWrapperForObject(hero.FindTransform());
    EXPECT_EQ(Utf8(getName(gameObject)), "hero");
    setName(transform, Text("knight")); // a component names its game object
    EXPECT_EQ(std::string(hero.GetName()), "knight");
    setName(gameObject, nullptr);
    EXPECT_EQ(std::string(hero.GetName()), "");
    setName(gameObject, Text("hero"));

    EXPECT_EQ(Utf8(toString(nullptr)), "null");
    EXPECT_EQ(Utf8(toString(transform)), "hero (TavroEngine.Transform)");
    EXPECT_EQ(Utf8(toString(walker->GetInstance())), "hero (Walker)");

    setHideFlags(transform, 4);
    EXPECT_EQ(hideFlags(transform), 4);

    int32_t id = hero.GetInstanceID();
    EXPECT_EQ(exists(0), 0);
    EXPECT_EQ(exists(id), 1);
    DestroyGameObject(hero);
    EXPECT_EQ(exists(id), 0);
    EXPECT_EQ(Raised([&] { getName(gameObject); }), "NullReferenceException: ");
}

TEST_F(ObjectBindings, ComponentsReachTheirGameObjectAndTransform)
{
    auto getTransform = Resolve<ToObject>("TavroEngine.Component::get_transform()");
    auto getGameObject = Resolve<ToObject>("TavroEngine.Component::get_gameObject()");
    auto byName = Resolve<ScriptingObjectPtr (*)(ScriptingObjectPtr, ScriptingStringPtr)>(
        "TavroEngine.Component::GetComponent(System.String)");
    auto compareTag = Resolve<int32_t (*)(ScriptingObjectPtr, ScriptingStringPtr)>(
        "TavroEngine.Component::CompareTag(System.String)");

    GameObject& hero = MakeGameObject("hero");
    PravikBehaviour* listener = Add<game::Listener>(hero);
    ScriptingObjectPtr self = listener->GetInstance();
    EXPECT_EQ(getTransform(self), ScriptingWrapperForObject(hero.FindTransform()));
    EXPECT_EQ(getGameObject(self), ScriptingWrapperForObject(&hero));
    EXPECT_EQ(byName(self, Text("Transform")), ScriptingWrapperForObject(hero.FindTransform()));

    ScriptingObjectPtr settings = CreateScriptableObjectFromType(TypeOf(Class<game::Settings>()));
    EXPECT_EQ(Raised([&] { getTransform(settings); }),
              "TavroException: The component is not attached to any game object!");
    EXPECT_EQ(getGameObject(settings), nullptr);

    EXPECT_EQ(Raised([&] { compareTag(self, nullptr); }), "NullReferenceException: Tag: tag name is null.");
    EXPECT_EQ(Raised([&] { compareTag(self, Text("NoSuchTag")); }),
              "TavroException: Tag: NoSuchTag is not defined.");
}

TEST_F(ObjectBindings, TheFastPathWritesTheCallersSlotWhenItHasOne)
{
    using Fast = ScriptingObjectPtr (*)(ScriptingObjectPtr, ScriptingObjectPtr, void*);
    auto fast = Resolve<Fast>("TavroEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)");
    auto gameObjectFast =
        Resolve<Fast>("TavroEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)");

    GameObject& hero = MakeGameObject("hero");
    PravikBehaviour* listener = Add<game::Listener>(hero);
    ScriptingObjectPtr self = listener->GetInstance();
    ScriptingObjectPtr slots[2] = {nullptr, reinterpret_cast<ScriptingObjectPtr>(uintptr_t(1))};
    ScriptingObjectPtr found = fast(self, TypeOf(Class<TavroEngine::Transform>()), &slots[1]);
    EXPECT_EQ(found, ScriptingWrapperForObject(hero.FindTransform()));
    EXPECT_EQ(slots[0], found);
    EXPECT_EQ(gameObjectFast(ScriptingWrapperForObject(&hero), TypeOf(Class<game::Listener>()), nullptr),
              self);

    // A destroyed receiver: the slot gets null, then the exception.
    ScriptingObjectPtr transform = ScriptingWrapperForObject(hero.FindTransform());
    DestroyGameObject(hero);
    slots[0] = transform;
    EXPECT_EQ(Raised([&] { fast(transform, TypeOf(Class<TavroEngine::Transform>()), &slots[1]); }),
              "NullReferenceException: ");
    EXPECT_EQ(slots[0], nullptr);
}

TEST_F(ObjectBindings, GameObjectsAreMadeFoundActivatedAndGivenComponents)
{
    auto create = Resolve<ScriptingObjectPtr (*)(ScriptingObjectPtr, ScriptingStringPtr)>(
        "TavroEngine.GameObject::Internal_CreateGameObject(TavroEngine.GameObject,System.String)");
    auto find =
        Resolve<ScriptingObjectPtr (*)(ScriptingStringPtr)>("TavroEngine.GameObject::Find(System.String)");
    auto addComponent =
        Resolve<WithType>("TavroEngine.GameObject::Internal_AddComponentWithType(System.Type)");
    auto setActive =
        Resolve<void (*)(ScriptingObjectPtr, int32_t)>("TavroEngine.GameObject::SetActive(System.Boolean)");
    auto activeSelf = Resolve<int32_t (*)(ScriptingObjectPtr)>("TavroEngine.GameObject::get_activeSelf()");
    auto activeInHierarchy =
        Resolve<int32_t (*)(ScriptingObjectPtr)>("TavroEngine.GameObject::get_activeInHierarchy()");
    auto getTransform = Resolve<ToObject>("TavroEngine.GameObject::get_transform()");
    auto inChildren = Resolve<ScriptingObjectPtr (*)(ScriptingObjectPtr, ScriptingObjectPtr, int32_t)>(
        "TavroEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)");
    auto layer = Resolve<int32_t (*)(ScriptingObjectPtr)>("TavroEngine.GameObject::get_layer()");
    auto setLayer =
        Resolve<void (*)(ScriptingObjectPtr, int32_t)>("TavroEngine.GameObject::set_layer(System.Int32)");

    ScriptingObjectPtr made = ScriptingNewObject(ScriptingClassIDToScriptingClass(GameObject::kClassID));
    ScriptingObjectPtr tied = create(made, nullptr);
    EXPECT_EQ(tied, made);
    auto* native = static_cast<GameObject*>(ScriptingObjectGetCachedPtr(made));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(std::string(native->GetName()), "New Game Object");
    EXPECT_EQ(getTransform(made), ScriptingWrapperForObject(native->FindTransform()));

    GameObject& root = MakeGameObject("root");
    SetParent(*native, root);
    EXPECT_EQ(find(Text("/root/New Game Object")), made);
    EXPECT_EQ(find(Text("/")), nullptr);
    EXPECT_EQ(find(Text("")), nullptr);

    ScriptingObjectPtr walker = addComponent(made, TypeOf(Class<game::Walker>()));
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(EventsOf("New Game Object"), (Events{"Awake", "OnEnable"}));
    ScriptingObjectPtr rootWrapper = ScriptingWrapperForObject(&root);
    EXPECT_EQ(inChildren(rootWrapper, TypeOf(Class<game::Walker>()), 0), walker);

    setActive(rootWrapper, 0);
    EXPECT_EQ(activeSelf(made), 1);
    EXPECT_EQ(activeInHierarchy(made), 0);
    // Children are searched by their own active flag.
    EXPECT_EQ(inChildren(rootWrapper, TypeOf(Class<game::Walker>()), 0), walker);
    setActive(rootWrapper, 1);
    setActive(made, 0);
    EXPECT_EQ(inChildren(rootWrapper, TypeOf(Class<game::Walker>()), 0), nullptr);
    EXPECT_EQ(inChildren(rootWrapper, TypeOf(Class<game::Walker>()), 1), walker);

    setLayer(made, 5);
    EXPECT_EQ(layer(made), 5);
}

} // namespace
} // namespace ObjectBindingsTests
