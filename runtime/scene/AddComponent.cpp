/*
 * Decides whether a component may join a game object, then produces it together with everything it
 * requires. CanAddComponent and CheckScriptBehaviour call each other through the requirements and
 * share two lists: pending records a request on entry, toAdd only once its own requirements are
 * in. AddComponentWithRequirements runs that check first and attaches nothing unless it succeeds,
 * then walks toAdd from front to back. The entry points that take names or managed types only work
 * out a class ID and script class before going through the same path. AddComponentOfClass and
 * ProduceAndAttachComponent skip these rules, so call them directly only when the rules have
 * already been checked.
 */
#include "runtime/scene/AddComponent.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/ComponentRequirements.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/scene/Transform.h"

namespace
{
const char* ClassName(int32_t classID)
{
    return GetObjectRegistry().ClassNameOf(classID);
}

// A class ID without a record counts as not abstract, so an unknown class is not refused here.
bool IsAbstract(int32_t classID)
{
    const RTTI* record = GetObjectRegistry().FindClassRecord(classID);
    return record != nullptr && record->isAbstract;
}

void SetError(EngineString& error, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The attribute on the declaration makes the compiler check arguments against literal formats.
// Text is built in a local buffer and cut at 2047 characters, and the assignment replaces whatever
// error held before.
void SetError(EngineString& error, const char* format, ...)
{
    char buffer[2048];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    error = buffer;
}

IComponentScripting& Scripting()
{
    return GetComponentScripting();
}

// The managed class a pending request stands for.
ScriptingClassPtr ScriptingClassOfRequest(const ComponentRequest& request)
{
    // A request with a script class stands for that class itself; the class ID would only lead to
    // the managed class shared by its native type.
    if (request.scriptClass != nullptr)
        return request.scriptClass;
    return Scripting().ClassIDToScriptingClass(request.classID);
}

// A pending class counts when it is classID or derives from it, so a requirement for a base class
// is met by a concrete class already accepted.
bool PendingDerivesFrom(const ComponentRequestList& pending, int32_t classID)
{
    for (const ComponentRequest& request : pending)
        if (IsDerivedFrom(request.classID, classID))
            return true;
    return false;
}

// Each returned text is used as a format with exactly one %s, the script name, so a new message
// must keep that shape. The order of the tests decides which reason is reported: a file name
// mismatch (-3) wins over the editor check, which in turn wins over the remaining codes.
const char* ScriptStatusMessage(Object* script)
{
    int status = Scripting().GetScriptStatus(script);
    if (status == -3)
        return "Can't add script behaviour %s. The scripts file name does not match the name of the class "
               "defined in "
               "the script!";
    if (Scripting().IsEditorScript(script))
        return "Can't add script behaviour %s because it is an editor script. To attach a script it needs to "
               "be "
               "outside the 'Editor' folder.";
    if (status == -5)
        return "Can't add script behaviour %s. The script can't be an interface!";
    if (status == -4)
        return "Can't add script behaviour %s. The script class can't be abstract!";
    if (status == -1)
        return "Script %s has not finished compilation yet. Please wait until compilation of the script has "
               "finished "
               "and try again.";
    if (status == -6)
        return "Can't add script behaviour %s. Generic PravikBehaviours are not supported!";
    return "Can't add script behaviour %s. The script needs to derive from PravikBehaviour!";
}

// Refuses an abstract required class, naming the concrete classes that would do.
bool CheckRequiredNotAbstract(GameObject& gameObject, int32_t classID, EngineString& error)
{
    if (!IsAbstract(classID))
        return true;
    // Builds the list of alternatives for the message; two candidates A and B give 'A' or 'B'.
    dynamic_array<int32_t> derived(kMemTempAlloc);
    CollectDerivedClassIDs(classID, derived, true);
    EngineString names;
    for (int32_t candidate : derived)
    {
        if (!names.empty())
            names += " or ";
        names += "'";
        names += ClassName(candidate);
        names += "'";
    }
    SetError(error,
             "Adding component failed. Add required component of type %s to the game object '%s' first.",
             names.c_str(), gameObject.GetName());
    return false;
}

// Applies the rules that come from the managed class. CanAddComponent calls it after putting the
// behaviour itself in pending and before putting it in toAdd, so whatever is added to toAdd here
// is attached ahead of the behaviour.
bool CheckScriptBehaviour(GameObject& gameObject, ScriptingClassPtr scriptClass, ComponentRequestList& toAdd,
                          ComponentRequestList& pending, EngineString& error)
{
    IComponentScripting& hooks = Scripting();
    Object* script = scriptClass != nullptr ? hooks.FindScriptForClass(scriptClass) : nullptr;
    // A class without a script object passes this test; only a script that exists can be refused
    // for its status or for being an editor script.
    if (script != nullptr && (hooks.GetScriptStatus(script) != 0 || hooks.IsEditorScript(script)))
    {
        SetError(error, ScriptStatusMessage(script), hooks.GetScriptName(script));
        return false;
    }

    // The comparison is made with the ancestor that forbids multiples, not with the class being
    // added. If Base forbids them and First and Second derive from it, an existing First blocks a
    // new Second, because First is a subclass of Base.
    if (ScriptingClassPtr single = hooks.GetDisallowMultipleAncestor(scriptClass))
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (!IsDerivedFrom(gameObject.GetComponentClassIDAt(i), ClassID::kPravikBehaviour))
                continue;
            ScriptingClassPtr existing = hooks.GetBehaviourScriptClass(gameObject.GetComponentAt(i));
            if (existing == nullptr || !hooks.IsSubclassOf(existing, single))
                continue;
            // The short text is enough when the existing component is exactly the restricting
            // class; otherwise the message also names that class, since neither of the other two
            // names explains the refusal.
            if (existing == single)
                SetError(error, "Can't add '%s' to %s because a '%s' is already added to the game object!",
                         hooks.GetClassName(scriptClass), gameObject.GetName(), hooks.GetClassName(existing));
            else
                SetError(error,
                         "Can't add '%s' to %s because a '%s' is already added to the game object!\nA "
                         "GameObject can "
                         "only contain one '%s' component.",
                         hooks.GetClassName(scriptClass), gameObject.GetName(), hooks.GetClassName(existing),
                         hooks.GetClassName(single));
            return false;
        }
    }

