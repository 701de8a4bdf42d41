/*
 * Ties a managed script instance to its native behaviour and runs the script's methods as the
 * engine loads, updates, disables and destroys it. Binding a script ends in CreateInstance, which
 * takes a class record, points m_Methods at its slots and ties the instance. AddToManager then
 * joins the lists whose slots are filled and runs Awake and OnEnable; RemoveFromManager undoes
 * this. Frame calls run Start first if it is still due. A script call can destroy the behaviour,
 * so methods hold the instance in a local and ask InstanceLives before they touch members again.
 */
#include "runtime/scripting/PravikBehaviour.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/scene/BehaviourManager.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/PravikBehaviourPropertyBinding.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/ScriptBehaviourHooks.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingExceptionLog.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingManager.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/scripting/serialization/TransferScriptFields.h"

namespace
{
// The queued start call: eligible at frame start, after fixed steps and after Update.
constexpr uint32_t kStartCallMode = 7;
constexpr float kStartCallDelay = -10.0f;

void InitializePravikBehaviourClass()
{
    SetClassDefaultMessageHandler(PravikBehaviour::kClassID, &PravikBehaviour::HandleMessage,
                                  &PravikBehaviour::CanHandleMessage);
    RegisterPravikBehaviourPropertyBinding();
}

void CleanupPravikBehaviourClass()
{
    UnregisterPravikBehaviourPropertyBinding();
}

// The instance is gone once its address no longer leads to a native object:
// the behaviour (this) may have been destroyed by the call that just ran.
bool InstanceLives(ScriptingObjectPtr instance)
{
    // The argument is the caller's own copy of the instance pointer, so the test reads no member
    // of a behaviour that may already be freed.
    return ScriptingObjectGetCachedPtr(instance) != nullptr;
}

// The cast relies on AddToManager queueing this function under the behaviour's own instance ID.
// RemoveFromManager cancels by the same function and null data, so both places must change
// together.
void StartCallback(Object* object, void*)
{
    static_cast<PravikBehaviour*>(object)->CallStartIfDue();
}
} // namespace

IMPLEMENT_OBJECT_CLASS(PravikBehaviour, &InitializePravikBehaviourClass, nullptr,
                       &CleanupPravikBehaviourClass)
IMPLEMENT_OBJECT_SERIALIZE(PravikBehaviour)

PravikBehaviour::PravikBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this),
      m_GUINode(this), m_RenderObjectNode(this)
{
}

PravikBehaviour::~PravikBehaviour()
{
    // The state exists only if DoGUI got as far as dispatching OnGUI, so the pointer is often
    // still null here.
    TavroDelete(m_GUIObjectState, kMemDynamicArray);
    m_GUIObjectState = nullptr;
    // Records that outlive their behaviour end through their pending waits.
    while (ListNode<Coroutine>* node = m_Coroutines.first())
    {
        // The node leaves the list before Stop runs, so first() moves on in the next pass even
        // when the record itself stays alive for a pending wait.
        node->RemoveFromList();
        Coroutine::Stop(node->GetData());
    }
    // The nodes are members of this object; one left in a list would lead the next walk of that
    // list into freed memory.
    UnlinkFromLists();
    ReleaseScriptCache();
}

