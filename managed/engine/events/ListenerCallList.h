#pragma once
// TavroEngine.ListenerCallList: the calls of one script event, stored ones
// (made from the saved listener records) before the ones code added, walked
// through a snapshot so that a listener adding or removing calls changes
// the next raise, not the running one.
//
// A raise from inside a listener (the same event raised again) must not
// rebuild the list the outer raise is walking: while a walk is running, a
// rebuild makes a new snapshot and the outer walk keeps the old one.
#include "managed/engine/events/ListenerCall.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{

class ListenerCallList final : public pravik::Object
{
    PRAVIK_OBJECT(ListenerCallList, pravik::Object)
public:
    using CallList = System::Collections::Generic::List<ListenerCall*>;

    void Ctor();

    void AddStoredCall(ListenerCall* call);
    void AddCall(ListenerCall* call);
    // Every added call that Matches(target, method), duplicates too; stored
    // calls stay.
    void RemoveCalls(pravik::Object* target, MethodIdentity method);
    void ClearStoredCalls();
    // Stored calls in stored order, then added calls in the order added. A
    // listener's exception ends the walk and reaches the caller.
    void Invoke(pravik::Array<pravik::Object*>* args);
    // The same walk, handing each call to `visit`.
    template <typename Visit> void Walk(Visit&& visit)
    {
        // Nothing changes this list while it is walked (a rebuild under a
        // walk makes a new one), so its items are read directly.
        CallList* snapshot = PrepareSnapshot();
        RunningWalk walk(m_WalksRunning);
        for (int32_t i = 0; i < snapshot->_size; ++i)
            visit(snapshot->_items->Data()[i]);
    }

    CallList* m_StoredCalls;
    CallList* m_AddedCalls;
    CallList* m_CallSnapshot;
    bool m_SnapshotDirty;
    int32_t m_WalksRunning; // raises under way over m_CallSnapshot

private:
    // Marks a walk as running for as long as it lives, also when a
    // listener's exception ends it.
    class RunningWalk
    {
    public:
        explicit RunningWalk(int32_t& count) : m_Count(count) { ++m_Count; }
        ~RunningWalk() { --m_Count; }
        RunningWalk(const RunningWalk&) = delete;
        RunningWalk& operator=(const RunningWalk&) = delete;

    private:
        int32_t& m_Count;
    };
    // The snapshot, rebuilt first when dirty.
    CallList* PrepareSnapshot();
};

} // namespace TavroEngine