    dynamic_array<ScriptingClassPtr> required(kMemTempAlloc);
    hooks.GetRequiredComponentTypes(scriptClass, required);
    for (ScriptingClassPtr type : required)
    {
        bool satisfied = false;
        // The behaviour being checked is in pending too, as are the requests that led to it. Two
        // scripts that require each other therefore stop here instead of recursing forever.
        for (const ComponentRequest& request : pending)
        {
            ScriptingClassPtr requestClass = ScriptingClassOfRequest(request);
            if (requestClass != nullptr && hooks.IsSubclassOf(requestClass, type))
                satisfied = true;
        }
        for (int i = 0; i < gameObject.GetComponentCount() && !satisfied; ++i)
            if (ComponentIsInstanceOfScriptingClass(gameObject.GetComponentAt(i), type))
                satisfied = true;
        if (satisfied)
            continue;

        // Stays -1 unless the type is an engine class derived from Component; such types are added
        // by class ID alone, and the others need a script object.
        int32_t nativeClass = -1;
        if (std::strcmp(hooks.GetClassNamespace(type), "TavroEngine") == 0)
        {
            int32_t id = GetObjectRegistry().ClassIDOfName(hooks.GetClassName(type));
            if (id >= 0 && IsDerivedFrom(id, Component::kClassID))
                nativeClass = id;
        }
        if (nativeClass >= 0)
        {
            // The abstract test comes before the recursion so that the user is told which concrete
            // classes to add first, rather than getting the general refusal for abstract classes.
            if (!CheckRequiredNotAbstract(gameObject, nativeClass, error) ||
                !CanAddComponent(gameObject, nativeClass, nullptr, toAdd, pending, error))
                return false;
            continue;
        }
        Object* requiredScript = hooks.FindScriptForClass(type);
        // A required type that is neither a native component nor backed by a script is passed
        // over, and the behaviour can still be added.
        if (requiredScript == nullptr)
            continue;
        if (!CheckRequiredNotAbstract(gameObject, ClassID::kPravikBehaviour, error) ||
            !CanAddComponent(gameObject, ClassID::kPravikBehaviour, hooks.GetScriptClass(requiredScript),
                             toAdd, pending, error))
            return false;
    }
    return true;
}

// The first name is a separate argument, so a null there ends the loop before the variable
// arguments are read. Otherwise the list must end with a null pointer, the only thing that stops
// va_arg.
void AddComponentsFromList(GameObject& gameObject, const char* firstName, va_list names)
{
    for (const char* name = firstName; name != nullptr; name = va_arg(names, const char*))
    {
        EngineString error;
        if (AddComponentByName(gameObject, name, error) == nullptr)
            ReportMessage(error.c_str(), 0, "", __LINE__, kLogModeError, 0);
    }
}