// One body serves reading, writing, type trees and remapping, so the order base, m_Script, m_Name,
// script fields is also the order of the stored data. The script has to come before its fields
// because its class decides which fields there are.
template <class TransferFunction> void PravikBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The reference goes through a local, so m_ScriptID still holds the old ID when SetScriptImpl
    // compares the two. Reading straight into the member would make them equal, and no instance
    // would be built.
    PPtr<PravikScript> script(m_ScriptID);
    transfer.Transfer(script, "m_Script");
    if constexpr (TransferFunction::IsReading())
    {
        // The instance exists before the script's fields are read.
        bool threaded = (transfer.GetFlags() & kLoadingOnLoadingThread) != 0;
        // If the ID read is the one already bound, for instance by SetScriptWhileLoading, the
        // present instance is kept and the fields below are read into it.
        SetScriptImpl(script.GetInstanceID(), nullptr, threaded);
    }
    else if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // Only a pass that writes back and really changed the ID, say from 40 to 52, switches the
        // script. A pass that merely visits the references leaves it as it is.
        if (transfer.IsWritingBack() && script.GetInstanceID() != m_ScriptID)
            SetScript(script.GetInstanceID(), nullptr);
    }
    transfer.Transfer(m_Name, "m_Name", 1);
    // The script's own fields follow the behaviour's.
    ScriptingObjectPtr instance = GetInstance();
    // With a missing or unusable script the transfer ends after m_Name, and nothing of the
    // script's fields is read or written.
    if (instance == nullptr)
        return;
    // The branch is picked at compile time. A transfer type absent from this chain still compiles
    // but passes over the script's fields, so a new type needs its own branch.
    if constexpr (std::is_same_v<TransferFunction, BinaryWriteTransfer>)
        TransferScriptFieldsWrite(transfer, instance, ScriptingObjectGetClass(instance), m_ScriptCache);
    else if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
        TransferScriptFieldsRead(transfer, instance, ScriptingObjectGetClass(instance), m_ScriptCache);
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeBuildTransfer>)
        TransferScriptFieldsTypeTree(transfer, instance, ScriptingObjectGetClass(instance), m_ScriptCache);
    else if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        TransferScriptFieldsRemap(transfer, instance, ScriptingObjectGetClass(instance), m_ScriptCache);
    else if constexpr (std::is_same_v<TransferFunction, SwappedReadTransfer>)
        TransferScriptFieldsSwappedRead(transfer, instance, ScriptingObjectGetClass(instance), m_ScriptCache);
    else if constexpr (std::is_same_v<TransferFunction, TolerantReadTransfer>)
        TransferScriptFieldsTolerantRead(transfer, instance, ScriptingObjectGetClass(instance),
                                         m_ScriptCache);
}
INSTANTIATE_OBJECT_TRANSFER(PravikBehaviour)

// ---- lists and release -------------------------------------------------------------

void PravikBehaviour::UnlinkFromLists()
{
    // All five nodes are removed whichever ones AddToManager linked, so RemoveFromList has to
    // accept a node that is in no list.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
}

// The destructor unlinks and releases the record again; after this has run, those steps find
// nothing left to do.
void PravikBehaviour::ReleaseOnMainThread()
{
    UnlinkFromLists();
    if (m_AudioFilter != nullptr)
    {
        GetAudioFilters().ReleaseFilter(m_AudioFilter);
        // RemoveFromManager and GetAudioFilter take a non-null pointer for a usable filter, so it
        // must not outlast the release.
        m_AudioFilter = nullptr;
    }
    ReleaseScriptCache();
    Super::ReleaseOnMainThread();
}

void PravikBehaviour::ReleaseScriptCache()
{
    // The slots live inside the cache record, so this pointer goes before the record does. From
    // here on HasMethod is false and Method returns an empty handle for every slot.
    m_Methods = nullptr;
    if (PravikScriptCache* cache = m_ScriptCache)
    {
        // The member is cleared before Release, so nothing reached from that call sees the record
        // through this behaviour, and a second call does nothing.
        m_ScriptCache = nullptr;
        cache->Release();
    }
}

// A component goes by its game object's name. m_Name counts only without one, as for a scriptable
// object, and the pointer then holds only until the name changes.
const char* PravikBehaviour::GetName() const
{
    if (GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return m_Name.c_str();
}

// Naming a component renames its game object and leaves m_Name alone. Without a game object, null
// is stored as an empty name.
void PravikBehaviour::SetName(const char* name)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

// ---- the script --------------------------------------------------------------------

ScriptingClassPtr PravikBehaviour::GetScriptClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetClass() : nullptr;
}

