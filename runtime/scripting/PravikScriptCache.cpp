/*
 * Builds and shares one record per managed script class, so that objects of a class can call its
 * methods by slot number instead of searching by name. Creating a record first classifies the
 * class, then, for usable classes only, walks its inheritance chain once and fills the method
 * table from the built-in slot rows and the registered engine messages. A method that fails its
 * signature check is normally reported and leaves its slot empty. Records are found by a text key;
 * the first retain offers a new record to the script manager, and releases let the manager drop
 * its entry once nobody else counts. The slot table and the attribute hook are global and are read
 * while a record is built.
 */
#include "runtime/scripting/PravikScriptCache.h"

#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/MessageHandler.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/foundation/utility/MurmurHash.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingManager.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/scripting/serialization/ScriptSerializationCache.h"

namespace
{
// The four validators are declared ahead of their bodies because the slot table below stores their
// addresses.
ScriptingMethodHandle ValidateRenderImage(ScriptingMethodHandle method, ScriptingClassPtr klass,
                                          Object* object);
ScriptingMethodHandle ValidateSerializeNetworkView(ScriptingMethodHandle method, ScriptingClassPtr klass,
                                                   Object* object);
ScriptingMethodHandle ValidateNetworkInstantiate(ScriptingMethodHandle method, ScriptingClassPtr klass,
                                                 Object* object);
ScriptingMethodHandle ValidateAudioFilterRead(ScriptingMethodHandle method, ScriptingClassPtr klass,
                                              Object* object);

// What a slot without validator accepts beyond the default rule.
enum SlotCoroutineRule : uint8_t
{
    kNoCoroutine,      // a coroutine version is dropped with a message
    kCoroutineSilent,  // a coroutine version is dropped silently (the coroutine slot keeps it)
    kCoroutineAllowed, // may return an enumerator
};

// A row says which method name fills a slot and how the found method is checked. The row's index
// is the slot number, so the order must match ScriptMethodSlot.
struct SlotEntry
{
    // Null marks a slot nobody has claimed yet; FillMethods skips it and its handle stays empty.
    const char* name;
    // When set, it alone decides: the no-parameter check and the coroutine rule are not applied to
    // the slot.
    ScriptMethodValidator validator;
    SlotCoroutineRule coroutine;
};

// One row per built-in slot; 21 to 27 are filled by the subsystem that owns them.
SlotEntry g_Slots[kScriptMessageSlotBase] = {
    {"Update", nullptr, kNoCoroutine},
    {"LateUpdate", nullptr, kNoCoroutine},
    {"FixedUpdate", nullptr, kNoCoroutine},
    {"Awake", nullptr, kNoCoroutine},
    {"Start", nullptr, kCoroutineSilent},
    {"Main", nullptr, kCoroutineSilent},
    {"OnRenderObject", nullptr, kNoCoroutine},
    {"OnEnable", nullptr, kNoCoroutine},
    {"OnDisable", nullptr, kNoCoroutine},
    {"OnDisableINTERNAL", nullptr, kNoCoroutine},
    {"Start", nullptr, kCoroutineAllowed},
    {"Main", nullptr, kCoroutineAllowed},
    {"OnRenderImage", &ValidateRenderImage, kNoCoroutine},
    {"OnDrawGizmos", nullptr, kNoCoroutine},
    {"OnGUI", nullptr, kNoCoroutine},
    {"OnValidate", nullptr, kNoCoroutine},
    {"OnSerializeNetworkView", &ValidateSerializeNetworkView, kNoCoroutine},
    {"OnNetworkInstantiate", &ValidateNetworkInstantiate, kNoCoroutine},
    {"OnDestroy", nullptr, kNoCoroutine},
    {"OnAudioFilterRead", &ValidateAudioFilterRead, kNoCoroutine},
    {"OnDidApplyAnimationProperties", nullptr, kNoCoroutine},
    {nullptr, nullptr, kNoCoroutine},
    {nullptr, nullptr, kNoCoroutine},
    {nullptr, nullptr, kNoCoroutine},
    {nullptr, nullptr, kNoCoroutine},
    {nullptr, nullptr, kNoCoroutine},
    {nullptr, nullptr, kNoCoroutine},
    {nullptr, nullptr, kNoCoroutine},
};

// Stands in while no hook is installed, so the pointer below is never null and callers need no
// check.
IScriptMethodAttributes g_NoAttributeHook;
std::atomic<IScriptMethodAttributes*> g_AttributeHook{&g_NoAttributeHook};

// Messages without an object are reported with instance ID 0.
int32_t InstanceIDForMessages(Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

void ReportValidation(const EngineString& message, Object* object)
{
    ReportMessage(message.c_str(), 0, "", 0, kScriptValidationLogMode, InstanceIDForMessages(object));
}

const char* NameOrEmpty(const char* name)
{
    return name != nullptr ? name : "";
}

ScriptingClassPtr ReturnClassOf(ScriptingMethodPtr method)
{
    ScriptingTypePtr type = ScriptingMethodGetReturnType(method);
    return type != nullptr ? ScriptingClassFromType(type) : nullptr;
}

// Compares by identity, so a method whose return class merely implements the enumerator interface
// does not count as a coroutine. The null test keeps a method with no return class from matching
// when the core classes are unavailable; without a manager no method is seen as a coroutine.
bool ReturnsEnumerator(ScriptingMethodPtr method)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClassPtr ienumerator =
        manager != nullptr ? manager->GetCoreScriptingClasses().ienumerator : nullptr;
    return ienumerator != nullptr && ReturnClassOf(method) == ienumerator;
}

ScriptingClassPtr ParameterClassOf(ScriptingMethodPtr method, int index)
{
    ScriptingTypePtr type = ScriptingMethodGetParamType(method, index);
    return type != nullptr ? ScriptingClassFromType(type) : nullptr;
}

// Null without a script manager; callers then treat each core class as null, which disables the
// rules that depend on it.
const CoreScriptingClasses* CoreClasses()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCoreScriptingClasses() : nullptr;
}

