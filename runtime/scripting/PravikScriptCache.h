#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/scripting/ScriptingTypes.h"

class Object;
struct ScriptSerializationCache;

// What a script class can be used for. A behaviour may run only 0 and 1.
enum ScriptType : int32_t
{
    kScriptTypeBehaviour = 0,
    kScriptTypeScriptableObject = 1,
    kScriptTypeUnbuilt = -1,
    kScriptTypeNotDerived = -2,
    kScriptTypeAbstract = -4,
    kScriptTypeGeneric = -6,
    kScriptTypeMissing = -7,
};

// The built-in method slots of a script class; the registered engine messages
// follow from kScriptMessageSlotBase on, one slot per message ID.
enum ScriptMethodSlot : int
{
    kSlotUpdate = 0,
    kSlotLateUpdate = 1,
    kSlotFixedUpdate = 2,
    kSlotAwake = 3,
    kSlotStart = 4,
    kSlotMain = 5,
    kSlotRenderObject = 6,
    kSlotOnEnable = 7,
    kSlotOnDisable = 8,
    kSlotOnDisableInternal = 9,
    kSlotStartCoroutine = 10,
    kSlotMainCoroutine = 11,
    kSlotRenderImage = 12,
    kSlotDrawGizmos = 13,
    kSlotGUI = 14,
    kSlotValidate = 15,
    kSlotSerializeNetworkView = 16,
    kSlotNetworkInstantiate = 17,
    kSlotOnDestroy = 18,
    kSlotAudioFilterRead = 19,
    kSlotDidApplyAnimationProperties = 20,
    kFirstRegisteredSlot = 21,
    kLastRegisteredSlot = 27,
    kScriptMessageSlotBase = 28,
};

// Decides whether a method found for a slot may be called, logging why not.
// Returns the method (its auxiliary byte may change), or an empty handle.
using ScriptMethodValidator = ScriptingMethodHandle (*)(ScriptingMethodHandle method, ScriptingClassPtr klass,
                                                        Object* messageObject);
// What cache building tells the networking above of every method that carries
// the RPC attribute: its name. The networking installs its implementation when
// its classes start; the interface's own is told and does nothing.
class IScriptMethodAttributes
{
public:
    virtual ~IScriptMethodAttributes() = default;

    virtual void RpcMethodFound(const char* /*methodName*/, uint8_t /*auxiliary*/) {}
};

// The shared record of one managed script class: what the class can be used
// for and, for usable classes, one validated method per built-in slot and per
// engine message sent to scripts. Every behaviour and script of the class
// holds a reference; the script manager's map holds the creator's reference.
// Only the count changes concurrently (atomic, full barrier).
class PravikScriptCache
{
public:
    // A new record with count 1 (not registered anywhere yet).
    static PravikScriptCache* Create(const EngineString& classKey, ScriptingClassPtr klass,
                                     Object* messageObject);

    // +1. The first retain of a record also settles the creator's reference:
    // the script manager's map takes it when the record is registered under its
    // key (the first one registered under a key stays), otherwise it is dropped.
    void Retain();
    // -1: at 0 the record is freed; otherwise the script manager drops its
    // entry (and so this record) when only the entry still holds it.
    void Release();

    int32_t GetScriptType() const { return m_ScriptType; }
    ScriptingClassPtr GetClass() const { return m_Class; }
    // An empty handle for a slot outside the array (unusable classes have none).
    ScriptingMethodHandle GetMethod(int slot) const
    {
        return uint64_t(slot) < m_Methods.size() ? m_Methods[uint64_t(slot)] : ScriptingMethodHandle();
    }
    const dynamic_array<ScriptingMethodHandle>& GetMethods() const { return m_Methods; }
    uint32_t GetClassNameHash() const { return m_ClassNameHash; }
    // The message interest bits a behaviour of the class gives, which depend
    // on its methods alone: kMessageMaskUnknown until a behaviour first works
    // them out. Any thread may store them; each stores the same bits.
    static constexpr uint32_t kMessageMaskUnknown = ~uint32_t(0);
    uint32_t GetMessageMask() const { return m_MessageMask.load(std::memory_order_relaxed); }
    void SetMessageMask(uint32_t mask) const { m_MessageMask.store(mask, std::memory_order_relaxed); }
    const EngineString& GetClassKey() const { return m_ClassKey; }
    bool IsStateMachineBehaviour() const { return m_StateMachine != 0; }
    bool IsSharedBetweenAnimators() const { return m_Shared != 0; }
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }
    // Whether the manager's map holds this record as its class's.
    bool IsHeldBy(const class ScriptingManager* manager) const
    {
        return manager != nullptr && m_Owner.load(std::memory_order_acquire) == manager;
    }
    // The class's script-field command lists: null until the first transfer
    // installs them (Script serialization cache), freed with this record.
    std::atomic<ScriptSerializationCache*>& GetSerializationCacheSlot() { return m_SerializationCache; }

    // The script manager's side: its map took the creator's reference, or
    // gives it up (the entry went, or the map itself).
    void AddReference() { m_ReferenceCount.fetch_add(1, std::memory_order_seq_cst); }
    void AttachToManager(class ScriptingManager* manager);
    void DetachFromManager(class ScriptingManager* manager);

    // Made by Create, freed by the last release.
    PravikScriptCache();
    ~PravikScriptCache();

