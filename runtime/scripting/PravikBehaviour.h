#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/IntrusiveList.h"
#include "runtime/scripting/PravikScriptCache.h"
#include "runtime/scripting/ScriptingTypes.h"

class Coroutine;
class PravikScript;
struct GUIObjectState;
struct AudioFilterHandle;

// The component that runs a script: one managed script instance tied to one
// native behaviour. It creates the instance from the script's class, calls the
// script's built-in methods at their moments of the frame, delivers engine
// messages to it, runs its coroutines and invokes, and serializes its own
// fields. The same class carries scriptable objects (scripts of type 1),
// which have no game object.
//
// A behaviour is dormant when its class is a state-machine behaviour that is
// not shared between animators and the behaviour is persistent: it gets no
// lifecycle calls, no messages and never enters a manager.
class PravikBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(PravikBehaviour, Behaviour, 114)
    DECLARE_OBJECT_SERIALIZE()
public:
    PravikBehaviour(MemLabelId label, ObjectCreationMode mode);
    ~PravikBehaviour() override;

    // ---- Object, Component and Behaviour operations
    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void ResetAfterAddComponent() override { CallScriptReset(); }
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool NeedsPerObjectTypeTree() const override { return true; }
    uint32_t QueryMessageInterest() override { return GetMessageMask(); }
    void WillDestroyComponent() override { WillDestroy(); }
    void Deactivate(int mode) override;
    void Update() override { CallUpdate(); }
    void FixedUpdate() override { CallFixedUpdate(); }
    void LateUpdate() override { CallLateUpdate(); }
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- the script
    // Replaces the script asset and the instance; adopt (may be null) is a
    // managed object to take as the instance instead of a new one.
    void SetScript(int32_t scriptInstanceID, ScriptingObjectPtr adopt);
    // The binding of a behaviour that a load produced, before its data is
    // read (any thread).
    void SetScriptWhileLoading(int32_t scriptInstanceID) { SetScriptImpl(scriptInstanceID, nullptr, true); }
    // The same from a managed class; the class's registered script asset is
    // used when there is one.
    void SetScriptFromClass(ScriptingClassPtr klass, ScriptingObjectPtr adopt);
    void CopyScriptFrom(PravikBehaviour& other);
    // Reset, the script's Reset and, with awake, OnLoaded (after creation from code).
    void ResetAndAwake(bool awake);
    void CallScriptReset();

    int32_t GetScriptInstanceID() const { return m_ScriptID; }
    PravikScriptCache* GetScriptCache() const { return m_ScriptCache; }
    ScriptingClassPtr GetScriptClass() const;
    int32_t GetScriptType() const;
    EngineString GetScriptClassName() const;
    EngineString GetScriptFullClassName() const;
    ScriptingObjectPtr GetInstance() const { return GetCachedScriptingObject(); }
    // Lower runs first; 0 without a script asset.
    int32_t GetExecutionOrder() const;
    bool IsDormant() const;
    bool DidAwake() const { return m_DidAwake != 0; }
    bool DidStart() const { return m_DidStart != 0; }
    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use ? 1 : 0; }
    int32_t GetGUITargetDisplayMask() const { return m_GUITargetDisplayMask; }

    // ---- per-frame calls (Start first when it is due)
    void CallUpdate();
    void CallFixedUpdate();
    void CallLateUpdate();
    int DoGUI(void* moduleArguments);
    // Null until the behaviour's first OnGUI dispatch.
    GUIObjectState* GetGUIObjectState() const { return m_GUIObjectState; }
    void CallRenderObject();
    // The camera's image filter.
    void RenderImageFilter(Object* source, Object* destination);
    // Runs Start (and Main) when it has not run yet.
    void CallStartIfDue();
    // Before the unused-asset collection frees a scriptable object: its
    // disable notifications; whether the instance still lives.
    bool DisableForUnload();
    void* GetAudioFilter();
    // The audio module's filter when one was made, without making it.
    AudioFilterHandle* GetExistingAudioFilter() const { return m_AudioFilter; }
    // The script's OnAudioFilterRead, or none.
    ScriptingMethodHandle GetAudioFilterReadMethod() const { return Method(kSlotAudioFilterRead); }
    // Before the component is destroyed.
    void WillDestroy();
    // Whether WillDestroy has run (a second destroy is refused).
    bool IsDestructionBegun() const { return m_Destroying != 0; }

    // ---- method calls and messages
    // A call with no arguments, an exception logged against the instance.
    bool CallMethod(ScriptingMethodHandle method);
    // The first parameterless method of the name, static or instance, in the
    // script class or its bases; false when none.
    bool CallMethodByName(const char* name);
    // An instance method of the name, any parameter count; only with an instance.
    ScriptingMethodHandle FindMethod(const char* name) const;
    // One argument converted to the parameter; exceptions are handed back.
    ScriptingObjectPtr CallMethodWithArgument(ScriptingMethodHandle method, ScriptingObjectPtr argument,
                                              ScriptingExceptionPtr* exception);
    // The call; a returned enumerator becomes a coroutine of this behaviour.
    Coroutine* CallMethodStartCoroutine(ScriptingMethodHandle method, ScriptingObjectPtr argument);
    Coroutine* StartCoroutineFromReturnValue(ScriptingMethodHandle method, ScriptingObjectPtr returned);
    // The all-messages handler of class 114 and its test.
    static void HandleMessage(Object* receiver, int messageID, MessageData& data);
    static bool CanHandleMessage(Object* receiver, int messageID, MessageData& scratch);
    uint32_t GetMessageMask() const;

    // ---- coroutines
    ScriptingObjectPtr StartCoroutineManaged(ScriptingObjectPtr enumerator);
    ScriptingObjectPtr StartCoroutineByName(const char* name, ScriptingObjectPtr argument);
    void StopCoroutineByName(const char* name);
    void StopCoroutineByEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutine(Coroutine* coroutine);
    void StopAllCoroutines();
    // Newest first.
    List<Coroutine>& GetCoroutines() { return m_Coroutines; }

    // ---- invokes
    // Raises the engine exception for a repeat rate in (0, 0.00001] or below 0.
    void InvokeDelayed(const char* name, float delaySeconds, float repeatRate);
    void CancelInvokeByName(const char* name);
    void CancelAllInvokes();
    bool IsInvokingByName(const char* name) const;
    bool IsInvokingAny() const;