// Checks the count first, then each parameter, and logs at most one message per method because it
// returns at the first mismatch. The return type is not examined. Both className and the method
// name are used only for the messages.
bool ValidateAgainst(ScriptingMethodHandle method, ScriptingClassPtr klass, const ScriptingClassPtr* expected,
                     int count, Object* object)
{
    const char* className = NameOrEmpty(ScriptingClassGetName(klass));
    const char* methodName = ScriptingMethodGetName(method.method);
    if (ScriptingMethodGetParamCount(method.method) != count)
    {
        EngineString text = PrintfToString("Script error (%s): %s.\n", className, methodName);
        text += PrintfToString("%sThe function must have exactly %i parameters.\n%s", "", count,
                               "The function will be ignored.");
        ReportValidation(text, object);
        return false;
    }
    const CoreScriptingClasses* core = CoreClasses();
    ScriptingClassPtr systemObject = core != nullptr ? core->systemObject : nullptr;
    for (int i = 0; i < count; ++i)
    {
        ScriptingClassPtr declared = ParameterClassOf(method.method, i);
        // A parameter declared as System.Object can receive any argument. The null test matters
        // because both sides can be null, and two nulls must not count as a match.
        if (declared != nullptr && declared == systemObject)
            continue;
        // The test runs from the expected class to the declared one: the method may declare a base
        // of what it will be passed, but not a more derived class, which the argument might not
        // be. If the expected class is null, only a System.Object parameter passes.
        if (expected[i] != nullptr && declared != nullptr &&
            ScriptingClassIsSubclassOf(expected[i], declared))
            continue;
        EngineString text = PrintfToString("Script error(%s): %s.\n", className, methodName);
        text += "The function parameters have to be of type: ";
        // The message lists the whole expected signature, not just the parameter that failed, for
        // example "X and Y" for two. An expected class that is null shows as an empty name.
        for (int j = 0; j < count; ++j)
        {
            if (j != 0)
                text += " and ";
            text += NameOrEmpty(expected[j] != nullptr ? ScriptingClassGetName(expected[j]) : nullptr);
        }
        text += "\nThe function will be ignored.";
        ReportValidation(text, object);
        return false;
    }
    return true;
}

// Turns the yes or no of the check into the validator's result; the empty handle leaves the slot
// without a method.
ScriptingMethodHandle Accepted(ScriptingMethodHandle method, bool accepted)
{
    return accepted ? method : ScriptingMethodHandle();
}

ScriptingMethodHandle ValidateRenderImage(ScriptingMethodHandle method, ScriptingClassPtr klass,
                                          Object* object)
{
    ScriptingClassPtr texture = GetEngineScriptingClassTable().renderTexture;
    const ScriptingClassPtr expected[] = {texture, texture};
    return Accepted(method, ValidateAgainst(method, klass, expected, 2, object));
}

