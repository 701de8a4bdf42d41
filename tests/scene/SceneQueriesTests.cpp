#include "LifetimeStandIns.h"
#include "SceneTest.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/SceneQueries.h"
#include "runtime/scene/TagManager.h"

namespace SceneQueriesTests
{
namespace
{
using SceneQueryTest = SceneTest;

GameObject& MakeChildOf(const char* name, GameObject& parent)
{
    GameObject& child = MakeObject(name);
    TransformOf(child).SetParent(&TransformOf(parent));
    return child;
}

// Uses EXPECT and not ASSERT, which can't be used in a function that returns a value; on failure
// the caller gets null and the test prints the engine's error text.
Component* Add(GameObject& gameObject, const char* className)
{
    EngineString error;
    Component* component = AddComponentByName(gameObject, className, error);
    EXPECT_NE(component, nullptr) << error;
    return component;
}
} // namespace

TEST_F(SceneQueryTest, PathsRunFromTheRootAndTheLogFormQuotesThem)
{
    GameObject& a = MakeObject("A");
    GameObject& b = MakeChildOf("B", a);
    GameObject& c = MakeChildOf("C", b);
    EXPECT_EQ(GetHierarchyPath(c.FindTransform()), "A/B/C");
    EXPECT_EQ(GetHierarchyPath(&a), "A");
    EXPECT_EQ(FormatHierarchyPathForLog(c.FindTransform()), "Scene hierarchy path \"A/B/C\"");
    Object* texture = CreateObjectOfClass(TestTexture::kClassID);
    EXPECT_EQ(GetHierarchyPath(texture), "");
    EXPECT_EQ(FormatHierarchyPathForLog(texture), "");
    EXPECT_EQ(GetHierarchyPath(nullptr), "");
    DestroyObjectUnchecked(texture);
}

TEST_F(SceneQueryTest, TheTextFormNamesTheObjectAndItsType)
{
    FakeLifetimeScripting scripting;
    FakeScriptClass tower{"Game.Battle", "Tower"};
    FakeScriptClass global{"", "Hud"};
    GameObject& cube = MakeObject("Cube");
    auto* script = static_cast<ScriptBehaviourStandIn*>(Add(cube, "PravikBehaviour"));
    script->scriptClass = AsScriptClass(tower);
    EXPECT_EQ(ObjectToString(cube.FindTransform()), "Cube (TavroEngine.Transform)");
    EXPECT_EQ(ObjectToString(&cube), "Cube (TavroEngine.GameObject)");
    EXPECT_EQ(ObjectToString(script), "Cube (Game.Battle.Tower)");
    // With an empty namespace the type is written alone, as Hud and not as .Hud.
    script->scriptClass = AsScriptClass(global);
    EXPECT_EQ(ObjectToString(script), "Cube (Hud)");
    EXPECT_EQ(ObjectToString(nullptr), "null");
}

TEST_F(SceneQueryTest, TagsFindActiveGameObjectsAndTheEnabledMainCamera)
{
    GameObject& first = MakeObject("First");
    GameObject& hidden = MakeObject("Hidden");
    GameObject& second = MakeObject("Second");
    MakeObject("Untagged");
    for (GameObject* gameObject : {&first, &hidden, &second})
        gameObject->SetTag(20000);
    hidden.SetActive(false);
    dynamic_array<GameObject*> found(kMemTempAlloc);
    FindGameObjectsWithTag(20000, found);
    EXPECT_EQ(std::vector<GameObject*>(found.begin(), found.end()),
              (std::vector<GameObject*>{&first, &second}));
    found.clear();
    // Tag 0 matches nothing, even though the object named Untagged never had a tag set.
    FindGameObjectsWithTag(0, found);
    EXPECT_TRUE(found.empty());

    EXPECT_EQ(FindMainCamera(), nullptr);
    // Made before the enabled camera and given the same tag, so a lookup that ignored the enabled
    // flag could return this one.
    GameObject& off = MakeObject("Off");
    auto* offCamera = static_cast<Behaviour*>(Add(off, "Camera"));
    offCamera->SetEnabled(false);
    off.SetTag(5);
    GameObject& on = MakeObject("On");
    Component* onCamera = Add(on, "Camera");
    on.SetTag(5);
    EXPECT_EQ(FindMainCamera(), onCamera);
    // The camera stays enabled, but its game object is now inactive, which is enough to rule it
    // out.
    on.SetActive(false);
    EXPECT_EQ(FindMainCamera(), nullptr);
}

TEST_F(SceneQueryTest, ComponentsAreFoundBelowAndAbove)
{
    GameObject& root = MakeObject("Root");
    Component* rootCamera = Add(root, "Camera");
    GameObject& middle = MakeChildOf("Middle", root);
    GameObject& leaf = MakeChildOf("Leaf", middle);
    Component* leafCamera = Add(leaf, "Camera");
    // Leaf's own flag is not changed; it becomes inactive through its parent, so its camera shows
    // up only when inactive objects are included.
    middle.SetActive(false);

    dynamic_array<Component*> found(kMemTempAlloc);
    GetComponentsInChildren(root, false, Behaviour::kClassID, found);
    EXPECT_EQ(std::vector<Component*>(found.begin(), found.end()), std::vector<Component*>{rootCamera});
    found.clear();
    GetComponentsInChildren(root, true, Behaviour::kClassID, found);
    EXPECT_EQ(std::vector<Component*>(found.begin(), found.end()),
              (std::vector<Component*>{rootCamera, leafCamera}));

    // The search begins at the object itself, so leaf finds its own camera; middle has none and
    // goes up to root's.
    EXPECT_EQ(FindComponentInParents(leaf, CameraStandIn::kClassID), leafCamera);
    EXPECT_EQ(FindComponentInParents(middle, CameraStandIn::kClassID), rootCamera);
    EXPECT_EQ(FindComponentInParents(middle, Behaviour::kClassID), nullptr); // exact class only
}

TEST_F(SceneQueryTest, AScriptLookupMatchesTheScriptsClass)
{
    FakeLifetimeScripting scripting;
    FakeScriptClass tower{"", "Tower"};
    FakeScriptClass other{"", "Other"};
    GameObject& holder = MakeObject("Holder");
    auto* script = static_cast<ScriptBehaviourStandIn*>(Add(holder, "PravikBehaviour"));
    script->scriptClass = AsScriptClass(tower);
    EXPECT_EQ(GetComponentOfClassOrScript(holder, ClassID::kPravikBehaviour, AsScriptClass(tower)), script);
    EXPECT_EQ(GetComponentOfClassOrScript(holder, ClassID::kPravikBehaviour, AsScriptClass(other)), nullptr);
    EXPECT_EQ(GetComponentOfClassOrScript(holder, ClassID::kPravikBehaviour, nullptr), nullptr);
    // For a class other than the script behaviour, a null script class is accepted and derived
    // classes match, so Component finds the Transform.
    EXPECT_EQ(GetComponentOfClassOrScript(holder, Component::kClassID, nullptr), holder.FindTransform());
}

TEST_F(SceneQueryTest, EveryActiveGameObjectHearsTheMessage)
{
    MakeRecordedObject("One");
    GameObject& off = MakeRecordedObject("Off");
    MakeRecordedObject("Two");
    off.SetActive(false);
    // Creating and deactivating the recorders can log awake and deactivate entries; they are
    // cleared so only the message remains.
    ClearEvents();
    MessageData data;
    SendMessageToEveryActiveGameObject(kOnLayersChanged, data);
    EXPECT_EQ(EventsOf("One"), Strings({"layers"}));
    EXPECT_EQ(EventsOf("Two"), Strings({"layers"}));
    EXPECT_TRUE(EventsOf("Off").empty());
}

TEST_F(SceneQueryTest, TagNamesResolveThroughTheTagManager)
{
    int32_t tag = 0;
    EXPECT_EQ(TagNameToTag(nullptr, tag), TagLookup::kNameIsNull);
    EXPECT_EQ(TagNameToTag("MainCamera", tag), TagLookup::kNotDefined); // no manager loaded
    TagManager* tags = static_cast<TagManager*>(CreateObjectOfClass(TagManager::kClassID));
    // Reset fills in the built-in tags, among them MainCamera, whose number 5 is the one the main
    // camera test sets by hand.
    tags->Reset();
    SetManagerPtrInTable(kManagerTagManager, tags);
    EXPECT_EQ(TagNameToTag("MainCamera", tag), TagLookup::kFound);
    EXPECT_EQ(tag, 5);
    EXPECT_EQ(TagNameToTag("Dragon", tag), TagLookup::kNotDefined);
    // The slot is cleared first, so the table never points at a destroyed manager.
    SetManagerPtrInTable(kManagerTagManager, nullptr);
    DestroyObjectUnchecked(tags);
}
} // namespace SceneQueriesTests