// Returns an object that is loaded but not activated; activation is left to the callers. With
// setHideFlags false the hideFlags argument is ignored, and when it is true the flags are in place
// before Reset and OnLoaded run.
GameObject* NewGameObject(const char* name, int hideFlags, bool setHideFlags)
{
    Object* object = CreateObjectOfClass(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    GameObject* gameObject = dynamic_object_cast<GameObject>(object);
    if (gameObject == nullptr)
        return nullptr;
    if (setHideFlags)
        gameObject->SetHideFlags(hideFlags);
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->OnLoaded(kAwakeFromLoadCopied);
    return gameObject;
}
} // namespace

GameObject* CreateGameObject(const char* name, const char* firstComponentName, ...)
{
    GameObject* gameObject = NewGameObject(name, 0, false);
    if (gameObject == nullptr)
        return nullptr;
    // Activated before the components are added, so each one is attached to an object that has
    // already been through Activate.
    gameObject->Activate();
    va_list names;
    va_start(names, firstComponentName);
    AddComponentsFromList(*gameObject, firstComponentName, names);
    va_end(names);
    return gameObject;
}

GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags,
                                          const char* firstComponentName, ...)
{
    GameObject* gameObject = NewGameObject(name, hideFlags, true);
    if (gameObject == nullptr)
        return nullptr;
    // Without activate the components are attached while the object is still not activated, and
    // the caller has to call Activate later.
    if (activate)
        gameObject->Activate();
    va_list names;
    va_start(names, firstComponentName);
    AddComponentsFromList(*gameObject, firstComponentName, names);
    va_end(names);
    return gameObject;
}