ScriptingMethodHandle ValidateSerializeNetworkView(ScriptingMethodHandle method, ScriptingClassPtr klass,
                                                   Object* object)
{
    const EngineScriptingClassTable& table = GetEngineScriptingClassTable();
    const ScriptingClassPtr expected[] = {table.bitStream, table.networkMessageInfo};
    // The second parameter is optional. One declared parameter is checked against the bit stream
    // alone; any other number is checked as two, so a method with zero or three parameters is told
    // that it needs exactly 2.
    int count = ScriptingMethodGetParamCount(method.method) == 1 ? 1 : 2;
    return Accepted(method, ValidateAgainst(method, klass, expected, count, object));
}

ScriptingMethodHandle ValidateNetworkInstantiate(ScriptingMethodHandle method, ScriptingClassPtr klass,
                                                 Object* object)
{
    const ScriptingClassPtr expected[] = {GetEngineScriptingClassTable().networkMessageInfo};
    return Accepted(method, ValidateAgainst(method, klass, expected, 1, object));
}

// Expects a float array followed by an int. Without a manager both expected classes are null, so
// the method is rejected.
ScriptingMethodHandle ValidateAudioFilterRead(ScriptingMethodHandle method, ScriptingClassPtr klass,
                                              Object* object)
{
    const CoreScriptingClasses* core = CoreClasses();
    const ScriptingClassPtr expected[] = {core != nullptr ? core->singleArray : nullptr,
                                          core != nullptr ? core->int32 : nullptr};
    return Accepted(method, ValidateAgainst(method, klass, expected, 2, object));
}

// Every method of the class and its bases up to the engine's managed Object,
// the class's own first.
void CollectMethodChain(ScriptingClassPtr klass, dynamic_array<ScriptingMethodPtr>& out)
{
    // The engine's Object is the last class collected, so methods of its own parents never fill a
    // slot. If the table has no such class, the walk runs to the root.
    ScriptingClassPtr engineObject = GetEngineScriptingClassTable().object;
    for (ScriptingClassPtr current = klass; current != nullptr; current = ScriptingClassGetParent(current))
    {
        ScriptingClassGetMethods(current, out);
        if (current == engineObject)
            break;
    }
}

// Among instance methods of one name the most derived class's wins, and within
// one class the first it declares: the first of the chain.
ScriptingMethodPtr FindInChain(const dynamic_array<ScriptingMethodPtr>& chain, const char* name)
{
    // Static methods are passed over, so a static method in a derived class does not hide an
    // instance method of the same name in a base. Parameters are not compared: the first overload
    // found is the only candidate, and if it fails validation no other overload is tried.
    for (ScriptingMethodPtr method : chain)
        if (ScriptingMethodIsInstance(method) && std::strcmp(ScriptingMethodGetName(method), name) == 0)
            return method;
    return nullptr;
}
} // namespace

// ---- records ---------------------------------------------------------------------

PravikScriptCache::PravikScriptCache() = default;
// Takes the pointer out of the slot before destroying the command lists, as the record owns them.
PravikScriptCache::~PravikScriptCache()
{
    ScriptSerializationCache::Destroy(m_SerializationCache.exchange(nullptr, std::memory_order_acq_rel));
}

// The order matters: Classify reads m_Class, and its result decides whether FillMethods runs. For
// other script types the method array stays empty, so GetMethod returns an empty handle for each
// slot and both flags stay 0.
PravikScriptCache* PravikScriptCache::Create(const EngineString& classKey, ScriptingClassPtr klass,
                                             Object* messageObject)
{
    PravikScriptCache* cache = TavroNew<PravikScriptCache>(kMemScriptManager);
    cache->m_Class = klass;
    cache->m_ClassKey = classKey;
    cache->m_ClassNameHash = HashScriptClassKey(classKey);
    cache->Classify();
    if (cache->m_ScriptType == kScriptTypeBehaviour || cache->m_ScriptType == kScriptTypeScriptableObject)
        cache->FillMethods(messageObject);
    return cache;
}