// Without a record the answer is a type of its own, so callers can compare the result directly and
// need no null test.
int32_t PravikBehaviour::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetScriptType() : kScriptTypeUnbuilt;
}

EngineString PravikBehaviour::GetScriptClassName() const
{
    {
        // The returned string is built before the lock is let go at the end of the block, so
        // nothing of the script is used outside it. The class name below is the fallback when no
        // live script has the ID.
        ObjectMapLock lock;
        if (PravikScript* script = DynamicCastToScript(FindLiveObjectByInstanceID(m_ScriptID)))
            return script->GetScriptClassName();
    }
    if (ScriptingClassPtr klass = GetScriptClass())
        return EngineString(ScriptingClassGetName(klass));
    return EngineString();
}

EngineString PravikBehaviour::GetScriptFullClassName() const
{
    {
        ObjectMapLock lock;
        if (PravikScript* script = DynamicCastToScript(FindLiveObjectByInstanceID(m_ScriptID)))
            return script->GetFullClassName();
    }
    if (ScriptingClassPtr klass = GetScriptClass())
    {
        const char* nameSpace = ScriptingClassGetNamespace(klass);
        const char* name = ScriptingClassGetName(klass);
        // A class Door in namespace Game gives "Game.Door"; without a namespace, null or empty, it
        // gives just "Door" with no leading dot.
        if (nameSpace == nullptr || nameSpace[0] == '\0')
            return EngineString(name);
        return EngineString(nameSpace) + "." + name;
    }
    return EngineString();
}

int32_t PravikBehaviour::GetExecutionOrder() const
{
    PravikScript* script = DynamicCastToScript(InstanceIDToObject(m_ScriptID));
    return script != nullptr ? script->GetExecutionOrder() : 0;
}

bool PravikBehaviour::IsDormant() const
{
    // A behaviour without a record is not dormant. For an unshared state-machine class, the
    // persistent object is dormant while a non-persistent one of the same class runs normally.
    return m_ScriptCache != nullptr && m_ScriptCache->IsStateMachineBehaviour() &&
           !m_ScriptCache->IsSharedBetweenAnimators() && IsPersistent();
}

void PravikBehaviour::WarnMissingScript()
{
    // Silent when a class is bound, and outside play mode even when the script is missing.
    if (GetScriptClass() != nullptr || !IsPlayModeActive())
        return;
    GameObject* gameObject = GetGameObjectPtr();
    ReportMessageFormat(kLogModeWarningWithPosition, GetInstanceID(), __LINE__,
                        "The referenced script on this Behaviour (Game Object '%s') is missing!",
                        gameObject != nullptr ? gameObject->GetName() : "<null>");
}

void PravikBehaviour::SetScript(int32_t scriptInstanceID, ScriptingObjectPtr adopt)
{
    SetScriptImpl(scriptInstanceID, adopt, false);
}

void PravikBehaviour::SetScriptImpl(int32_t scriptInstanceID, ScriptingObjectPtr adopt, bool threaded,
                                    PravikScriptCache* sameClass)
{
    // Binding the same ID again keeps the instance, its field values and its place in the
    // managers, and adopt is not looked at. A new behaviour starts with ID 0, so setting 0 on it
    // also ends here, with the warning if it applies.
    if (scriptInstanceID == m_ScriptID)
    {
        WarnMissingScript();
        return;
    }
    m_ScriptID = scriptInstanceID;
    PravikScript* script = DynamicCastToScript(ResolveInstanceIDLocked(scriptInstanceID, threaded));
    ScriptingClassPtr klass = script != nullptr ? script->GetScriptClass() : nullptr;
    // The behaviour leaves the managers while m_Methods still describes the old script, so that
    // script gets its OnDisable and its image filter is removed. Joining again after
    // CreateInstance then goes by the new script's slots.
    bool added = IsAddedToManager();
    if (added)
        RemoveFromManager();
    CreateInstance(klass, adopt, threaded, sameClass);
    if (added)
        AddToManager();
}

