#include "SceneTestSupport.h"

#include <algorithm>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/RuntimeSceneManager.h"

namespace
{
std::vector<std::string> g_Events;

// The cast is valid because every receiver here is a Component subclass. The detached case covers
// a component whose game object pointer was already cleared, as DestroyHierarchy does before it
// destroys one.
std::string OwnerName(Object* receiver)
{
    Component* component = static_cast<Component*>(receiver);
    return component->GetGameObjectPtr() != nullptr ? component->GetGameObjectPtr()->GetName() : "<detached>";
}

void Record(Object* receiver, const std::string& what)
{
    g_Events.push_back(OwnerName(receiver) + ":" + what);
}

void OnTransformChanged(Object* receiver, int, MessageData& data)
{
    char text[64];
    // The value is written in hex: an intValue of 10 on Cube gives "Cube:changed 0xA".
    std::snprintf(text, sizeof(text), "changed 0x%X", unsigned(data.intValue));
    Record(receiver, text);
    Recorder* recorder = static_cast<Recorder*>(receiver);
    if (auto hook = recorder->transformChangedHook)
    {
        // Cleared before the call, because a hook that changes the transform again would re-enter
        // this handler and call itself without end.
        recorder->transformChangedHook = nullptr;
        hook(*recorder);
    }
}
void OnParentChanged(Object* receiver, int, MessageData&)
{
    Record(receiver, "parent");
}
void OnBeforeParentChanged(Object* receiver, int, MessageData&)
{
    Record(receiver, "before parent");
}
void OnChildrenChanged(Object* receiver, int, MessageData&)
{
    Record(receiver, "children");
}
void OnDidAdd(Object* receiver, int, MessageData& data)
{
    Object* added = static_cast<Object*>(data.pointerValue);
    Record(receiver, std::string("added ") + GetObjectRegistry().ClassNameOf(added->GetClassID()));
}
void OnDidRemove(Object* receiver, int, MessageData& data)
{
    // The sender must pass the component while it still exists, since its class ID is read here.
    Object* removed = static_cast<Object*>(data.pointerValue);
    Record(receiver, std::string("removed ") + GetObjectRegistry().ClassNameOf(removed->GetClassID()));
}
void OnLayers(Object* receiver, int, MessageData&)
{
    Record(receiver, "layers");
}
void OnDimensions(Object* receiver, int, MessageData&)
{
    Record(receiver, "dimensions");
}
void OnRectRemoved(Object* receiver, int, MessageData&)
{
    Record(receiver, "rect removed");
}

void RecorderInitialize()
{
    AddMessageHandler(Recorder::kClassID, kOnTransformChanged, &OnTransformChanged,
                      MessageIdentifier::kIntParameter);
    AddMessageHandler(Recorder::kClassID, kOnTransformParentChanged, &OnParentChanged, 0);
    AddMessageHandler(Recorder::kClassID, kOnBeforeTransformParentChanged, &OnBeforeParentChanged, 0);
    AddMessageHandler(Recorder::kClassID, kOnTransformChildrenChanged, &OnChildrenChanged, 0);
    AddMessageHandler(Recorder::kClassID, kOnDidAddComponent, &OnDidAdd, 0);
    AddMessageHandler(Recorder::kClassID, kOnDidRemoveComponent, &OnDidRemove, 0);
    AddMessageHandler(Recorder::kClassID, kOnLayersChanged, &OnLayers, 0);
    AddMessageHandler(Recorder::kClassID, kOnRectTransformDimensionsChange, &OnDimensions, 0);
    AddMessageHandler(Recorder::kClassID, kOnRectTransformRemoved, &OnRectRemoved, 0);
}

void ParentListenerInitialize()
{
    AddMessageHandler(ParentListener::kClassID, kOnTransformParentChanged, &OnParentChanged, 0);
}

} // namespace

IMPLEMENT_STAND_IN_CLASS(Recorder, &RecorderInitialize, nullptr, nullptr)
IMPLEMENT_STAND_IN_CLASS(ParentListener, &ParentListenerInitialize, nullptr, nullptr)

