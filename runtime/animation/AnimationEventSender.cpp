/*
 * Delivers an animation event to the scripts of a game object by calling the function it names.
 * SendAnimationEvent walks the components, finds the function on each script instance, lets
 * AddArgument fill a single parameter by its declared type, and invokes it. A signature that
 * cannot be filled is logged by LogSignature, and the walk goes on to the next behaviour. The
 * state and clip pointers travel inside the event record, set before the argument is built and
 * cleared after the call.
 */
#include <cstring>

#include "runtime/animation/AnimationEvents.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
// AddArgument compares these with the parameter's type code. For classes and value types the code
// alone does not decide: the class must be checked as well.
constexpr int kFloatCode = 0x0C;
constexpr int kIntCode = 0x08;
constexpr int kStringCode = 0x0E;
constexpr int kClassCode = 0x12;
constexpr int kValueTypeCode = 0x11;
constexpr int32_t kFiredByAnimator = 2;

bool IsNamed(ScriptingClassPtr klass, const char* nameSpace, const char* name)
{
    return klass != nullptr && std::strcmp(ScriptingClassGetName(klass), name) == 0 &&
           std::strcmp(ScriptingClassGetNamespace(klass), nameSpace) == 0;
}

// Starts at the class itself, so a parameter declared as plain Object qualifies; a null class
// gives false.
bool DerivesFromEngineObject(ScriptingClassPtr klass)
{
    for (ScriptingClassPtr k = klass; k != nullptr; k = ScriptingClassGetParent(k))
        if (IsNamed(k, "TavroEngine", "Object"))
            return true;
    return false;
}

// The managed class an engine object is seen as by scripts.
ScriptingClassPtr ManagedClassOf(Object& object)
{
    // A behaviour answers with its script's class, which is what lets a parameter declared as that
    // script type accept it.
    if (IsDerivedFrom(object.GetClassID(), ClassID::kPravikBehaviour))
        return static_cast<PravikBehaviour&>(object).GetScriptClass();
    return ScriptingClassIDToScriptingClass(object.GetClassID());
}

void LogSignature(const AnimationEventRecord& event, PravikBehaviour& behaviour)
{
    const EngineString className = behaviour.GetScriptClassName();
    EngineString message =
        "Failed to call AnimationEvent " + event.functionName + " of class " + className +
        ".\nThe function must have either 0 or 1 parameters and the parameter can only be: "
        "string, float, int, enum, Object and AnimationEvent.";
    ErrorStringObject(message.c_str(), behaviour.GetInstanceID());
}