// The first matching test wins, so the order sets which problem is reported. An abstract class
// derived from PravikBehaviour gets -4, not 0, and a class both abstract and generic also gets -4.
// The null test comes first because the later ones query the class.
void PravikScriptCache::Classify()
{
    if (m_Class == nullptr)
    {
        m_ScriptType = kScriptTypeMissing;
        return;
    }
    if (ScriptingClassIsAbstract(m_Class))
    {
        m_ScriptType = kScriptTypeAbstract;
        return;
    }
    if (ScriptingClassIsGeneric(m_Class) || ScriptingClassIsInflated(m_Class))
    {
        m_ScriptType = kScriptTypeGeneric;
        return;
    }
    const EngineScriptingClassTable& table = GetEngineScriptingClassTable();
    // A base class absent from the table cannot match, so the class falls through to
    // kScriptTypeNotDerived rather than being compared with null.
    if (table.pravikBehaviour != nullptr && ScriptingClassIsSubclassOf(m_Class, table.pravikBehaviour))
        m_ScriptType = kScriptTypeBehaviour;
    else if (table.scriptableObject != nullptr && ScriptingClassIsSubclassOf(m_Class, table.scriptableObject))
        m_ScriptType = kScriptTypeScriptableObject;
    else
        m_ScriptType = kScriptTypeNotDerived;
}

// Sizes the table, then fills the built-in slots, the message slots and the two class flags from a
// single collected chain. The message object serves only as the target of the log messages; the
// resulting record does not depend on it.
void PravikScriptCache::FillMethods(Object* messageObject)
{
    MessageHandlerRegistry* registry = GetMessageHandlerRegistry();
    int messageCount = registry != nullptr ? registry->GetMessageCount() : 0;
    // With 40 registered messages the array has 28 + 40 = 68 handles, and message 5 lives in slot
    // 33. Each handle starts empty, so a slot skipped below simply has no method.
    m_Methods.resize_initialized(uint64_t(kScriptMessageSlotBase + messageCount), ScriptingMethodHandle(),
                                 false);

    dynamic_array<ScriptingMethodPtr> chain(kMemTempAlloc);
    CollectMethodChain(m_Class, chain);
    const char* className = NameOrEmpty(ScriptingClassGetName(m_Class));

    for (int slot = 0; slot < kScriptMessageSlotBase; ++slot)
    {
        const SlotEntry& entry = g_Slots[slot];
        if (entry.name == nullptr)
            continue;
        ScriptingMethodPtr found = FindInChain(chain, entry.name);
        if (found == nullptr)
            continue;
        ScriptingMethodHandle method(found);
        if (entry.validator != nullptr)
        {
            // The result is stored even when empty, and it is the returned handle that counts,
            // since a validator may change its auxiliary byte.
            m_Methods[uint64_t(slot)] = entry.validator(method, m_Class, messageObject);
            continue;
        }
        if (ScriptingMethodGetParamCount(found) != 0)
        {
            ReportValidation(EngineString("Script error (") + className + "): " + entry.name +
                                 "() can not take parameters.",
                             messageObject);
            continue;
        }
        // Start and Main each have two rows. A plain Start fills slots 4 and 10; one that returns
        // an enumerator is silently left out of slot 4 and fills only slot 10. An Update returning
        // an enumerator is dropped with a message, because no slot would take it.
        if (ReturnsEnumerator(found) && entry.coroutine != kCoroutineAllowed)
        {
            if (entry.coroutine == kNoCoroutine)
                ReportValidation(EngineString("Script error (") + className + "): " + entry.name +
                                     "() can not be a coroutine.",
                                 messageObject);
            continue;
        }
        m_Methods[uint64_t(slot)] = method;
    }

    FillMessageSlots(messageObject, chain);
    ReportAttributedMethods(chain);

    const EngineScriptingClassTable& table = GetEngineScriptingClassTable();
    // Set for usable classes only, as this method does not run for the others. A null table entry
    // gives 0.
    m_StateMachine = table.stateMachineBehaviour != nullptr &&
                             ScriptingClassIsSubclassOf(m_Class, table.stateMachineBehaviour)
                         ? 1
                         : 0;
    m_Shared = table.sharedBetweenAnimatorsAttribute != nullptr &&
                       ScriptingClassHasAttribute(m_Class, table.sharedBetweenAnimatorsAttribute)
                   ? 1
                   : 0;
}

