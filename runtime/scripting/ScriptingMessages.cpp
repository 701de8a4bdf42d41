#include "runtime/scripting/ScriptingMessages.h"

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptingApi.h"

namespace
{
GameObject* LiveGameObject(int32_t instanceID)
{
    return dynamic_object_cast<GameObject>(FindLiveObjectByInstanceID(instanceID));
}

// Whether a broadcast to the object can call anything at all: a script
// behaviour of its own to ask, or a child to go on to. A pooled instance's
// put-away notice, with every despawn, meets neither and is done here.
bool BroadcastCanCall(const GameObject& gameObject);
// The broadcast itself, apart so that the check above sets up no frame for it.
[[gnu::noinline]] bool BroadcastMessageToReceivers(GameObject& gameObject, ScriptMessageName& name,
                                                   ScriptingObjectPtr value, int options);
// The children's part of a broadcast, apart so that a broadcast to an object
// without children sets up no list.
[[gnu::noinline]] bool BroadcastMessageToChildren(Transform& transform, ScriptMessageName& name,
                                                  ScriptingObjectPtr value, int options);
} // namespace

void ScriptMessageName::Convert()
{
    ScriptingStringPtr name = m_Script;
    const int32_t length = name != nullptr ? pravik_string_length(name) : 0;
    if (length < int32_t(sizeof m_Short))
    {
        const char16_t* chars = length > 0 ? pravik_string_chars(name) : nullptr;
        int32_t i = 0;
        for (; i < length && chars[i] != 0 && chars[i] < 0x80; ++i)
            m_Short[i] = char(chars[i]);
        if (i == length)
        {
            m_Short[i] = '\0';
            m_Text = m_Short;
            return;
        }
    }
    m_Text = m_Long.emplace(ScriptingStringToUTF8(&name)).c_str();
}

bool SendMessageToGameObject(GameObject& gameObject, ScriptMessageName& name, ScriptingObjectPtr value, int)
{
    if (!gameObject.IsActive() || gameObject.GetComponentCount() == 0)
        return false;
    int32_t gameObjectID = gameObject.GetInstanceID();
    bool called = false;
    // The count is read again at every step: handlers add and remove components.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAt(i) != ClassID::kPravikBehaviour)
            continue;
        PravikBehaviour* behaviour = static_cast<PravikBehaviour*>(gameObject.GetComponentAt(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        ScriptingMethodHandle method = behaviour->FindMethod(name.c_str());
        if (!method)
            continue;
        behaviour->CallMethodStartCoroutine(method, value);
        called = true;
        if (LiveGameObject(gameObjectID) == nullptr)
            return true;
    }
    return called;
}

bool BroadcastMessageToGameObject(GameObject& gameObject, ScriptMessageName& name, ScriptingObjectPtr value,
                                  int options)
{
    if (!BroadcastCanCall(gameObject))
        return false;
    return BroadcastMessageToReceivers(gameObject, name, value, options);
}

namespace
{
bool BroadcastCanCall(const GameObject& gameObject)
{
    // One walk, and no call: the transform is the first of its classes, as
    // FindTransform finds it.
    const Component* transform = nullptr;
    bool transformFound = false;
    for (const GameObject::ComponentPair& pair : gameObject.GetComponentContainer())
    {
        if (pair.classID == ClassID::kPravikBehaviour)
            return true;
        if (!transformFound &&
            (pair.classID == Transform::kClassID || pair.classID == RectTransform::kClassID))
        {
            transform = pair.component;
            transformFound = true;
        }
    }
    return transform != nullptr && static_cast<const Transform*>(transform)->GetChildCount() != 0;
}

bool BroadcastMessageToReceivers(GameObject& gameObject, ScriptMessageName& name, ScriptingObjectPtr value,
                                 int options)
{
    int32_t gameObjectID = gameObject.GetInstanceID();
    bool called = SendMessageToGameObject(gameObject, name, value, options);
    // Only a receiver's code can have destroyed the object.
    GameObject* self = called ? LiveGameObject(gameObjectID) : &gameObject;
    Transform* transform = self != nullptr ? self->FindTransform() : nullptr;
    if (transform == nullptr || transform->GetChildCount() == 0)
        return called;
    return BroadcastMessageToChildren(*transform, name, value, options) || called;
}

bool BroadcastMessageToChildren(Transform& transform, ScriptMessageName& name, ScriptingObjectPtr value,
                                int options)
{
    bool called = false;
    dynamic_array<int32_t> children(kMemTempAlloc);
    children.reserve(uint64_t(transform.GetChildCount()));
    for (int i = 0; i < transform.GetChildCount(); ++i)
        if (GameObject* child = transform.GetChild(i)->GetGameObjectPtr())
            children.push_back(child->GetInstanceID());
    for (int32_t childID : children)
        if (GameObject* child = LiveGameObject(childID))
            called |= BroadcastMessageToGameObject(*child, name, value, options);
    return called;
}
} // namespace

bool SendMessageUpwardsFromGameObject(GameObject& gameObject, ScriptMessageName& name,
                                      ScriptingObjectPtr value, int options)
{
    bool called = false;
    int32_t currentID = gameObject.GetInstanceID();
    while (GameObject* current = LiveGameObject(currentID))
    {
        called |= SendMessageToGameObject(*current, name, value, options);
        current = LiveGameObject(currentID);
        Transform* transform = current != nullptr ? current->FindTransform() : nullptr;
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        if (parentObject == nullptr)
            break;
        currentID = parentObject->GetInstanceID();
    }
    return called;
}