void PravikBehaviour::SetScriptFromClass(ScriptingClassPtr klass, ScriptingObjectPtr adopt)
{
    if (klass == nullptr)
    {
        WarnMissingScript();
        return;
    }
    const char* className = ScriptingClassGetName(klass);
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (PravikScript* script = manager != nullptr ? manager->FindScriptByClass(klass) : nullptr)
    {
        int32_t type = script->GetScriptType();
        if (type != kScriptTypeBehaviour && type != kScriptTypeScriptableObject)
            ReportMessageFormat(
                kLogModeError, 0, __LINE__,
                "Instance of %s couldn't be created. The the script class needs to derive from "
                "ScriptableObject.",
                className);
        else if (script->GetScriptClass() != nullptr)
        {
            // Going through the asset sets m_ScriptID, which is what gets serialized and what the
            // execution order is looked up by.
            SetScript(script->GetInstanceID(), adopt);
            return;
        }
        else
            ReportMessageFormat(
                kLogModeError, 0, __LINE__,
                "Instance of %s couldn't be created. All script needs to successfully compile "
                "first!",
                className);
    }
    // Here the instance comes from the class alone and m_ScriptID keeps its value. The same leave,
    // create and rejoin order as in SetScriptImpl applies.
    bool added = IsAddedToManager();
    if (added)
        RemoveFromManager();
    CreateInstance(klass, adopt, false);
    if (added)
        AddToManager();
}

void PravikBehaviour::ClearInstance()
{
    ObjectMapLock lock;
    if (GetCachedScriptingObject() != nullptr)
        SetCachedScriptingObject(nullptr);
}

// Ends in one of three ways: a record of the wrong type leaves no instance, an adopted object is
// tied as it is, and otherwise a new object is made, tied and constructed. The old instance and
// record are dropped first in every case.
void PravikBehaviour::CreateInstance(ScriptingClassPtr klass, ScriptingObjectPtr adopt, bool,
                                     PravikScriptCache* sameClass)
{
    ClearInstance();
    ReleaseScriptCache();
    // A record at hand belongs to another behaviour, which keeps it alive.
    m_ScriptCache = AcquireScriptCache(klass, this, sameClass);
    // klass is null when the script is missing, yet a record must still come back, since its type
    // is read at once.
    int32_t type = m_ScriptCache->GetScriptType();
    // Leaving here keeps m_Methods null, so no slot is ever called, while GetScriptType and
    // GetScriptClass can still answer from the record.
    if (type != kScriptTypeBehaviour && type != kScriptTypeScriptableObject)
    {
        if (IsPlayModeActive())
            ReportMessage(ScriptTypeErrorMessage(type, GetScriptFullClassName().c_str()).c_str(), 0, "",
                          __LINE__, kLogModeWarningWithPosition, GetInstanceID());
        return;
    }
    // Points into the record, so it is valid only as long as this behaviour holds m_ScriptCache.
    m_Methods = &m_ScriptCache->GetMethods();
    if (adopt != nullptr)
    {
        // An adopted object already exists on the managed side, so its constructor is not run
        // here.
        ScriptingTieWrapper(adopt, this);
        return;
    }
    ScriptingObjectPtr instance = ScriptingNewObject(klass);
    if (instance == nullptr)
    {
        if (IsPlayModeActive())
            ReportMessageFormat(kLogModeWarningWithPosition, GetInstanceID(), __LINE__,
                                "The script behaviour '%s' could not be instantiated!",
                                GetScriptFullClassName().c_str());
        return;
    }
    // Tied before the constructor runs, so engine calls made inside the constructor already find
    // this behaviour. If the constructor throws, the exception is logged and the instance stays
    // tied.
    ScriptingTieWrapper(instance, this);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingRunConstructorCatch(instance, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, GetInstanceID());
}