GameObject* CreateGameObjectForScript(const char* name)
{
    return CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

void AddComponentsByName(GameObject& gameObject, const char* firstName, ...)
{
    va_list names;
    va_start(names, firstName);
    AddComponentsFromList(gameObject, firstName, names);
    va_end(names);
}

Component* AddComponentByName(GameObject& gameObject, const char* className, EngineString& error)
{
    // Gives strncmp and the lookups below a valid pointer.
    if (className == nullptr)
        className = "";
    // 12 is the length of the prefix including its dot, so "TavroEngine.Transform" continues as
    // "Transform".
    if (std::strncmp(className, "TavroEngine.", 12) == 0)
        className += 12;
    int32_t classID = GetObjectRegistry().ClassIDOfName(className);
    // Native components win over scripts of the same name. A native class that is not a component
    // does not end the search: a script class may still match, and only after that fails does
    // classID pick the error text.
    if (classID >= 0 && IsDerivedFrom(classID, Component::kClassID))
        return AddComponentWithRequirements(gameObject, classID, nullptr, error);
    if (ScriptingClassPtr scriptClass = Scripting().FindScriptClassByName(className))
        return AddComponentWithRequirements(gameObject, ClassID::kPravikBehaviour, scriptClass, error);
    if (classID < 0)
        SetError(error, "Can't add component because class '%s' doesn't exist!", className);
    else
        SetError(error, "Can't add component because '%s' is not derived from Component.", className);
    return nullptr;
}

Component* AddComponentForScript(GameObject* gameObject, ScriptingClassPtr type)
{
    IComponentScripting& hooks = Scripting();
    if (gameObject == nullptr || type == nullptr)
    {
        ReportMessage("AddComponent asking for invalid type", 0, "", __LINE__, kLogModeWarningWithPosition,
                      0);
        return nullptr;
    }
    EngineString error;
    Component* component = nullptr;
    if (hooks.IsScriptBehaviourClass(type))
    {
        // The script object has to exist before the add starts, because both the check and the
        // attach step look it up by class again.
        if (hooks.FindScriptForClass(type) == nullptr)
            hooks.CreateScriptForClass(type);
        component = AddComponentWithRequirements(*gameObject, ClassID::kPravikBehaviour, type, error);
    }
    else
    {
        int32_t classID = hooks.EngineClassIDOf(type);
        // A negative ID means that the managed type has no native class to create. It is reported
        // here with the type's name, as error is still empty.
        if (classID < 0)
        {
            ReportMessageFormat(kLogModeWarningWithPosition, 0, __LINE__,
                                "AddComponent asking for \"%s\" which is not a Tavro engine type.",
                                hooks.GetClassName(type));
            return nullptr;
        }
        component = AddComponentWithRequirements(*gameObject, classID, nullptr, error);
    }
    if (component == nullptr)
    {
        int32_t instanceID = gameObject->GetInstanceID();
        ReportMessage(error.c_str(), 0, "", __LINE__, kLogModeLog,
                      FindLiveObjectByInstanceID(instanceID) != nullptr ? instanceID : 0);
    }
    return component;
}

Component* AddComponentWithRequirements(GameObject& gameObject, int32_t classID,
                                        ScriptingClassPtr scriptClass, EngineString& error)
{
    // A component and its few required classes fit in room on the stack: the
    // lists take storage of their own only past it.
    constexpr uint64_t kLocalRequests = 8;
    ComponentRequest localToAdd[kLocalRequests];
    ComponentRequest localPending[kLocalRequests];
    ComponentRequestList toAdd(kMemTempAlloc);
    ComponentRequestList pending(kMemTempAlloc);
    toAdd.assign_external(localToAdd, localToAdd, kLocalRequests);
    pending.assign_external(localPending, localPending, kLocalRequests);
    // On refusal the lists may hold part of the chain; they are local and simply dropped, and the
    // game object has not been touched.
    if (!CanAddComponent(gameObject, classID, scriptClass, toAdd, pending, error) || toAdd.empty())
        return nullptr;
    // The requested class enters toAdd after all it requires, so the value left after the loop is
    // the requested component, or null when that last step failed.
    Component* last = nullptr;
    for (const ComponentRequest& request : toAdd)
    {
        // Each step gets its own string because SetError overwrites. Messages are appended and the
        // loop goes on after a failed step; components attached by other steps stay.
        EngineString stepError;
        last = AddComponentOfClass(gameObject, request.classID, request.scriptClass, stepError);
        if (!stepError.empty())
            error += stepError;
    }
    return last;
}

// Runs the tests that need only this class, then recurses into its requirements. On false, error
// holds the reason and the lists may be partly filled, so the caller must not use them. On true,
// toAdd has grown by this request and any missing requirements, in attach order.
bool CanAddComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                     ComponentRequestList& toAdd, ComponentRequestList& pending, EngineString& error)
{
    const char* name = ClassName(classID);
    if (gameObject.IsBeingDestroyed())
    {
        SetError(error, "Can't add component to object that is being destroyed.");
        return false;
    }
    if (!IsDerivedFrom(classID, Component::kClassID))
    {
        SetError(error, "Can't add component because '%s' is not derived from Component.", name);
        return false;
    }
    const dynamic_array<int32_t>& conflicts = GetConflictingComponents(classID);
    if (Component* existing = gameObject.FindConflictingComponent(classID))
    {
        SetError(
            error,
            "Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
            name, gameObject.GetName(), ClassName(existing->GetClassID()));
        return false;
    }
    // Components accepted earlier in the same add are not on the game object yet, so conflicts
    // with them have to be looked for in pending.
    for (int32_t conflict : conflicts)
    {
        if (PendingDerivesFrom(pending, conflict))
        {
            SetError(error,
                     "Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                     name, gameObject.GetName(), ClassName(conflict));
            return false;
        }
    }
    // The table first: a class that may come many times (a grid of box
    // colliders) skips a walk over every component already there.
    if (!AllowsMultipleInstances(classID) && gameObject.FindComponentDerived(classID) != nullptr)
    {
        SetError(
            error,
            "Can't add component '%s' to %s because such a component is already added to the game object!",
            name, gameObject.GetName());
        return false;
    }
    // Both bits must be set for the refusal; a game object with just one of them passes.
    constexpr uint32_t kGeneratedPrefabBits = Object::kPersistentBit | (1u << 17);
    if ((gameObject.GetFlags() & kGeneratedPrefabBits) == kGeneratedPrefabBits)
    {
        SetError(
            error,
            "Can't add component '%s' to %s because the game object is a generated prefab and can only be "
            "modified through an AssetPostprocessor.",
            name, gameObject.GetName());
        return false;
    }
    if (IsAbstract(classID))
    {
        SetError(
            error,
            "Cannot add component of type '%s' because it is abstract. Add component of type that is derived "
            "from '%s' instead.",
            name, name);
        return false;
    }
    // Recorded before the requirements are visited, so a class that requires this one back finds
    // it here and the recursion ends.
    pending.push_back(ComponentRequest{classID, scriptClass});

    // Required classes in ascending class ID; read in place, since the rule
    // tables are built once and never change after.
    for (int32_t requiredClass : GetRequiredComponents(classID))
    {
        // A component on the object or an accepted request of a derived class also satisfies the
        // requirement, so nothing is added twice for it.
        if (gameObject.FindComponentDerived(requiredClass) != nullptr ||
            PendingDerivesFrom(pending, requiredClass))
            continue;
        if (!CheckRequiredNotAbstract(gameObject, requiredClass, error))
            return false;
        if (!CanAddComponent(gameObject, requiredClass, nullptr, toAdd, pending, error))
            return false;
    }
    // Script rules come after the native requirements, so a component those have already put in
    // pending can satisfy a managed requirement too.
    if (classID == ClassID::kPravikBehaviour &&
        !CheckScriptBehaviour(gameObject, scriptClass, toAdd, pending, error))
        return false;

    // Appended only now, which yields dependency order: if A requires B and B requires C, pending
    // fills as A, B, C but toAdd as C, B, A.
    toAdd.push_back(ComponentRequest{classID, scriptClass});
    return true;
}

// Looks up the script object for the class and passes it on; a null script class gives a null
// script.
Component* AddComponentOfClass(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                               EngineString& error)
{
    Object* script = scriptClass != nullptr ? Scripting().FindScriptForClass(scriptClass) : nullptr;
    return ProduceAndAttachComponent(gameObject, classID, scriptClass, script, error);
}

// Creates and attaches one component without the requirement and conflict checks. Null can also
// mean that the component was attached and then destroyed during the later steps, in which case
// error stays untouched.
Component* ProduceAndAttachComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                                     Object* script, EngineString& error)
{
    // Only an exact Transform blocks the add. A RectTransform does not, and EnsureSingleTransform
    // below deals with the pair.
    if (classID == Transform::kClassID && gameObject.FindComponentExact(Transform::kClassID) != nullptr)
    {
        SetError(error, "Can't add a %s component because one is already added.", "Transform");
        return nullptr;
    }
    Component* component =
        dynamic_object_cast<Component>(CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault));
    // Covers both a failed creation and a class whose object is not a Component.
    if (component == nullptr)
    {
        SetError(error, "Can't add component because the component '%s' can't be produced.",
                 ClassName(classID));
        return nullptr;
    }
    component->Reset();
    gameObject.AddComponentInternal(component);

    if (classID == ClassID::kPravikBehaviour)
    {
        // The ID is taken before SetScript because the pointer may no longer be valid afterwards;
        // a lookup by ID tells without touching the object.
        int32_t instanceID = component->GetInstanceID();
        Scripting().SetScript(component, scriptClass, script);
        // The script may have destroyed its own behaviour.
        if (FindLiveObjectByInstanceID(instanceID) == nullptr)
            return nullptr;
    }

    // Reset runs a second time now that the component is attached and, for a behaviour, has its
    // script.
    component->Reset();
    component->ResetAfterAddComponent();
    if (classID == Transform::kClassID || classID == RectTransform::kClassID)
    {
        // Same precaution as for scripts: the ID is read first, since the new component may not
        // survive the call that leaves a single transform.
        int32_t instanceID = component->GetInstanceID();
        gameObject.EnsureSingleTransform(classID == Transform::kClassID, true);
        if (FindLiveObjectByInstanceID(instanceID) == nullptr)
            return nullptr;
    }

    // The components of the game object hear of the new one before its own OnLoaded, which is the
    // last step; handlers must not assume that it has been loaded.
    MessageData data;
    data.type = 2;
    data.pointerValue = component;
    gameObject.SendMessageToComponents(kOnDidAddComponent, data);
    component->OnLoaded(kAwakeFromLoadCopied);
    return component;
}

// Accepts classes derived from the behaviour class as well; null and any other object give null,
// so callers can use it as a type test.
Component* DynamicCastToPravikBehaviour(Object* object)
{
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), ClassID::kPravikBehaviour))
        return nullptr;
    return static_cast<Component*>(object);
}

bool ComponentIsInstanceOfScriptingClass(Component* component, ScriptingClassPtr scriptClass)
{
    if (component == nullptr || scriptClass == nullptr)
        return false;
    IComponentScripting& hooks = Scripting();
    // A behaviour is judged by the class of its script, since its class ID is the same for every
    // script. One without a script class is an instance of nothing here.
    ScriptingClassPtr own = DynamicCastToPravikBehaviour(component) != nullptr
                                ? hooks.GetBehaviourScriptClass(component)
                                : hooks.ClassIDToScriptingClass(component->GetClassID());
    return own != nullptr && hooks.IsSubclassOf(own, scriptClass);
}
