/*
 * Collects loaded objects into ten lists by class and later calls OnLoaded on them list by list,
 * from kind 0 to kind 9. Add files an object under the kind its class ID selects, and
 * AwakeAllWithConsistency finds each object again by instance ID, so waking one may destroy others
 * still waiting. Only kind 9 is sorted; the others keep the order of the Add calls.
 */
#include "runtime/scene/AwakeQueue.h"

#include <algorithm>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"

namespace
{
ScriptExecutionOrderFunction g_ExecutionOrder = nullptr;

enum KindTest
{
    kExactClass,
    kDerivedClass,
    kAnything,
};

struct KindRow
{
    KindTest test;
    int32_t classID;
    int kind;
};

// Tested in this order; the first match decides.
const KindRow kKindTable[] = {
    {kExactClass, 95, 8},    // Animator
    {kExactClass, 114, 9},   // PravikBehaviour
    {kExactClass, 156, 1},   //
    {kExactClass, 50, 5},    // Rigidbody2D
    {kExactClass, 54, 5},    // Rigidbody
    {kDerivedClass, 53, 6},  // Collider2D
    {kExactClass, 1, 7},     // GameObject
    {kExactClass, 223, 3},   // Canvas
    {kExactClass, 224, 4},   // RectTransform
    {kDerivedClass, 2, 7},   // Component
    {kDerivedClass, 9, 0},   // GameManager
    {kAnything, 0, 2},       // assets
};

// An object destroyed since it was queued arrives as null and sorts as order 0.
int32_t ExecutionOrderOf(Object* object)
{
    if (g_ExecutionOrder == nullptr || object == nullptr)
        return 0;
    return g_ExecutionOrder(object);
}
} // namespace

void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function)
{
    g_ExecutionOrder = function;
}

AwakeQueue::AwakeQueue(MemLabelId label)
{
    for (dynamic_array<Entry>& kind : m_Kinds)
        kind.set_label(label);
}

int AwakeQueue::KindOfClass(int32_t classID)
{
    // Exact rows must stay above the derived rows that also cover them: 224 stops at its own row
    // with kind 4, though the later row for classes derived from 2 would give 7.
    for (const KindRow& row : kKindTable)
    {
        bool match = row.test == kAnything || (row.test == kExactClass && classID == row.classID) ||
                     (row.test == kDerivedClass && IsDerivedFrom(classID, row.classID));
        if (match)
            return row.kind;
    }
    return 2;
}

void AwakeQueue::Add(Object& object)
{
    int32_t classID = object.GetClassID();
    m_Kinds[KindOfClass(classID)].push_back(Entry{&object, object.GetInstanceID(), classID});
}

// Includes entries whose objects have since been destroyed.
int AwakeQueue::Count() const
{
    int count = 0;
    for (const dynamic_array<Entry>& kind : m_Kinds)
        count += int(kind.size());
    return count;
}

void AwakeQueue::AwakeAllWithConsistency(int mode, bool check)
{
    for (int k = 0; k < kKindCount; ++k)
    {
        dynamic_array<Entry>& entries = m_Kinds[k];
        if (k == 9)
        {
            // Lower execution order first; with equal orders the higher instance ID first.
            std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
                // For example, orders 0, -5, 0 with IDs 20, 10, 30 wake as 10, 30, 20.
                int32_t orderA = ExecutionOrderOf(FindLiveObjectByInstanceID(a.instanceID));
                int32_t orderB = ExecutionOrderOf(FindLiveObjectByInstanceID(b.instanceID));
                if (orderA != orderB)
                    return orderA < orderB;
                return a.instanceID > b.instanceID;
            });
        }
        // The whole kind is checked before its first OnLoaded.
        if (check)
            for (uint64_t i = 0; i < entries.size(); ++i)
                if (Object* live = FindLiveObjectByInstanceID(entries[i].instanceID))
                    live->CheckConsistency();
        // Indexing with a fresh size lets OnLoaded add to this list. The lists are not emptied, so
        // a second call wakes the entries again.
        for (uint64_t i = 0; i < entries.size(); ++i)
            if (Object* live = FindLiveObjectByInstanceID(entries[i].instanceID))
                live->OnLoaded(mode);
    }
}