// Copies which script is bound, not its field values. When the other's script asset can't be
// found, the class alone is used, and a null class then leaves this behaviour unchanged.
void PravikBehaviour::CopyScriptFrom(PravikBehaviour& other)
{
    if (InstanceIDToObject(other.m_ScriptID) != nullptr)
        SetScriptImpl(other.m_ScriptID, nullptr, false, other.m_ScriptCache);
    else
        SetScriptFromClass(other.GetScriptClass(), nullptr);
}

// The native values are reset first, so the script's Reset can override them, and OnLoaded comes
// last to see the final state.
void PravikBehaviour::ResetAndAwake(bool awake)
{
    Reset();
    CallScriptReset();
    if (awake)
        OnLoaded(kAwakeFromLoadCopied);
}

void PravikBehaviour::CallScriptReset()
{
    // The script's Reset runs only outside play mode; in play mode just the native reset takes
    // effect.
    if (GetInstance() != nullptr && !IsPlayModeActive())
        CallMethodByName("Reset");
}

// ---- loading and the managers --------------------------------------------------------

bool PravikBehaviour::CallAwake()
{
    ScriptingObjectPtr instance = GetInstance();
    // Set before the call, so an Awake that disables and enables its own behaviour doesn't run a
    // second time through AddToManager. It is set without an Awake method too, because OnDisable
    // and OnDestroy depend on it.
    m_DidAwake = 1;
    if (ScriptingMethodHandle awake = Method(kSlotAwake))
    {
        // False means the script threw. Life is tested before SetEnabled because that call touches
        // this object, and again at the end because disabling can run OnDisable, which may destroy
        // the behaviour too.
        bool succeeded = CallMethod(awake);
        if (!InstanceLives(instance))
            return false;
        if (!succeeded)
            SetEnabled(false);
    }
    return InstanceLives(instance);
}

void PravikBehaviour::OnLoaded(int awakeMode)
{
    GameObject* gameObject = GetGameObjectPtr();
    // The message mask depends on the bound script, so the game object gathers it anew on each
    // load.
    if (gameObject != nullptr)
        gameObject->UpdateMessageInterest();
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
    {
        Super::OnLoaded(awakeMode);
        return;
    }
    bool dormant = IsDormant();
    bool active = gameObject != nullptr && gameObject->IsActive();
    if ((awakeMode & 0x10) != 0 && active && !dormant)
        if (ScriptingMethodHandle applied = Method(kSlotDidApplyAnimationProperties))
        {
            CallMethod(applied);
            if (!InstanceLives(instance))
                return;
        }
    // An enabled behaviour on an active game object gets no Awake from this method; AddToManager
    // runs it together with OnEnable.
    if (!dormant && GetEnabled() && active)
    {
        Super::OnLoaded(awakeMode);
        return;
    }

    bool scriptable = GetScriptType() == kScriptTypeScriptableObject;
    // The state-machine behaviours that may run: shared ones even when persistent, unshared ones
    // only when not persistent.
    bool stateMachine = m_ScriptCache->IsStateMachineBehaviour() &&
                        (m_ScriptCache->IsSharedBetweenAnimators() || !IsPersistent());
    // A disabled behaviour on an active game object gets Awake here but no OnEnable, which waits
    // for AddToManager. On an inactive game object neither runs yet. Scriptable objects and
    // state-machine behaviours get both here, whatever their game object.
    if (!m_DidAwake && ((active && !dormant) || scriptable || stateMachine))
    {
        if (!CallAwake())
            return;
        if (scriptable || stateMachine)
            if (ScriptingMethodHandle enable = Method(kSlotOnEnable))
            {
                CallMethod(enable);
                if (!InstanceLives(instance))
                    return;
            }
    }
    Super::OnLoaded(awakeMode);
}