// The argument for a one-parameter function; false for a type events cannot fill.
bool AddArgument(ScriptingInvocation& call, ScriptingTypePtr type, const AnimationEventRecord& event)
{
    const int code = ScriptingTypeGetTypeCode(type);
    ScriptingClassPtr klass = ScriptingTypeGetClassOrElementClass(type);
    if (code == kFloatCode)
        call.AddFloat(event.floatParameter);
    else if (code == kIntCode)
        call.AddInt(event.intParameter);
    else if (code == kStringCode)
        call.AddString(event.stringParameter.c_str());
    else if (code == kClassCode && IsNamed(klass, "TavroEngine", "AnimationEvent"))
    {
        ScriptingObjectPtr managed = ScriptingNewObject(klass);
        if (managed == nullptr)
            return false;
        // Zeroed first, so the state and clip blocks stay zero when the event carries no pointers
        // for them.
        AnimationEventData data{};
        data.time = event.time;
        data.functionName = ScriptingNewString(event.functionName.c_str());
        data.stringParameter = ScriptingNewString(event.stringParameter.c_str());
        // An ID of 0 is not looked up; a lookup that finds nothing leaves the field null as well.
        Object* referenced = event.objectReferenceParameter != 0
                                 ? InstanceIDToObject(event.objectReferenceParameter)
                                 : nullptr;
        data.objectReferenceParameter =
            referenced != nullptr ? ScriptingWrapperForObject(referenced) : nullptr;
        data.floatParameter = event.floatParameter;
        data.intParameter = event.intParameter;
        data.messageOptions = event.messageOptions;
        data.source = event.clipInfo != nullptr ? kFiredByAnimator : 0;
        // Copies 36 bytes here and 8 for the clip below, so the caller's pointers must lead to at
        // least that much.
        if (event.stateInfo != nullptr)
            std::memcpy(data.stateInfo, event.stateInfo, sizeof(data.stateInfo));
        if (event.clipInfo != nullptr)
            std::memcpy(data.clipInfo, event.clipInfo, sizeof(data.clipInfo));
        // The block lands 16 bytes past the object's start, so AnimationEventData must keep the
        // field order and padding of the managed class.
        std::memcpy(reinterpret_cast<uint8_t*>(managed) + 16, &data, sizeof(data));
        call.AddObject(managed);
    }
    else if (code == kClassCode && DerivesFromEngineObject(klass))
    {
        Object* referenced = event.objectReferenceParameter != 0
                                 ? InstanceIDToObject(event.objectReferenceParameter)
                                 : nullptr;
        // A missing object is passed as null and the function still runs; an object of an
        // unrelated class refuses the call.
        if (referenced == nullptr)
            call.AddObject(nullptr);
        else
        {
            ScriptingClassPtr own = ManagedClassOf(*referenced);
            if (own == nullptr || (own != klass && !ScriptingClassIsSubclassOf(own, klass)))
                return false;
            call.AddObject(ScriptingWrapperForObject(referenced));
        }
    }
    else if (code == kValueTypeCode && klass != nullptr && ScriptingClassIsEnum(klass))
        call.AddEnum(event.intParameter);
    else
        return false;
    return true;
}
} // namespace

int SendAnimationEvent(AnimationEventRecord& event, GameObject& gameObject, const void* legacyState,
                       const void* stateInfo, const void* clipInfo)
{
    if (!gameObject.IsActive())
        return 0;
    // The count is read at each step, since a called function may add or remove components.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAt(i) != ClassID::kPravikBehaviour)
            continue;
        PravikBehaviour& behaviour = *static_cast<PravikBehaviour*>(gameObject.GetComponentAt(i));
        ScriptingObjectPtr instance = behaviour.GetInstance();
        if (instance == nullptr)
            continue;
        ScriptingMethodPtr method =
            ScriptingFindMethod(ScriptingObjectGetClass(instance), event.functionName.c_str(), -1);
        if (method == nullptr)
            continue;
        ScriptingInvocation call{ScriptingMakeMethodHandle(method)};
        call.SetTarget(instance);
        call.SetObjectInstanceIDContextForException(behaviour.GetInstanceID());
        // Set before AddArgument, which copies from stateInfo and clipInfo, and set for each
        // behaviour because the end of the loop body clears them.
        event.legacyState = legacyState;
        event.stateInfo = stateInfo;
        event.clipInfo = clipInfo;
        const int parameters = ScriptingMethodGetParamCount(method);
        // AddArgument runs only for exactly one parameter; two or more make the function
        // uncallable, and it is logged.
        const bool callable =
            parameters == 0 ||
            (parameters == 1 && AddArgument(call, ScriptingMethodGetParamType(method, 0), event));
        if (callable)
        {
            ScriptingExceptionPtr exception = nullptr;
            ScriptingObjectPtr returned = call.Invoke(&exception);
            // A returned object is handed on as a coroutine only if the call did not throw.
            if (exception == nullptr && returned != nullptr)
                behaviour.StartCoroutineFromReturnValue(ScriptingMakeMethodHandle(method), returned);
        }
        else
            LogSignature(event, behaviour);
        event.legacyState = event.stateInfo = event.clipInfo = nullptr;
    }
    // Also 1 when no behaviour had the function or its signature was refused.
    return 1;
}
