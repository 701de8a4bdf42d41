#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

class Object;

// The batch of components an activation pass wakes up once the whole subtree
// has been walked: ten kinds, woken kind by kind (managers, assets, canvases,
// rect transforms, rigid bodies, 2-D colliders, game objects and components,
// animators, script behaviours by execution order), skipping objects that were
// destroyed meanwhile. It follows the order of the persistent manager's loaded
// object queue, which the activation pass moves to once that queue exists.
class AwakeQueue
{
public:
    static constexpr int kKindCount = 10;

    explicit AwakeQueue(MemLabelId label);
    void Add(Object& object);
    // OnLoaded (mode) on every live entry, kind by kind; with check,
    // CheckConsistency runs on a kind's entries first.
    void AwakeAllWithConsistency(int mode, bool check);
    int Count() const;

    // The kind of a class ID, by the fixed table of tests.
    static int KindOfClass(int32_t classID);

private:
    struct Entry
    {
        Object* object;
        int32_t instanceID;
        int32_t classID;
    };
    dynamic_array<Entry> m_Kinds[kKindCount];
};

// The script execution order of an awakened script behaviour (lower first).
// The scripting bridge installs its answer; until then every order is 0.
using ScriptExecutionOrderFunction = int32_t (*)(Object* behaviour);
void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function);
