/*
 * Builds the field command lists of a script class, one per cached variant, and publishes them as
 * one record in a slot of the class's script cache. GetCommandList loads the slot and, when it is
 * empty, has Create build a record and tries to swap it in; the loser of a race destroys its own
 * record and takes the winner's. FindCommandList then picks the list by kind. Hooks see a record
 * at the end of Create, before it is published.
 */
#include "runtime/scripting/serialization/ScriptSerializationCache.h"

#include <atomic>
#include <set>

#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/RuntimeStatic.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/PravikScriptCache.h"

namespace
{
struct ScriptSerializationHooks
{
    // Holds a hook once however often it is added, so one removal is enough.
    std::set<ScriptSerializationHook, std::less<ScriptSerializationHook>,
             LabelAllocator<ScriptSerializationHook, kMemSerialization>>
        hooks;
};
RuntimeStatic<ScriptSerializationHooks> g_SerializationHooks("", "", kMemSerialization,
                                                             kRuntimeStaticCreateOnInit, 0);

// The variants a record holds, in the order they are built.
const ScriptFieldVariant* const kCachedVariants[] = {
    &kScriptFieldReadVariant,  &kScriptFieldWriteVariant,    &kScriptFieldTypeTreeVariant,
    &kScriptFieldRemapVariant, &kScriptFieldTolerantVariant,
};
} // namespace

// Follows the table above, 5 at present. Create stores one entry per row without a bounds check,
// so the table must not outgrow the kMaxEntries slots, 9.
const uint32_t kScriptSerializationCachedKinds =
    uint32_t(sizeof(kCachedVariants) / sizeof(kCachedVariants[0]));

void AddScriptSerializationHook(ScriptSerializationHook hook)
{
    if (ScriptSerializationHooks* hooks = g_SerializationHooks.Get())
        hooks->hooks.insert(hook);
}

void RemoveScriptSerializationHook(ScriptSerializationHook hook)
{
    if (ScriptSerializationHooks* hooks = g_SerializationHooks.Get())
        hooks->hooks.erase(hook);
}

ScriptSerializationCache* ScriptSerializationCache::Create(ScriptingClassPtr scriptClass, bool* depthReported)
{
    auto* record = TavroNew<ScriptSerializationCache>(kMemPravik);
    for (const ScriptFieldVariant* variant : kCachedVariants)
    {
        ScriptFieldCommandList built;
        // The flag goes into each build and comes back out below, so what one variant reports is
        // known to the next and to the caller.
        built.depthReported = *depthReported;
        ScriptClassWalk walk{scriptClass, scriptClass, &GetEngineScriptingClassTable(), 0, variant->kind};
        BuildScriptFieldCommands(*variant, walk, built, false);
        Entry& entry = record->entries[record->entryCount++];
        entry.kind = variant->kind;
        entry.list.Assign(built.commands.data(), built.commands.data() + built.commands.size());
        if (built.depthReported)
            *depthReported = true;
    }
    // A record that later loses the race passes through here too and is then freed, so a hook
    // cannot count on the address staying valid. A hook must not remove itself here, as the loop
    // is walking the set.
    if (ScriptSerializationHooks* hooks = g_SerializationHooks.Get())
        for (ScriptSerializationHook hook : hooks->hooks)
            hook(scriptClass, *record, depthReported);
    return record;
}

void ScriptSerializationCache::Destroy(ScriptSerializationCache* record)
{
    if (record == nullptr)
        return;
    for (int i = kMaxEntries - 1; i >= 0; --i)
        record->entries[i].list.commands.clear_dealloc();
    TavroDelete(record, kMemPravik);
}

const ScriptFieldCommandList*
ScriptSerializationCache::FindCommandList(const ScriptSerializationCache& record, ScriptTransferKind kind)
{
    for (uint32_t i = 0; i < record.entryCount; ++i)
        if (record.entries[i].kind == kind)
            return &record.entries[i].list;
    return nullptr;
}

const ScriptFieldCommandList* ScriptSerializationCache::GetCommandList(PravikScriptCache* holder,
                                                                       ScriptTransferKind kind,
                                                                       bool* depthReported)
{
    if (holder == nullptr)
        return nullptr;
    std::atomic<ScriptSerializationCache*>& slot = holder->GetSerializationCacheSlot();
    // The acquire pairs with the exchange that installs a record, so a thread that sees the
    // pointer also sees its finished lists.
    ScriptSerializationCache* record = slot.load(std::memory_order_acquire);
    while (record == nullptr)
    {
        ScriptSerializationCache* built = Create(holder->GetClass(), depthReported);
        // A failed exchange writes the slot's value into expected, so it starts from null on every
        // pass.
        ScriptSerializationCache* expected = nullptr;
        if (slot.compare_exchange_strong(expected, built, std::memory_order_seq_cst))
        {
            record = built;
            break;
        }
        // This record was never in the slot, so no other thread can have got it from there.
        Destroy(built);
        record = slot.load(std::memory_order_acquire);
    }
    return FindCommandList(*record, kind);
}