Component* PravikBehaviour::FindCamera() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindComponentDerived(ClassID::kCamera) : nullptr;
}

void PravikBehaviour::AddToManager()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || IsDormant())
        return;
    // A script with Start but no Update is in no frame list, so Start gets a queued call of its
    // own. If a frame call runs Start earlier, m_DidStart turns the queued one into a no-op.
    if (HasMethod(kSlotStartCoroutine) || HasMethod(kSlotMainCoroutine))
        QueueDelayedCall(&StartCallback, GetInstanceID(), nullptr, nullptr, kStartCallMode, kStartCallDelay,
                         0.0f);

    // The lists are joined before any script code runs. If Awake or OnEnable then disables or
    // destroys the behaviour, the nodes are there to be taken out; linking afterwards would list a
    // behaviour that had already left.
    int32_t order = GetExecutionOrder();
    if (HasMethod(kSlotUpdate))
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (HasMethod(kSlotFixedUpdate))
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (HasMethod(kSlotLateUpdate))
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    // The execution order plays no part in this list; the behaviour added last comes first.
    if (HasMethod(kSlotRenderObject))
        GetRenderObjectBehaviours().push_front(m_RenderObjectNode);
    if (HasMethod(kSlotGUI))
    {
        IIMGUI& module = GetIMGUIModule();
        m_GUITargetDisplayMask = module.GetGUITargetDisplayMask(GetScriptClass());
        module.AddGUIBehaviour(m_GUINode, m_GUITargetDisplayMask);
    }

    // After Awake the behaviour may be gone or disabled, and going on would call OnEnable on a
    // disabled script. GetEnabled is read only once CallAwake has reported the behaviour alive.
    if (!m_DidAwake)
    {
        if (!CallAwake() || !GetEnabled())
            return;
    }
    if (ScriptingMethodHandle enable = Method(kSlotOnEnable))
    {
        // Asked after Awake, which may have deactivated the game object; OnEnable is then left
        // out.
        GameObject* gameObject = GetGameObjectPtr();
        if (gameObject != nullptr && gameObject->IsActive())
        {
            CallMethod(enable);
            if (!InstanceLives(instance) || !GetEnabled())
                return;
        }
    }
    // Added after the script calls, so a behaviour that Awake or OnEnable destroyed or disabled
    // never gets a filter on the camera. Each flag is false when its attribute class is not in the
    // table.
    if (ScriptingMethodHandle renderImage = Method(kSlotRenderImage))
        if (Component* camera = FindCamera())
        {
            const EngineScriptingClassTable& table = GetEngineScriptingClassTable();
            bool toLDR = table.imageEffectTransformsToLDR != nullptr &&
                         ScriptingMethodHasAttribute(renderImage.method, table.imageEffectTransformsToLDR);
            bool opaque = table.imageEffectOpaque != nullptr &&
                          ScriptingMethodHasAttribute(renderImage.method, table.imageEffectOpaque);
            GetCameraImageFilters().AddImageFilter(
                *camera, *this,
                [](Component& behaviour, Object* source, Object* destination)
                { static_cast<PravikBehaviour&>(behaviour).RenderImageFilter(source, destination); },
                toLDR, opaque);
        }
    if (m_AudioFilter != nullptr)
        GetAudioFilters().SetBypass(m_AudioFilter, false);
}

