/*
 * Checks the ties between native engine objects and their managed counterparts: wrappers, class
 * lookups, script class records, searches and scriptable objects. A native object leads to its
 * managed one through ScriptingWrapperForObject, and the managed one leads back through its cached
 * pointer. Searches start from a managed type object and return one managed object or a managed
 * array, whose elements are followed back to native components where names are compared. The
 * fixtures share the behaviour base with its object makers, event list and log. Depending on the
 * call, a refusal shows as null, -1, a log text or a managed exception.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/pravik/Exception.h"
#include "platform/pravik/String.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/scene/ComponentScripting.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/ComponentSearch.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScriptCache.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingManager.h"
#include "runtime/scripting/ScriptingObjectLifetime.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/scripting/BehaviourTestSupport.h"

namespace ScriptObjectBridgeTests
{
namespace
{
using Events = std::vector<std::string>;

class ScriptWrappers : public BehaviourTest
{
};

TEST_F(ScriptWrappers, AnObjectHasOneWrapperOfItsManagedClassUntilItIsDestroyed)
{
    GameObject& hero = MakeGameObject("hero");
    Transform* transform = hero.FindTransform();
    ScriptingObjectPtr wrapper = ScriptingWrapperForObject(transform);
    ASSERT_NE(wrapper, nullptr);
    // Asking again must not make a second wrapper, or managed code could hold two references to
    // one object that do not compare equal.
    EXPECT_EQ(ScriptingWrapperForObject(transform), wrapper);
    EXPECT_EQ(ScriptingObjectGetClass(wrapper), Class<TavroEngine::Transform>());
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), transform);
    // The ID leads to the same wrapper as the pointer does. A null pointer and the ID 0 both stand
    // for no object.
    EXPECT_EQ(ScriptingWrapperForInstanceID(transform->GetInstanceID()), wrapper);
    EXPECT_EQ(ScriptingWrapperForObject(nullptr), nullptr);
    EXPECT_EQ(ScriptingWrapperForInstanceID(0), nullptr);

    // Taken before the destruction, after which the native transform must not be touched.
    int32_t instanceID = transform->GetInstanceID();
    DestroyGameObject(hero);
    // The managed side outlives the native one. Its ID stays, while the cached pointer is cleared,
    // so a managed reference that is kept longer finds null and not freed memory.
    auto* managed = reinterpret_cast<TavroEngine::Object*>(wrapper);
    EXPECT_EQ(managed->m_InstanceID, instanceID);
    EXPECT_EQ(managed->m_CachedPtr.m_value, nullptr);
}

TEST_F(ScriptWrappers, AScriptBehaviourIsItsScriptInstanceAndWithoutOneHasNoWrapper)
{
    GameObject& hero = MakeGameObject("hero");
    PravikBehaviour* walker = Add<game::Walker>(hero);
    // A script gets no separate wrapper: the instance of the user's class takes that place.
    EXPECT_EQ(ScriptingWrapperForObject(walker), walker->GetInstance());
    // NotAScript gives the component no script instance, so if the component exists at all, it has
    // nothing managed to return.
    PravikBehaviour* broken = AddScript(hero, Class<game::NotAScript>());
    if (broken != nullptr) // the add may be refused outright
    {
        EXPECT_EQ(ScriptingWrapperForObject(broken), nullptr);
    }
}

// Both threads ask at once; the tie under the object mutex leaves one wrapper.
TEST_F(ScriptWrappers, TwoThreadsAskingAtOnceGetTheSameWrapper)
{
    GameObject& hero = MakeGameObject("hero");
    Transform* transform = hero.FindTransform();
    // One element for each thread, so the two write nothing in common, and the results are read
    // only after both joins.
    ScriptingObjectPtr seen[2] = {nullptr, nullptr};
    ScriptingGCHandle handles[2] = {0, 0};
    auto ask = [&](int index)
    {
        // A new native thread has to be attached to the runtime before it works with managed
        // objects, and it has to detach itself before it ends.
        ScriptingAttachThreadCounted(ScriptingGetDomain());
        seen[index] = ScriptingWrapperForObject(transform);
        // The handle keeps the wrapper alive after the thread has detached, so a collection cannot
        // remove it before the comparisons.
        handles[index] = ScriptingGCHandleNew(seen[index]);
        ScriptingDetachThreadCounted();
    };
    std::thread first(ask, 0);
    std::thread second(ask, 1);
    first.join();
    second.join();
    EXPECT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    // A third request, after the race, shows that the wrapper both threads got is also the one
    // that was kept.
    EXPECT_EQ(ScriptingWrapperForObject(transform), seen[0]);
    ScriptingGCHandleFree(handles[0]);
    ScriptingGCHandleFree(handles[1]);
}

TEST_F(ScriptWrappers, ManagedClassesMapToTheEngineClassesTheyStandFor)
{
    struct Row
    {
        const char* what;
        ScriptingClassPtr klass;
        int32_t classID;
    };
    // User scripts map to PravikBehaviour whatever their own name is, and scriptable objects count
    // as scripts too. The managed GameObject gives -1 here because it does not derive from the
    // managed Object.
    const Row rows[] = {
        {"a user script", Class<game::Walker>(), PravikBehaviour::kClassID},
        {"a scriptable object", Class<game::Settings>(), PravikBehaviour::kClassID},
        {"ScriptableObject", Class<TavroEngine::ScriptableObject>(), PravikBehaviour::kClassID},
        {"the managed Transform", Class<TavroEngine::Transform>(), Transform::kClassID},
        {"a script named like an engine class", Class<game::ScriptNamedTransform>(),
         PravikBehaviour::kClassID},
        {"outside Object's hierarchy", Class<TavroEngine::GameObject>(), -1},
        {"a plain class", Class<game::NotAScript>(), -1},
        {"null", nullptr, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ScriptingClassToClassID(row.klass), row.classID) << row.what;
}

// The bridge remembers the class it found last: classes that do and do not
// name an engine class, asked by turns, each get their own answer.
TEST_F(ScriptWrappers, EngineClassIDsOfManagedClassesAskedByTurns)
{
    struct Row
    {
        const char* what;
        ScriptingClassPtr klass;
        int32_t classID;
    };
    // Here a script named like the transform gets the transform's ID and the managed GameObject
    // gets an ID of its own, both unlike ScriptingClassToClassID. The order matters: a repeat, a
    // hit after a miss and a hit after null would each show a remembered answer given to the wrong
    // class.
    const Row rows[] = {
        {"the managed Transform", Class<TavroEngine::Transform>(), Transform::kClassID},
        {"the managed Transform again", Class<TavroEngine::Transform>(), Transform::kClassID},
        {"a plain class", Class<game::NotAScript>(), -1},
        {"the managed Transform after a miss", Class<TavroEngine::Transform>(), Transform::kClassID},
        {"the managed GameObject", Class<TavroEngine::GameObject>(), GameObject::kClassID},
        {"a script named like an engine class", Class<game::ScriptNamedTransform>(), Transform::kClassID},
        {"null", nullptr, -1},
        {"the managed GameObject after null", Class<TavroEngine::GameObject>(), GameObject::kClassID},
    };
    IComponentScripting& hooks = GetComponentScripting();
    // The second pass begins with GameObject as the class asked for last, a start the first pass
    // does not have.
    for (int pass = 0; pass < 2; ++pass)
        for (const Row& row : rows)
            EXPECT_EQ(hooks.EngineClassIDOf(row.klass), row.classID) << row.what << ", pass " << pass;
}

// "Assembly - Game.dll::Enemy99337" and "...Enemy164250" hash alike.
TEST_F(ScriptWrappers, ClassRecordsAreKeptByTheFullKeyAndReleasedByIdentity)
{
    EngineString keyA("Assembly - Game.dll::Enemy99337");
    EngineString keyB("Assembly - Game.dll::Enemy164250");
    // If the hashes differed, the two keys would not collide and the rest would prove nothing,
    // hence the assert.
    ASSERT_EQ(HashScriptClassKey(keyA), HashScriptClassKey(keyB));
    ScriptingManager& manager = GetScriptingManager();
    // Each acquire adds a holder that has to be paired with a Release on the record. The test
    // needs no class behind the keys, so the other arguments are null.
    PravikScriptCache* a = manager.AcquireScriptCache(keyA, nullptr, nullptr);
    PravikScriptCache* b = manager.AcquireScriptCache(keyB, nullptr, nullptr);
    // Same hash, separate records: the text of the key decides.
    EXPECT_NE(a, b);
    EXPECT_EQ(manager.FindScriptCache(keyA), a);
    EXPECT_EQ(manager.FindScriptCache(keyB), b);
    // A record that is not the key's registered one is never dropped for it.
    manager.ReleaseScriptCache(keyA, b);
    EXPECT_EQ(manager.FindScriptCache(keyA), a);
    // The same record comes back with a second holder, which is why a is released twice below.
    EXPECT_EQ(manager.AcquireScriptCache(keyA, nullptr, nullptr), a);
    a->Release();
    a->Release(); // the last holder: the entry goes with it
    EXPECT_EQ(manager.FindScriptCache(keyA), nullptr);
    // Removing the entry of keyA must leave its neighbour with the same hash in place. The earlier
    // release under the wrong key did not cost b its holder either.
    EXPECT_EQ(manager.FindScriptCache(keyB), b);
    b->Release();
    EXPECT_EQ(manager.FindScriptCache(keyB), nullptr);
}

class ComponentSearches : public BehaviourTest
{
protected:
    static ScriptingObjectPtr TypeOf(ScriptingClassPtr klass) { return ScriptingClassGetTypeObject(klass); }
    // Turns a search result into the names of the game objects found, in array order. A null array
    // gives no names. Elements with a native side must be components on a game object, because
    // GetGameObjectPtr is followed without a check and gives null for a scriptable object.
    static std::vector<std::string> NamesIn(ScriptingObjectPtr array)
    {
        std::vector<std::string> names;
        auto* managed = reinterpret_cast<ScriptingArrayPtr>(array);
        for (uint32_t i = 0; managed != nullptr && i < ScriptingArrayLength(managed); ++i)
        {
            ScriptingObjectPtr element =
                static_cast<ScriptingObjectPtr>(*ScriptingArrayPointerElementAddress(managed, i));
            auto* native = static_cast<Component*>(ScriptingObjectGetCachedPtr(element));
            // An element without a native side is listed as "null", so it shows up in the
            // comparison instead of ending the test.
            names.push_back(native != nullptr ? native->GetGameObjectPtr()->GetName() : "null");
        }
        return names;
    }
};

TEST_F(ComponentSearches, SearchesVisitTheGameObjectThenActiveChildrenDepthFirst)
{
    GameObject& root = MakeGameObject("root");
    GameObject& child = MakeGameObject("child");
    GameObject& hidden = MakeGameObject("hidden");
    GameObject& deep = MakeGameObject("deep");
    SetParent(child, root);
    SetParent(hidden, root);
    SetParent(deep, child);
    for (GameObject* object : {&root, &child, &hidden, &deep})
        Add<game::Listener>(*object);
    // The Listener stays on the object, so a search that includes inactive objects can still find
    // it.
    hidden.Deactivate(kNormalDeactivate);

    struct Row
    {
        const char* what;
        GameObject* from;
        bool recursive;
        bool includeInactive;
        int32_t upwards;
        Events found;
    };
    // The inactive flag applies to what is reached below the start, not to the start itself:
    // hidden finds itself without it. With inactive objects included, deep comes before hidden,
    // because the branch below child is finished before root's next child is visited.
    const Row rows[] = {
        {"only itself", &root, false, false, 0, {"root"}},
        {"an inactive object itself", &hidden, false, false, 0, {"hidden"}},
        {"children, active only", &root, true, false, 0, {"root", "child", "deep"}},
        {"children, inactive too", &root, true, true, 0, {"root", "child", "deep", "hidden"}},
        {"parents", &deep, true, false, 1, {"deep", "child", "root"}},
    };
    for (const Row& row : rows)
    {
        ComponentSearchRequest request;
        request.gameObject = row.from;
        request.type = TypeOf(Class<game::Listener>());
        request.recursive = row.recursive;
        request.includeInactive = row.includeInactive;
        request.upwards = row.upwards;
        request.arrayOfSearchType = true;
        EXPECT_EQ(NamesIn(FindComponentsByType(request)), row.found) << row.what;
        // The same search again, now for one result: it returns the managed component itself and
        // not an array with one element.
        request.single = true;
        ScriptingObjectPtr first = FindComponentsByType(request);
        // In each row the first match sits on the starting object. Component 0 is its transform,
        // so the Listener added to it is component 1.
        EXPECT_EQ(first, static_cast<PravikBehaviour*>(row.from->GetComponentAt(1))->GetInstance())
            << row.what;
    }
}

TEST_F(ComponentSearches, EngineClassesMatchByDerivationAndScriptsByTheirClass)
{
    GameObject& hero = MakeGameObject("hero");
    PravikBehaviour* listener = Add<game::Listener>(hero);
    PravikBehaviour* rival = Add<game::Rival>(hero);
    // One request is reused with a new type each time; the other fields keep their defaults, and
    // hero has no children that could add matches.
    ComponentSearchRequest request;
    request.gameObject = &hero;
    request.type = TypeOf(Class<TavroEngine::Component>());
    EXPECT_EQ(NamesIn(FindComponentsByType(request)).size(), 3u); // the transform and both scripts
    // The transform is a component but not a behaviour, so the count drops from 3 to 2.
    request.type = TypeOf(Class<TavroEngine::Behaviour>());
    EXPECT_EQ(NamesIn(FindComponentsByType(request)).size(), 2u);
    request.type = TypeOf(Class<TavroEngine::PravikBehaviour>());
    EXPECT_EQ(NamesIn(FindComponentsByType(request)).size(), 2u);

    // The fast search returns the very wrapper or script instance that the object already has, and
    // null for a class that is not on it.
    EXPECT_EQ(FindComponentByTypeFast(hero, TypeOf(Class<TavroEngine::Transform>())),
              ScriptingWrapperForObject(hero.FindTransform()));
    EXPECT_EQ(FindComponentByTypeFast(hero, TypeOf(Class<game::Rival>())), rival->GetInstance());
    EXPECT_EQ(FindComponentByTypeFast(hero, TypeOf(Class<game::Walker>())), nullptr);

    // Engine classes and scripts can both be found by name. A name that is not on the object and
    // an empty name give null.
    EXPECT_EQ(GetComponentByName(hero, "Transform"), ScriptingWrapperForObject(hero.FindTransform()));
    EXPECT_EQ(GetComponentByName(hero, "Walker"), nullptr);
    EXPECT_EQ(GetComponentByName(hero, ""), nullptr);
    // Either script is accepted, so the test leaves open which of the two comes back.
    ScriptingObjectPtr byName = GetComponentByName(hero, "Listener");
    EXPECT_TRUE(byName == listener->GetInstance() || byName == rival->GetInstance());
}

TEST_F(ComponentSearches, MoreMatchesThanAFewAreAllFoundInOrder)
{
    GameObject& root = MakeGameObject("root");
    // Each game object has a transform, so the search finds root and its 40 children, 41 in all,
    // with no scripts added. Root comes first and the children follow in the order they were
    // attached.
    Events expected = {"root"};
    for (int i = 0; i < 40; ++i)
    {
        const std::string name = "child " + std::to_string(i);
        GameObject& child = MakeGameObject(name.c_str());
        SetParent(child, root);
        expected.push_back(name);
    }
    ComponentSearchRequest request;
    request.gameObject = &root;
    request.type = TypeOf(Class<TavroEngine::Transform>());
    request.recursive = true;
    request.arrayOfSearchType = true;
    EXPECT_EQ(NamesIn(FindComponentsByType(request)), expected);
}

TEST_F(ComponentSearches, ANullTypeIsRefusedWithAnArgumentException)
{
    GameObject& hero = MakeGameObject("hero");
    // The type is left unset, and that is the null being refused.
    ComponentSearchRequest request;
    request.gameObject = &hero;
    // Stays empty if nothing is raised, so the comparison at the end also fails when the exception
    // is missing.
    std::string message;
    try
    {
        FindComponentsByType(request);
    }
    catch (const pravik::ManagedException& exception)
    {
        message = System::String::ToUtf8(exception.Get()->get_Message());
    }
    EXPECT_EQ(message, "Type cannot be null.");
}

class ScriptableObjects : public BehaviourTest
{
};

TEST_F(ScriptableObjects, CreationAwakensAndEnablesThemWithoutGameObject)
{
    ScriptingObjectPtr settings =
        CreateScriptableObjectFromType(ScriptingClassGetTypeObject(Class<game::Settings>()));
    ASSERT_NE(settings, nullptr);
    auto* native = static_cast<PravikBehaviour*>(ScriptingObjectGetCachedPtr(settings));
    ASSERT_NE(native, nullptr);
    // Unlike a component it belongs to no game object, so code that handles behaviours in general
    // has to expect null here.
    EXPECT_EQ(native->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(native->GetScriptType(), kScriptTypeScriptableObject);
    // There is no name to note, which leaves the part before the colon empty. Both events come
    // from the creation itself, as no frame has run.
    EXPECT_EQ(ManagedEvents(), (Events{":Awake", ":OnEnable"}));
    EXPECT_EQ(CreateScriptableObjectFromType(nullptr), nullptr);
}

TEST_F(ScriptableObjects, CreationByNameReportsWhatItCannotMake)
{
    GameObject& hero = MakeGameObject("hero");
    Add<game::Walker>(hero); // gives Walker a script asset
    m_Log.Clear();
    // No script has this name, so the creation ends at the lookup.
    EXPECT_EQ(CreateScriptableObjectByName("NoSuchScript"), nullptr);
    EXPECT_TRUE(
        m_Log.Contains("Instance of NoSuchScript couldn't be created because there is no script with that "
                       "name."));
    // This time the script is found and its class rules it out, so the result is null again but
    // the log gives a different reason.
    EXPECT_EQ(CreateScriptableObjectByName("Walker"), nullptr);
    EXPECT_TRUE(
        m_Log.Contains("Instance of Walker couldn't be created. The the script class needs to derive from "
                       "ScriptableObject."));
}

TEST_F(ScriptableObjects, NewFromManagedCodeWarnsAndStillGivesAWorkingObject)
{
    // Allocation and binding are separate steps here: the managed object exists first and gets its
    // native side from BindScriptableObject. The warning does not stop the binding.
    ScriptingObjectPtr made = ScriptingNewObject(Class<game::Settings>());
    BindScriptableObject(made);
    EXPECT_TRUE(
        m_Log.Contains("Settings must be instantiated using the ScriptableObject.CreateInstance method "
                       "instead of new Settings."));
    auto* native = static_cast<PravikBehaviour*>(ScriptingObjectGetCachedPtr(made));
    ASSERT_NE(native, nullptr);
    // The native side must point back at the object that was passed in, not at another instance
    // made for it.
    EXPECT_EQ(native->GetInstance(), made);
    // Emptied so that the count covers the second bind alone.
    m_Log.Clear();
    BindScriptableObject(made); // already bound: nothing
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(ScriptableObjects, ObjectSearchesByTypeKeepTheInstanceIDOrderAndRefuseForeignTypes)
{
    GameObject& first = MakeGameObject("first");
    GameObject& second = MakeGameObject("second");
    GameObject& hidden = MakeGameObject("hidden");
    PravikBehaviour* a = Add<game::Listener>(first);
    PravikBehaviour* b = Add<game::Listener>(second);
    Add<game::Listener>(hidden);
    hidden.Deactivate(kNormalDeactivate);
    // The Listener on hidden exists, but its game object is inactive, so this option finds only
    // the other two.
    auto* found = reinterpret_cast<ScriptingArrayPtr>(FindObjectsOfTypeFromScript(
        ScriptingClassGetTypeObject(Class<game::Listener>()), kFindSceneObjectsOnly));
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(ScriptingArrayLength(found), 2u);
    // Ascending instance IDs (objects made at run time count downwards).
    PravikBehaviour* lower = a->GetInstanceID() < b->GetInstanceID() ? a : b;
    // The object made first can have the higher ID, so the expected order is worked out from the
    // IDs and not from the order of creation.
    PravikBehaviour* higher = lower == a ? b : a;
    EXPECT_EQ(static_cast<ScriptingObjectPtr>(*ScriptingArrayPointerElementAddress(found, 0)),
              lower->GetInstance());
    EXPECT_EQ(static_cast<ScriptingObjectPtr>(*ScriptingArrayPointerElementAddress(found, 1)),
              higher->GetInstance());
    // The wider option also brings in the Listener on the inactive object, which makes three.
    found = reinterpret_cast<ScriptingArrayPtr>(FindObjectsOfTypeFromScript(
        ScriptingClassGetTypeObject(Class<game::Listener>()), kFindObjectsIncludingAssets));
    EXPECT_EQ(ScriptingArrayLength(found), 3u);

    // A type that cannot be searched for gives null and a log entry, neither an empty array nor an
    // exception as in FindComponentsByType.
    EXPECT_EQ(FindObjectsOfTypeFromScript(ScriptingClassGetTypeObject(Class<game::NotAScript>()), 1),
              nullptr);
    EXPECT_TRUE(
        m_Log.Contains("FindAllObjectsOfType: The type has to be derived from TavroEngine.Object. Type is "
                       "NotAScript."));
    EXPECT_EQ(FindObjectsOfTypeFromScript(nullptr, 1), nullptr);
    EXPECT_TRUE(m_Log.Contains("FindAllObjectsOfType: Invalid Type"));
}

TEST_F(ScriptableObjects, OnlyAssetsCanBeUnloaded)
{
    GameObject& hero = MakeGameObject("hero");
    // A game object made at run time is no asset, so the call is refused with a log entry.
    UnloadAssetFromScript(&hero);
    EXPECT_TRUE(m_Log.Contains("UnloadAsset can only be used on assets;"));
    // Null has to be accepted as well; the call only needs to return.
    UnloadAssetFromScript(nullptr);
}

} // namespace
} // namespace ScriptObjectBridgeTests
