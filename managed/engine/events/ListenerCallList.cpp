/*
 * Holds an event's listeners in two lists, stored calls and calls added from code, and runs them
 * through a merged snapshot. Changes touch only the two lists and mark the snapshot dirty;
 * PrepareSnapshot rebuilds it when it is next asked for. A walk in progress therefore keeps going
 * over the list it began with, even when a listener adds or removes others.
 */
#include "managed/engine/events/ListenerCallList.h"

#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
constexpr uint16_t kCallListField = pravik::kFieldPrivate | pravik::kFieldNotSerialized;

pravik::FieldInfo kListenerCallListFields[] = {
    PRAVIK_FIELD(ListenerCallList, m_StoredCalls, kCallListField),
    PRAVIK_FIELD(ListenerCallList, m_AddedCalls, kCallListField),
    PRAVIK_FIELD(ListenerCallList, m_CallSnapshot, kCallListField),
    PRAVIK_FIELD(ListenerCallList, m_SnapshotDirty, kCallListField),
    PRAVIK_FIELD(ListenerCallList, m_WalksRunning, kCallListField),
};
pravik::MethodInfo kListenerCallListMethods[] = {
    PRAVIK_CTOR(ListenerCallList, pravik::kMethodPublic),
};

} // namespace

PRAVIK_DEFINE_CLASS(ListenerCallList, {.image = kEngineImage,
                                       .nameSpace = "TavroEngine",
                                       .name = "ListenerCallList",
                                       .flags = pravik::kTypeNotPublic | pravik::kTypeSealed,
                                       .fields = kListenerCallListFields,
                                       .methods = kListenerCallListMethods});

void ListenerCallList::Ctor()
{
    pravik::Object::Ctor();
    m_StoredCalls = pravik::New<CallList>();
    m_AddedCalls = pravik::New<CallList>();
    m_CallSnapshot = pravik::New<CallList>();
    m_SnapshotDirty = true;
}

void ListenerCallList::AddStoredCall(ListenerCall* call)
{
    m_StoredCalls->Add(call);
    m_SnapshotDirty = true;
}

void ListenerCallList::AddCall(ListenerCall* call)
{
    m_AddedCalls->Add(call);
    m_SnapshotDirty = true;
}

// Only added calls are searched; stored ones stay until ClearStoredCalls. Every match goes, so a
// listener added twice is removed twice over. Matches are collected first, so an exception from
// Matches leaves the list as it was.
void ListenerCallList::RemoveCalls(pravik::Object* target, MethodIdentity method)
{
    auto* matching = pravik::New<CallList>();
    for (int32_t i = 0; i < m_AddedCalls->get_Count(); ++i)
    {
        ListenerCall* call = m_AddedCalls->get_Item(i);
        if (call->Matches(target, method))
            matching->Add(call);
    }
    // Runs backwards because RemoveAt shifts the later items down. With [A, B, A] and A matching,
    // index 2 goes, then index 0, leaving [B]; no item is skipped.
    for (int32_t i = m_AddedCalls->get_Count() - 1; i >= 0; --i)
    {
        if (matching->Contains(m_AddedCalls->get_Item(i)))
            m_AddedCalls->RemoveAt(i);
    }
    m_SnapshotDirty = true;
}

// Calls added from code are kept and still run on the next Invoke.
void ListenerCallList::ClearStoredCalls()
{
    m_StoredCalls->Clear();
    m_SnapshotDirty = true;
}

ListenerCallList::CallList* ListenerCallList::PrepareSnapshot()
{
    if (m_SnapshotDirty)
    {
        // A running walk may still be reading the current list, so it is left alone and a fresh
        // one takes its place. With no walk running the old list is emptied and reused, which
        // saves an allocation.
        if (m_WalksRunning > 0)
            m_CallSnapshot = pravik::New<CallList>();
        else
            m_CallSnapshot->Clear();
        // Stored calls go in ahead of added ones, each group in the order it was added, and this
        // is the order of the snapshot.
        for (int32_t i = 0; i < m_StoredCalls->get_Count(); ++i)
            m_CallSnapshot->Add(m_StoredCalls->get_Item(i));
        for (int32_t i = 0; i < m_AddedCalls->get_Count(); ++i)
            m_CallSnapshot->Add(m_AddedCalls->get_Item(i));
        m_SnapshotDirty = false;
    }
    return m_CallSnapshot;
}

// The same array goes to each call, which checks its length and types for itself; a
// BoundArgumentListenerCall ignores it and uses its own.
void ListenerCallList::Invoke(pravik::Array<pravik::Object*>* args)
{
    Walk([args](ListenerCall* call) { call->Invoke(args); });
}

} // namespace TavroEngine
