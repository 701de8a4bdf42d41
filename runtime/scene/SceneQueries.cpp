/*
 * Finds game objects and components by tag, class, script or place in the hierarchy, and turns
 * objects into text for messages. Tag searches walk the shared list of active tagged objects,
 * while hierarchy searches follow Transform links down to children or up to parents. Searches that
 * fill an array append to it without clearing it, and the single-result searches return null when
 * nothing matches.
 */
#include "runtime/scene/SceneQueries.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TagManager.h"
#include "runtime/scene/Transform.h"

namespace
{
constexpr uint16_t kMainCameraTag = 5;

// Depth first, with a parent's components ahead of its children's. An inactive object adds nothing
// itself unless includeInactive is set, but its children are still visited and tested on their
// own.
void CollectInChildren(GameObject& gameObject, bool includeInactive, int32_t classID,
                       dynamic_array<Component*>& out)
{
    if (includeInactive || gameObject.IsActive())
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentAt(i);
            if (component != nullptr && IsDerivedFrom(gameObject.GetComponentClassIDAt(i), classID))
                out.push_back(component);
        }
    }
    if (Transform* transform = gameObject.FindTransform())
        for (int i = 0; i < transform->GetChildCount(); ++i)
            if (GameObject* child = transform->GetChild(i)->GetGameObjectPtr())
                CollectInChildren(*child, includeInactive, classID, out);
}

// Accepts a game object or a component; a component may have no owner, so callers must expect null
// in either case.
GameObject* OwningGameObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (IsDerivedFrom(object->GetClassID(), GameObject::kClassID))
        return static_cast<GameObject*>(object);
    if (IsDerivedFrom(object->GetClassID(), Component::kClassID))
        return static_cast<Component*>(object)->GetGameObjectPtr();
    return nullptr;
}
} // namespace

void SendMessageToEveryActiveGameObject(const MessageIdentifier& message, MessageData& data)
{
    // The IDs are a snapshot taken before any message goes out, so handlers may create or destroy
    // game objects during the loop. Destroyed ones fail the lookup, new ones are not messaged, and
    // the active state is read when each object's turn comes.
    dynamic_array<int32_t> gameObjects(kMemTempAlloc);
    FindInstanceIDsOfType(GameObject::kClassID, gameObjects, false);
    for (int32_t instanceID : gameObjects)
    {
        GameObject* gameObject = dynamic_object_cast<GameObject>(FindLiveObjectByInstanceID(instanceID));
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessageToComponents(message, data);
    }
}

void FindGameObjectsWithTag(uint16_t tag, dynamic_array<GameObject*>& out)
{
    // Tag 0 never matches anything, so out is left as it was.
    if (tag == 0)
        return;
    List<GameObject>& tagged = GetActiveGameObjectLists().tagged;
    for (ListNode<GameObject>* node = tagged.first(); node != nullptr && node != tagged.end_node();
         node = node->next)
        if (node->GetData()->GetTag() == tag)
            out.push_back(node->GetData());
}

Component* FindMainCamera()
{
    List<GameObject>& tagged = GetActiveGameObjectLists().tagged;
    for (ListNode<GameObject>* node = tagged.first(); node != nullptr && node != tagged.end_node();
         node = node->next)
    {
        GameObject* gameObject = node->GetData();
        if (gameObject->GetTag() != kMainCameraTag)
            continue;
        Component* camera = gameObject->FindComponentExact(ClassID::kCamera);
        // A disabled camera does not end the search; the next object with the tag is tried. The
        // Behaviour check has to come before the cast that reads the enabled flag.
        if (camera != nullptr && IsDerivedFrom(camera->GetClassID(), Behaviour::kClassID) &&
            static_cast<Behaviour*>(camera)->GetEnabled())
            return camera;
    }
    return nullptr;
}

void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, int32_t classID,
                             dynamic_array<Component*>& out)
{
    CollectInChildren(gameObject, includeInactive, classID, out);
}

Component* GetComponentOfClassOrScript(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass)
{
    // scriptClass matters only for kPravikBehaviour; any other class is matched by class ID,
    // derived classes included.
    if (classID != ClassID::kPravikBehaviour)
        return gameObject.FindComponentDerived(classID);
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAt(i);
        if (DynamicCastToPravikBehaviour(component) != nullptr &&
            ComponentIsInstanceOfScriptingClass(component, scriptClass))
            return component;
    }
    return nullptr;
}

// Begins at the game object itself, then climbs. Only the exact class matches, and inactive owners
// count too. The walk runs over Transforms, so an object without one gives null.
Component* FindComponentInParents(GameObject& gameObject, int32_t classID)
{
    for (Transform* transform = gameObject.FindTransform(); transform != nullptr;
         transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        if (owner == nullptr)
            continue;
        if (Component* component = owner->FindComponentExact(classID))
            return component;
    }
    return nullptr;
}

TagLookup TagNameToTag(const char* name, int32_t& tag)
{
    // Set before any early return, so a caller reads -1 unless the name was found. Tag 0 counts as
    // found.
    tag = -1;
    if (name == nullptr)
        return TagLookup::kNameIsNull;
    TagManager* tags = GetTagManager();
    if (tags != nullptr)
        tag = tags->TagFromName(EngineString(name));
    return tag >= 0 ? TagLookup::kFound : TagLookup::kNotDefined;
}

EngineString GetHierarchyPath(Object* object)
{
    GameObject* gameObject = OwningGameObject(object);
    if (gameObject == nullptr)
        return EngineString();
    Transform* transform = gameObject->FindTransform();
    if (transform == nullptr)
        return EngineString(gameObject->GetName());
    EngineString path;
    // Climbs from the object to its root, putting each name in front: "Wheel" becomes "Car/Wheel",
    // then "Garage/Car/Wheel". The first step is recognised by its Transform, not by an empty
    // path, so an unnamed child of "Car" still yields "Car/".
    for (Transform* t = transform; t != nullptr; t = t->GetParent())
    {
        EngineString name(t->GetGameObjectPtr() != nullptr ? t->GetGameObjectPtr()->GetName() : "");
        path = t == transform ? name : name + "/" + path;
    }
    return path;
}

EngineString FormatHierarchyPathForLog(Object* object)
{
    EngineString path = GetHierarchyPath(object);
    // An empty path is returned bare, so the log gets no label around empty quotes.
    if (path.empty())
        return path;
    return "Scene hierarchy path \"" + path + "\"";
}

EngineString ObjectToString(Object* object)
{
    if (object == nullptr)
        return EngineString("null");
    EngineString type;
    // Script components show their script class, with the namespace in front if there is one: a
    // component named "Gate" of class Door in namespace Game gives "Gate (Game.Door)". With no
    // script class the type stays empty, giving "Gate ()".
    if (object->GetClassID() == ClassID::kPravikBehaviour)
    {
        IComponentScripting& hooks = GetComponentScripting();
        ScriptingClassPtr scriptClass = hooks.GetBehaviourScriptClass(static_cast<Component*>(object));
        if (scriptClass != nullptr)
        {
            const char* space = hooks.GetClassNamespace(scriptClass);
            if (space != nullptr && space[0] != '\0')
            {
                type = space;
                type += ".";
            }
            type += hooks.GetClassName(scriptClass);
        }
    }
    else
    {
        type = PrintfToString("TavroEngine.%s", GetObjectRegistry().ClassNameOf(object->GetClassID()));
    }
    return PrintfToString("%s (%s)", object->GetName(), type.c_str());
}