private:
    // sameClass: a record of the class at hand, as a copied behaviour's.
    void CreateInstance(ScriptingClassPtr klass, ScriptingObjectPtr adopt, bool threaded,
                        PravikScriptCache* sameClass = nullptr);
    void SetScriptImpl(int32_t scriptInstanceID, ScriptingObjectPtr adopt, bool threaded,
                       PravikScriptCache* sameClass = nullptr);
    void WarnMissingScript();
    void ClearInstance();
    void ReleaseScriptCache();
    void UnlinkFromLists();
    // Awake with logging; an exception disables the behaviour. False when the
    // behaviour is gone afterwards (its instance no longer points at it).
    bool CallAwake();
    void CallPerFrame(int slot);
    bool HasMethod(int slot) const
    {
        return m_Methods != nullptr && (*m_Methods)[uint64_t(slot)].method != nullptr;
    }
    ScriptingMethodHandle Method(int slot) const
    {
        return m_Methods != nullptr ? (*m_Methods)[uint64_t(slot)] : ScriptingMethodHandle();
    }
    Component* FindCamera() const;

    int32_t m_ScriptID = 0;
    EngineString m_Name;
    PravikScriptCache* m_ScriptCache = nullptr;
    // The cache's slots while there is a usable instance, else null.
    const dynamic_array<ScriptingMethodHandle>* m_Methods = nullptr;
    List<Coroutine> m_Coroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    ListNode<PravikBehaviour> m_GUINode;
    ListNode<PravikBehaviour> m_RenderObjectNode;
    GUIObjectState* m_GUIObjectState = nullptr;
    int32_t m_GUITargetDisplayMask = 1;
    uint8_t m_DidAwake = 0;
    uint8_t m_DidStart = 0;
    uint8_t m_UseGUILayout = 1;
    uint8_t m_Destroying = 0;
    AudioFilterHandle* m_AudioFilter = nullptr;
};

// Behaviours are told by their class ID (114 or a class derived from it).
PravikBehaviour* DynamicCastToScriptBehaviour(Object* object);