// Gives each message sent to scripts the method of the same name if its parameters fit. The slot
// index is the message's registry index plus the base, so it relies on the array having been sized
// from the same message count in FillMethods.
void PravikScriptCache::FillMessageSlots(Object* messageObject,
                                         const dynamic_array<ScriptingMethodPtr>& chain)
{
    MessageHandlerRegistry* registry = GetMessageHandlerRegistry();
    if (registry == nullptr)
        return;
    ScriptingManager* manager = GetScriptingManagerPtr();
    const CoreScriptingClasses* core = CoreClasses();
    ScriptingImagePtr engineImage = core != nullptr ? core->engineImage : nullptr;

    for (int index = 0; index < registry->GetMessageCount(); ++index)
    {
        const MessageIdentifier* message = registry->GetMessageIdentifier(index);
        // Messages not meant for scripts keep their empty slot, even when the class has a method
        // of that name.
        if (message == nullptr || (message->options & MessageIdentifier::kSendToScripts) == 0)
            continue;
        ScriptingMethodPtr found = FindInChain(chain, message->name);
        if (found == nullptr)
            continue;

        // A method without parameters is accepted for any message, including one that carries a
        // parameter. Only a declared parameter has to agree with what the message sends.
        int parameters = ScriptingMethodGetParamCount(found);
        int32_t code = message->parameterType;
        const char* reason = nullptr;
        // Declared outside the branches because reason may point into its buffer, which has to
        // live until the report below is built.
        EngineString typeReason;
        if (parameters >= 2)
        {
            reason = "The message must have 0 or 1 parameters.\n";
        }
        else if (parameters == 1 && code == MessageIdentifier::kNoParameter)
        {
            reason = "The message may not have any parameters.\n";
        }
        else if (parameters == 1)
        {
            ScriptingClassPtr parameter = ParameterClassOf(found, 0);
            ScriptingClassPtr named =
                message->parameterClassName != nullptr && engineImage != nullptr
                    ? ScriptingClassFromName(engineImage, "TavroEngine", message->parameterClassName)
                    : nullptr;
            // One match is enough: the exact class named by the message, System.Object, a value
            // type whose class ID equals the code, or an engine class the sent one derives from.
            // For the last, IsDerivedFrom takes the sent class first, so a method may declare a
            // base of it. A message with kManagedObjectParameter accepts any declared class.
            bool accepted = false;
            if (named != nullptr && parameter == named)
                accepted = true;
            else if (core != nullptr && parameter != nullptr && parameter == core->systemObject)
                accepted = true;
            else if (code >= MessageIdentifier::kIntParameter && manager != nullptr &&
                     manager->ClassToClassID(parameter) == code)
                accepted = true;
            else if (code > 0 && code < MessageIdentifier::kIntParameter &&
                     IsDerivedFrom(code, ScriptingClassToClassID(parameter)))
                accepted = true;
            else if (code == MessageIdentifier::kManagedObjectParameter)
                accepted = true;
            if (!accepted)
            {
                // Codes between 0 and kIntParameter are engine class IDs and are named through the
                // registry; others use the message's own class name, or an empty one if it has
                // none.
                const char* typeName = "";
                if (code > 0 && code < MessageIdentifier::kIntParameter)
                    typeName = GetObjectRegistry().ClassNameOf(code);
                else if (message->parameterClassName != nullptr)
                    typeName = message->parameterClassName;
                typeReason = EngineString("This message parameter has to be of type: ") + typeName + "\n";
                reason = typeReason.c_str();
            }
        }
        if (reason != nullptr)
        {
            ReportValidation(EngineString("Script error: ") + message->name + "\n" + reason +
                                 "The message will be ignored.",
                             messageObject);
            continue;
        }
        m_Methods[uint64_t(kScriptMessageSlotBase + index)] = ScriptingMethodHandle(found);
    }
}

void PravikScriptCache::ReportAttributedMethods(const dynamic_array<ScriptingMethodPtr>& chain)
{
    // Loaded once, so a single building pass talks to one hook even if another is installed
    // meanwhile. The acquire pairs with the release store in SetScriptMethodAttributeHook, which
    // makes the hook's prior setup visible here.
    IScriptMethodAttributes* hook = g_AttributeHook.load(std::memory_order_acquire);
    ScriptingClassPtr rpc = GetEngineScriptingClassTable().rpc;
    if (rpc == nullptr)
        return;
    // Walks the whole chain, so inherited methods are reported too, and a name can come up more
    // than once when both an override and its base method carry the attribute.
    for (ScriptingMethodPtr method : chain)
        if (ScriptingMethodIsInstance(method) && ScriptingMethodHasAttribute(method, rpc))
            hook->RpcMethodFound(ScriptingMethodGetName(method), 0);
}