void PravikBehaviour::RemoveFromManager()
{
    // Unlinking comes first, so the behaviour is out of the frame lists before OnDisable runs
    // script code.
    UnlinkFromLists();
    ScriptingObjectPtr instance = GetInstance();
    if (instance != nullptr && HasMethod(kSlotRenderImage))
        if (Component* camera = FindCamera())
            GetCameraImageFilters().RemoveImageFilter(*camera, *this);
    if (IsDormant() || instance == nullptr || !InstanceLives(instance))
        return;
    // A script that never had Awake gets no OnDisable either. The second disable method runs only
    // if the first left the behaviour alive.
    if (m_DidAwake)
    {
        if (ScriptingMethodHandle disable = Method(kSlotOnDisable))
        {
            CallMethod(disable);
            if (!InstanceLives(instance))
                return;
        }
        if (ScriptingMethodHandle disable = Method(kSlotOnDisableInternal))
        {
            CallMethod(disable);
            if (!InstanceLives(instance))
                return;
        }
    }
    // A behaviour disabled before its queued Start ran loses that call; AddToManager queues it
    // again at the next enable.
    if (HasMethod(kSlotStartCoroutine) || HasMethod(kSlotMainCoroutine))
        CancelDelayedCalls(GetInstanceID(), &StartCallback, nullptr, nullptr);
    // The filter is kept and only bypassed, so enabling again needs no new one.
    if (m_AudioFilter != nullptr)
        GetAudioFilters().SetBypass(m_AudioFilter, true);
}

void PravikBehaviour::Deactivate(int mode)
{
    // Coroutines end here and not in RemoveFromManager, so a behaviour that is merely disabled
    // keeps its coroutines.
    StopAllCoroutines();
    Super::Deactivate(mode);
}

// ---- per-frame calls ------------------------------------------------------------------

void PravikBehaviour::CallStartIfDue()
{
    if (m_DidStart)
        return;
    // Set before the script is called, so a frame call arriving from inside Main or Start can't
    // start them twice.
    m_DidStart = 1;
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    if (ScriptingMethodHandle main = Method(kSlotMainCoroutine))
    {
        CallMethodStartCoroutine(main, nullptr);
        if (!InstanceLives(instance))
            return;
    }
    if (ScriptingMethodHandle start = Method(kSlotStartCoroutine))
        CallMethodStartCoroutine(start, nullptr);
}

void PravikBehaviour::CallPerFrame(int slot)
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || IsDormant())
        return;
    // Covers a behaviour whose first Update or fixed step comes before its queued start call.
    if (!m_DidStart)
    {
        CallStartIfDue();
        if (!InstanceLives(instance))
            return;
    }
    // Slot and game object are fetched after Start, which may have changed the script or
    // deactivated the game object. An inactive one gets no frame call.
    ScriptingMethodHandle method = Method(slot);
    if (!method)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    CallMethod(method);
}

void PravikBehaviour::CallUpdate()
{
    CallPerFrame(kSlotUpdate);
}

void PravikBehaviour::CallFixedUpdate()
{
    CallPerFrame(kSlotFixedUpdate);
}

void PravikBehaviour::CallLateUpdate()
{
    CallPerFrame(kSlotLateUpdate);
}

// Returns 0 when there is nothing to call or Start destroyed the behaviour, else what the GUI
// module returns.
int PravikBehaviour::DoGUI(void* moduleArguments)
{
    ScriptingObjectPtr instance = GetInstance();
    ScriptingMethodHandle method = Method(kSlotGUI);
    if (instance == nullptr || !method)
        return 0;
    CallStartIfDue();
    if (!InstanceLives(instance))
        return 0;
    // Made at the first dispatch and kept between calls; the destructor frees it.
    if (m_GUIObjectState == nullptr)
        m_GUIObjectState = TavroNew<GUIObjectState>(kMemDynamicArray);
    return GetIMGUIModule().RunOnGUI(moduleArguments, *m_GUIObjectState, Method(kSlotGUI), instance,
                                     GetInstanceID());
}

void PravikBehaviour::CallRenderObject()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    CallStartIfDue();
    if (!InstanceLives(instance))
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if (ScriptingMethodHandle method = Method(kSlotRenderObject))
        if (gameObject != nullptr && gameObject->IsActive())
            CallMethod(method);
}

