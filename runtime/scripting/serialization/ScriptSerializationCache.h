#pragma once

#include <cstdint>

#include "runtime/scripting/ScriptingTypes.h"
#include "runtime/scripting/serialization/ScriptFieldCommands.h"

class PravikScriptCache;

// The command lists of one script class, built once for the five variants a
// class is transferred with most (native read, write, type tree, remap,
// tolerant read) and then only read. It hangs off the class's script cache;
// the first transfer builds it without a lock and installs it by one
// compare-and-swap, so the main thread and the loading thread may race to
// build it: one record wins, the other is freed by its builder. The byte-
// swapped read has no entry and builds a temporary list every time.
struct alignas(16) ScriptSerializationCache
{
    static constexpr int kMaxEntries = 9;
    struct Entry
    {
        ScriptTransferKind kind = 0;
        ScriptFieldCommandList list;
    };

    // The class's list for kind, filling the holder's record first when it has
    // none; null for a null holder or a kind without an entry (kind 2).
    // depthReported is the caller's flag the builds read and update.
    static const ScriptFieldCommandList* GetCommandList(PravikScriptCache* holder, ScriptTransferKind kind,
                                                        bool* depthReported);
    // A new record of the class's five lists (not installed anywhere).
    static ScriptSerializationCache* Create(ScriptingClassPtr scriptClass, bool* depthReported);
    // The list whose kind equals kind in both bytes, or null.
    static const ScriptFieldCommandList* FindCommandList(const ScriptSerializationCache& record,
                                                         ScriptTransferKind kind);
    static void Destroy(ScriptSerializationCache* record);

    uint32_t entryCount = 0;
    Entry entries[kMaxEntries];
};

// How many kinds a record holds.
extern const uint32_t kScriptSerializationCachedKinds;

// Told of every record built, in set order, with the class and the build's
// depth flag; the set is made at start-up and nothing registers a hook.
using ScriptSerializationHook = void (*)(ScriptingClassPtr scriptClass, ScriptSerializationCache& record,
                                         bool* depthReported);
void AddScriptSerializationHook(ScriptSerializationHook hook);
void RemoveScriptSerializationHook(ScriptSerializationHook hook);