// The caller's reference is added before the creator's is settled, so giving up the latter cannot
// free the record. From count 1, the first retain makes 2; if registration succeeds the map keeps
// one and the caller one, otherwise the count returns to 1 and the caller is the sole holder.
// Later retains just add 1.
void PravikScriptCache::Retain()
{
    AddReference();
    // The exchange lets exactly one thread see true, so the creator's reference is handed over or
    // dropped once, even when first retains race.
    if (!m_CreatorReferencePending.exchange(false, std::memory_order_acq_rel))
        return;
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager != nullptr && manager->RegisterScriptCache(m_ClassKey, this))
        m_Owner.store(manager, std::memory_order_release);
    else
        ReleaseReference();
}

// For a registered record with one user the count goes from 2 to 1, and the owner is then asked to
// drop its entry, whose reference is the last. An unregistered record has no owner and is freed
// directly when its count reaches 0.
void PravikScriptCache::Release()
{
    int32_t left = m_ReferenceCount.fetch_sub(1, std::memory_order_seq_cst) - 1;
    if (left == 0)
    {
        Free();
        return;
    }
    // Only the owner's entry may drop the record that is left: no other
    // holder can free it meanwhile, as each of them still counts.
    if (ScriptingManager* owner = m_Owner.load(std::memory_order_acquire))
        owner->ReleaseScriptCache(m_ClassKey, this);
}

// Here the count does not change: the creator's reference becomes the map's. Clearing the pending
// flag keeps a later Retain from trying to register the record again.
void PravikScriptCache::AttachToManager(ScriptingManager* manager)
{
    m_CreatorReferencePending.store(false, std::memory_order_release);
    m_Owner.store(manager, std::memory_order_release);
}

void PravikScriptCache::DetachFromManager(ScriptingManager* manager)
{
    // A copy is needed because a failed compare-exchange overwrites it with the current owner.
    // Only the call that actually clears the owner drops the map's reference, so a repeated detach
    // or one from another manager does nothing.
    ScriptingManager* expected = manager;
    if (m_Owner.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel))
        ReleaseReference();
}

// Unlike Release, it never calls back into the manager, which suits the references that the map or
// the creator gives up.
void PravikScriptCache::ReleaseReference()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_seq_cst) - 1 == 0)
        Free();
}

void PravikScriptCache::Free()
{
    // The label has to be the one Create allocated with. Nothing may touch the record afterwards.
    TavroDelete(this, kMemScriptManager);
}

// ---- lookups ---------------------------------------------------------------------

namespace
{
// Recurses to the outermost class first, so Inner declared in Middle inside Outer becomes
// "Outer+Middle+Inner".
void AppendNestedName(ScriptingClassPtr klass, EngineString& out)
{
    if (ScriptingClassPtr declaring = ScriptingClassGetDeclaringType(klass))
    {
        AppendNestedName(declaring, out);
        out += "+";
    }
    out += NameOrEmpty(ScriptingClassGetName(klass));
}
} // namespace

// A class Player in assembly Game with no namespace gives "Game::Player"; the empty part keeps its
// colon, so the positions stay fixed. Null classes all give the same key and can therefore share
// one record of type kScriptTypeMissing.
EngineString GetScriptClassKey(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return EngineString("ClassNotFound");
    EngineString nested;
    AppendNestedName(klass, nested);
    return PrintfToString("%s:%s:%s", NameOrEmpty(ScriptingClassGetAssemblyName(klass)),
                          NameOrEmpty(ScriptingClassGetNamespace(klass)), nested.c_str());
}

uint32_t HashScriptClassKey(const EngineString& key)
{
    return MurmurHash2A(key.data(), uint32_t(key.size()), kMurmurSeedScriptingMethods);
}

PravikScriptCache* GetOrCreateScriptCache(ScriptingClassPtr klass, bool, Object* messageObject)
{
    EngineString key = GetScriptClassKey(klass);
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        if (PravikScriptCache* found = manager->FindScriptCache(key))
            return found;
    // The lookup and the creation are separate steps. If another record is registered under the
    // key in between, the first Retain of this one fails to register it, and it lives on unshared
    // until its users release it.
    return PravikScriptCache::Create(key, klass, messageObject);
}