void Recorder::OnLoaded(int awakeMode)
{
    // The base class runs first, so the log entry and the hook come after its part of the loading.
    Component::OnLoaded(awakeMode);
    Record(this, "awake " + std::to_string(awakeMode));
    if (auto hook = onLoadedHook)
    {
        onLoadedHook = nullptr;
        hook(*this);
    }
}

void Recorder::Deactivate(int mode)
{
    Record(this, "deactivate " + std::to_string(mode));
    if (auto hook = deactivateHook)
    {
        deactivateHook = nullptr;
        hook(*this);
    }
}

void ParentListener::Deactivate(int mode)
{
    Record(this, "listener deactivate " + std::to_string(mode));
}

std::vector<std::string>& Events()
{
    return g_Events;
}

void ClearEvents()
{
    g_Events.clear();
}

std::vector<std::string> EventsOf(const std::string& gameObjectName)
{
    std::vector<std::string> out;
    // The colon is part of the prefix, so asking for "On" does not pick up "One:layers"; for "One"
    // the result is "layers".
    std::string prefix = gameObjectName + ":";
    for (const std::string& e : g_Events)
        if (e.compare(0, prefix.size(), prefix) == 0)
            out.push_back(e.substr(prefix.size()));
    return out;
}

SceneRootList& TestScene()
{
    RuntimeSceneManager& manager = GetRuntimeSceneManager();
    SceneRecord* scene = manager.GetActiveScene();
    // Makes a scene only when none is active, so repeated calls give the same root list until the
    // active scene changes.
    if (scene == nullptr)
        scene = manager.CreateAndActivateScene();
    return scene->GetRoots();
}

std::vector<Transform*> TestSceneRoots()
{
    std::vector<Transform*> roots;
    for (SceneRootNode* node = TestScene().First(); node != nullptr; node = node->next)
        roots.push_back(node->Owner());
    return roots;
}

GameObject& MakeObject(const char* name)
{
    GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
    return *gameObject;
}

GameObject& MakeRecordedObject(const char* name)
{
    // MeshFilter yields a Recorder, which takes that class's ID, so this object's events reach the
    // log.
    GameObject* gameObject = CreateGameObject(name, "Transform", "MeshFilter", nullptr);
    return *gameObject;
}

Transform& TransformOf(GameObject& gameObject)
{
    return *gameObject.FindTransform();
}

void DestroyHierarchy(GameObject& gameObject)
{
    if (Transform* transform = gameObject.FindTransform())
    {
        while (transform->GetChildCount() > 0)
        {
            Transform* child = transform->GetChild(transform->GetChildCount() - 1);
            // Child and parent let go of each other before the recursion. With its parent already
            // null, the child skips the father branch below and doesn't try to remove itself a
            // second time.
            transform->GetChildrenInternal().pop_back();
            child->SetParentInternal(nullptr);
            if (child->GetGameObjectPtr() != nullptr)
                DestroyHierarchy(*child->GetGameObjectPtr());
        }
        if (Transform* father = transform->GetParent())
        {
            father->RemoveChildPointer(transform);
            transform->SetParentInternal(nullptr);
        }
    }
    while (gameObject.GetComponentCount() > 0)
    {
        Component* component = gameObject.GetComponentAt(gameObject.GetComponentCount() - 1);
        gameObject.GetComponentContainerInternal().pop_back();
        if (component != nullptr)
        {
            // The component is taken out of the container and loses its owner first, so neither
            // side points at a destroyed object.
            component->SetGameObjectInternal(nullptr);
            DestroyObjectUnchecked(component);
        }
    }
    DestroyObjectUnchecked(&gameObject);
}

void DestroyAllGameObjects()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(GameObject::kClassID, objects, true);
    // IDs are collected first because destroying one object also destroys its subtree. With A the
    // parent of B, B's pointer in the list is dangling once A is gone, while the lookup of B's ID
    // finds nothing and the loop moves on.
    std::vector<int32_t> ids;
    for (Object* object : objects)
        ids.push_back(object->GetInstanceID());
    for (int32_t id : ids)
        if (GameObject* gameObject = dynamic_object_cast<GameObject>(FindLiveObjectByInstanceID(id)))
            DestroyHierarchy(*gameObject);
    // Components left without a game object.
    objects.clear();
    FindObjectsOfType(Component::kClassID, objects, true);
    for (Object* object : objects)
        DestroyObjectUnchecked(object);
}