void PravikBehaviour::RenderImageFilter(Object* source, Object* destination)
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || IsDormant())
        return;
    CallStartIfDue();
    if (!InstanceLives(instance))
        return;
    ScriptingMethodHandle method = Method(kSlotRenderImage);
    if (!method)
        return;
    // CallMethod passes no arguments, so the call is built by hand. Source goes in before
    // destination, the order in which the script's method takes them.
    ScriptingInvocation invocation(method);
    invocation.SetTarget(instance);
    invocation.AddObject(ScriptingWrapperForObject(source));
    invocation.AddObject(ScriptingWrapperForObject(destination));
    invocation.SetObjectInstanceIDContextForException(GetInstanceID());
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

bool PravikBehaviour::DisableForUnload()
{
    ScriptingObjectPtr instance = GetInstance();
    // With no script asset or no instance there is nobody to notify, and true tells the caller
    // that nothing was destroyed.
    if (InstanceIDToObject(m_ScriptID) == nullptr || instance == nullptr)
        return true;
    bool stateMachine = m_ScriptCache->IsStateMachineBehaviour() && !IsDormant();
    if (GetScriptType() == kScriptTypeScriptableObject || stateMachine)
    {
        if (ScriptingMethodHandle disable = Method(kSlotOnDisable))
            CallMethod(disable);
        // Method reads members, so the second slot is looked up only once the instance is known to
        // have survived the first call.
        if (InstanceLives(instance))
            if (ScriptingMethodHandle disable = Method(kSlotOnDisableInternal))
                CallMethod(disable);
    }
    return InstanceLives(instance);
}

void* PravikBehaviour::GetAudioFilter()
{
    // The filter is made at the first request on an active game object. Before that the answer is
    // null and a later call tries again; once made, it is returned even while the game object is
    // inactive.
    if (m_AudioFilter == nullptr && HasMethod(kSlotAudioFilterRead))
    {
        GameObject* gameObject = GetGameObjectPtr();
        if (gameObject != nullptr && gameObject->IsActive())
        {
            m_AudioFilter = GetAudioFilters().CreateFilter(*this);
            // A filter made while the behaviour already runs would otherwise stay
            // bypassed until the behaviour is next enabled.
            if (m_AudioFilter != nullptr && IsAddedToManager())
                GetAudioFilters().SetBypass(m_AudioFilter, false);
        }
    }
    return m_AudioFilter != nullptr ? GetAudioFilters().GetFilterView(m_AudioFilter) : nullptr;
}

void PravikBehaviour::WillDestroy()
{
    // OnDisable or OnDestroy may destroy the same object again; the flag, set before they run,
    // turns that nested call into an error message instead of a second round of notifications.
    if (m_Destroying)
    {
        ErrorStringObject("DestroyImmediate should not be called on the same game object when destroying a "
                          "PravikBehaviour",
                          GetInstanceID());
        return;
    }
    m_Destroying = 1;
    ScriptingObjectPtr instance = GetInstance();
    // A script that never had Awake gets no OnDestroy.
    if (instance == nullptr || !m_DidAwake)
        return;
    // A component gets its OnDisable from RemoveFromManager; a scriptable object has no game
    // object to take it out of a manager, so its notifications are sent here, ahead of OnDestroy.
    if (GetScriptType() == kScriptTypeScriptableObject)
    {
        if (ScriptingMethodHandle disable = Method(kSlotOnDisable))
            CallMethod(disable);
        if (InstanceLives(instance))
            if (ScriptingMethodHandle disable = Method(kSlotOnDisableInternal))
                CallMethod(disable);
    }
    if (InstanceLives(instance))
        if (ScriptingMethodHandle destroy = Method(kSlotOnDestroy))
            CallMethod(destroy);
}

PravikBehaviour* DynamicCastToScriptBehaviour(Object* object)
{
    // Null gives null, so the result of an object lookup can be passed in directly. The class ID
    // test is what makes the static cast valid.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), ClassID::kPravikBehaviour))
        return nullptr;
    return static_cast<PravikBehaviour*>(object);
}