PravikScriptCache* AcquireScriptCache(ScriptingClassPtr klass, Object* messageObject)
{
    EngineString key = GetScriptClassKey(klass);
    ScriptingManager* manager = GetScriptingManagerPtr();
    // With no manager, Create gives count 1, Retain raises it to 2 and then drops the creator's
    // reference, leaving exactly the caller's. Each such call builds a separate record.
    if (manager == nullptr)
    {
        PravikScriptCache* cache = PravikScriptCache::Create(key, klass, messageObject);
        cache->Retain();
        return cache;
    }
    return manager->AcquireScriptCache(key, klass, messageObject);
}

PravikScriptCache* AcquireScriptCache(ScriptingClassPtr klass, Object* messageObject,
                                      PravikScriptCache* known)
{
    // A record the manager holds is the one its map gives for the class's
    // key; the caller's own reference keeps it alive while one is added.
    if (known != nullptr && klass != nullptr && known->GetClass() == klass &&
        known->IsHeldBy(GetScriptingManagerPtr()))
    {
        // A plain add is enough here: a record with an owner has already had its creator's
        // reference settled, so Retain's registration step is not needed.
        known->AddReference();
        return known;
    }
    return AcquireScriptCache(klass, messageObject);
}

// Usable types give an empty string, and so does kScriptTypeUnbuilt. The missing-script text
// ignores the name, and a null or empty name reads "Unknown" in the others.
EngineString ScriptTypeErrorMessage(int32_t scriptType, const char* className)
{
    const char* name = className != nullptr && className[0] != '\0' ? className : "Unknown";
    switch (scriptType)
    {
    case kScriptTypeNotDerived:
        return PrintfToString("The class named '%s' is not derived from PravikBehaviour or ScriptableObject!",
                              name);
    case kScriptTypeAbstract:
        return PrintfToString("The class named '%s' is abstract. The script class can't be abstract!", name);
    case kScriptTypeGeneric:
        return PrintfToString("The class named '%s' is generic. Generic PravikBehaviours are not supported!",
                              name);
    case kScriptTypeMissing:
        return EngineString("The referenced script on this Behaviour is missing!");
    default:
        return EngineString();
    }
}

// The row keeps the name pointer, not a copy, so the string must outlive the table's use. With a
// null validator the slot follows the default rule: no parameters and no coroutine. The row is
// written without a lock, so no record may be under construction on another thread at that time.
bool RegisterScriptMethodSlot(int slot, ScriptMethodValidator validator, const char* name)
{
    if (slot < kFirstRegisteredSlot || slot > kLastRegisteredSlot)
        return false;
    g_Slots[slot] = SlotEntry{name, validator, kNoCoroutine};
    return true;
}

const char* GetScriptMethodSlotName(int slot)
{
    return slot >= 0 && slot < kScriptMessageSlotBase ? g_Slots[slot].name : nullptr;
}

// The release store publishes the hook after its setup. A building pass that loaded the previous
// hook may still call it, so that one must stay alive until such passes end.
void SetScriptMethodAttributeHook(IScriptMethodAttributes* hook)
{
    g_AttributeHook.store(hook != nullptr ? hook : &g_NoAttributeHook, std::memory_order_release);
}

// The overload fixes the required count: this one demands exactly 2 parameters, the next two 3 and
// 4. Passing null for an expected class does not make that parameter optional; it then has to be
// declared as System.Object.
bool ValidateMethodSignature(ScriptingMethodHandle method, ScriptingClassPtr klass,
                             ScriptingClassPtr expected0, ScriptingClassPtr expected1, Object* messageObject)
{
    const ScriptingClassPtr expected[] = {expected0, expected1};
    return ValidateAgainst(method, klass, expected, 2, messageObject);
}

bool ValidateMethodSignature(ScriptingMethodHandle method, ScriptingClassPtr klass,
                             ScriptingClassPtr expected0, ScriptingClassPtr expected1,
                             ScriptingClassPtr expected2, Object* messageObject)
{
    const ScriptingClassPtr expected[] = {expected0, expected1, expected2};
    return ValidateAgainst(method, klass, expected, 3, messageObject);
}

bool ValidateMethodSignature(ScriptingMethodHandle method, ScriptingClassPtr klass,
                             ScriptingClassPtr expected0, ScriptingClassPtr expected1,
                             ScriptingClassPtr expected2, ScriptingClassPtr expected3, Object* messageObject)
{
    const ScriptingClassPtr expected[] = {expected0, expected1, expected2, expected3};
    return ValidateAgainst(method, klass, expected, 4, messageObject);
}
