#include "runtime/foundation/object/Object.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/EventManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectPersistence.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/object/ScriptingTie.h"

namespace
{
bool g_ImmediateDestroyForbidden = false;
} // namespace

Object::~Object() = default;

void Object::SetHideFlags(int flags)
{
    m_Flags = (m_Flags & ~kHideFlagsMask) | ((uint32_t(flags) << kHideFlagsShift) & kHideFlagsMask);
}

void Object::StampClassID()
{
    m_Flags = (m_Flags & ~kClassIDMask) | ((uint32_t(GetClassID()) << kClassIDShift) & kClassIDMask);
}

const char* Object::GetClassName() const
{
    return GetObjectRegistry().ClassNameOf(GetStampedClassID());
}

void Object::SetCachedScriptingObject(ScriptingObjectPtr object)
{
    ScriptingTie& tie = GetScriptingTie();
    if (object != nullptr)
    {
        // A wrapper replaced by another must not stay pinned by its old handle.
        if (m_ScriptingGCHandle != 0)
            tie.GCHandleFree(m_ScriptingGCHandle);
        m_ScriptingGCHandle = tie.GCHandleNew(object);
        m_CachedScriptingObject.store(object, std::memory_order_release);
        return;
    }
    if (ScriptingObjectPtr cached = GetCachedScriptingObject())
    {
        tie.ObjectClearCachedPtr(cached);
        if (m_ScriptingGCHandle != 0)
            tie.GCHandleFree(m_ScriptingGCHandle);
    }
    m_ScriptingGCHandle = 0;
    m_CachedScriptingObject.store(nullptr, std::memory_order_release);
}

void Object::AddEvent(ObjectEventCallback callback, void* userData)
{
    ObjectEventNode* node = GetEventManager().NewNode(callback, userData, m_EventList);
    if (node != nullptr)
        m_EventList = node;
}

void Object::RemoveEvent(ObjectEventCallback callback, void* userData)
{
    ObjectEventNode** link = &m_EventList;
    while (*link != nullptr)
    {
        ObjectEventNode* node = *link;
        if (node->callback == callback && node->userData == userData)
        {
            *link = node->next;
            GetEventManager().DeleteNode(node);
            return;
        }
        link = &node->next;
    }
}

bool Object::HasEvent(ObjectEventCallback callback, void* userData) const
{
    for (const ObjectEventNode* node = m_EventList; node != nullptr; node = node->next)
        if (node->callback == callback && node->userData == userData)
            return true;
    return false;
}

void Object::InvokeEvent(int eventType)
{
    ObjectEventNode* node = m_EventList;
    while (node != nullptr)
    {
        ObjectEventNode* next = node->next;
        node->callback(node->userData, this, eventType);
        node = next;
    }
}

void Object::FreeEventList()
{
    GetEventManager().DeleteList(m_EventList);
    m_EventList = nullptr;
}

void DeleteObjectInternal(Object* object)
{
    if (object == nullptr)
        return;
    PrepareObjectForDeletion(object);
    DestructAndFreeObject(object);
}

void PrepareObjectForDeletion(Object* object)
{
    if (object == nullptr)
        return;
    if (object->m_EventList != nullptr)
    {
        object->InvokeEvent(kObjectWillBeDeletedEvent);
        object->FreeEventList();
    }
    UnregisterInstanceIDFromIDMap(object->GetInstanceID());
    object->ReleaseOnMainThread();
    object->SetInstanceID(0);
    if (object->GetCachedScriptingObject() != nullptr)
    {
        GetScriptingTie().ObjectClearCachedPtr(object->GetCachedScriptingObject());
        object->SetCachedScriptingObject(nullptr);
    }
}

void DeleteObjectLocked(Object* object)
{
    if (object == nullptr)
        return;
    ObjectMapLock lock;
    DeleteObjectInternal(object);
}

void DestroyObjectUnchecked(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
        GetObjectPersistence().MakeObjectUnpersistent(object->GetInstanceID(), 1);
    DeleteObjectLocked(object);
}

void DeleteObjectByInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return;
    GetObjectPersistence().MakeObjectUnpersistent(instanceID, 0);
    ObjectMapLock lock;
    DeleteObjectInternal(FindLiveObjectByInstanceID(instanceID));
}

void DestructAndFreeObject(Object* object)
{
    if (object == nullptr)
        return;
    if (ObjectDestroyer destroyer = GetClassDestroyer(object->GetClassID()))
        if (destroyer(object))
            return;
    MemLabelId label = object->GetMemoryLabel();
    void* memory = dynamic_cast<void*>(object);
    object->~Object();
    LabelledFree(label, memory);
}

void SetImmediateDestroyForbidden(bool forbidden)
{
    g_ImmediateDestroyForbidden = forbidden;
}

bool IsImmediateDestroyForbidden()
{
    return g_ImmediateDestroyForbidden;
}