private:
    void Classify();
    void FillMethods(Object* messageObject);
    void FillMessageSlots(Object* messageObject, const dynamic_array<ScriptingMethodPtr>& chain);
    void ReportAttributedMethods(const dynamic_array<ScriptingMethodPtr>& chain);
    void ReleaseReference();
    void Free();

    std::atomic<int32_t> m_ReferenceCount{1};
    std::atomic<bool> m_CreatorReferencePending{true};
    std::atomic<class ScriptingManager*> m_Owner{nullptr};
    ScriptingClassPtr m_Class = nullptr;
    std::atomic<ScriptSerializationCache*> m_SerializationCache{nullptr};
    mutable std::atomic<uint32_t> m_MessageMask{kMessageMaskUnknown};
    dynamic_array<ScriptingMethodHandle> m_Methods{kMemDynamicArray};
    int32_t m_ScriptType = kScriptTypeUnbuilt;
    uint32_t m_ClassNameHash = 0;
    uint8_t m_StateMachine = 0;
    uint8_t m_Shared = 0;
    EngineString m_ClassKey;
};

// "assembly:namespace:nested name", nested names joined with "+"; "ClassNotFound" for null.
EngineString GetScriptClassKey(ScriptingClassPtr klass);
// MurmurHash2A over the key's bytes with the scripting seed.
uint32_t HashScriptClassKey(const EngineString& key);
// The record registered for the class's key, else a new one (count 1, not
// registered). No reference is added to a found record.
PravikScriptCache* GetOrCreateScriptCache(ScriptingClassPtr klass, bool isEditorScript,
                                          Object* messageObject);
// The record for the class with one reference added for the caller, found or
// made and registered in one step, so that a record being dropped on one
// thread is never picked up on another.
PravikScriptCache* AcquireScriptCache(ScriptingClassPtr klass, Object* messageObject);
// The same, where a record of the class is already at hand (a behaviour being
// copied holds one): the manager's own record for the class is taken without
// building its key and looking it up.
PravikScriptCache* AcquireScriptCache(ScriptingClassPtr klass, Object* messageObject,
                                      PravikScriptCache* known);

// The message a behaviour logs for an unusable script type ("" for usable ones).
EngineString ScriptTypeErrorMessage(int32_t scriptType, const char* className);

// Slots 21 to 27 belong to another subsystem: its name and validator apply to
// records built afterwards. False for other slots.
bool RegisterScriptMethodSlot(int slot, ScriptMethodValidator validator, const char* name);
// The name a built-in slot looks up (null when it has none).
const char* GetScriptMethodSlotName(int slot);
// Installs the one hook; null restores the interface's own. The caller keeps
// ownership.
void SetScriptMethodAttributeHook(IScriptMethodAttributes* hook);

// The signature check every validator uses: exactly the expected parameter
// count, each parameter System.Object or a class the expected one derives
// from. Mismatches are logged (mode 2052) against the object.
bool ValidateMethodSignature(ScriptingMethodHandle method, ScriptingClassPtr klass,
                             ScriptingClassPtr expected0, ScriptingClassPtr expected1, Object* messageObject);
bool ValidateMethodSignature(ScriptingMethodHandle method, ScriptingClassPtr klass,
                             ScriptingClassPtr expected0, ScriptingClassPtr expected1,
                             ScriptingClassPtr expected2, Object* messageObject);
bool ValidateMethodSignature(ScriptingMethodHandle method, ScriptingClassPtr klass,
                             ScriptingClassPtr expected0, ScriptingClassPtr expected1,
                             ScriptingClassPtr expected2, ScriptingClassPtr expected3, Object* messageObject);

// The mode of the method-validation messages.
constexpr uint32_t kScriptValidationLogMode = 2052;
