/*
 * Finds components of a game object by managed type or by class name and answers their managed
 * objects. A type is first resolved to a Matcher, which settles whether components are compared by
 * engine class ID, script class or interface. The search functions then walk the object, its
 * children or its parents and gather native pointers through one SearchState. Managed objects are
 * fetched after that walk, for a single result, a new array or the caller's list. The search by
 * name resolves a class and walks the object's components itself.
 */
#include "runtime/scripting/ComponentSearch.h"

#include <cstring>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingManager.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
// Layout of the managed generic list the searches fill in place.
constexpr int32_t kListItemsOffset = 16;
constexpr int32_t kListSizeOffset = 24;
constexpr int32_t kListVersionOffset = 28;

enum class MatchKind
{
    EngineClass,
    ScriptClass,
    Interface,
    Nothing, // a pseudo class: no component is one
};

// The test a search applies, resolved once before the walk. classID counts only for EngineClass,
// klass only for the script and interface kinds; a Matcher left at its defaults matches nothing.
struct Matcher
{
    MatchKind kind = MatchKind::Nothing;
    ScriptingClassPtr klass = nullptr;
    int32_t classID = -1;

    bool Matches(int32_t componentClassID, Component* component) const
    {
        switch (kind)
        {
        case MatchKind::EngineClass:
            return IsDerivedFrom(componentClassID, classID);
        case MatchKind::ScriptClass:
        {
            // Must come before the cast, since other components are not PravikBehaviour objects.
            if (componentClassID != ClassID::kPravikBehaviour)
                return false;
            ScriptingClassPtr script = static_cast<PravikBehaviour*>(component)->GetScriptClass();
            return script != nullptr && ScriptingClassHasParent(script, klass);
        }
        case MatchKind::Interface:
        {
            // Scripts and engine classes can both implement an interface. A script is tested by
            // its own class, another component by the managed class that belongs to its class ID.
            ScriptingClassPtr own = componentClassID == ClassID::kPravikBehaviour
                                        ? static_cast<PravikBehaviour*>(component)->GetScriptClass()
                                        : ScriptingClassIDToScriptingClass(componentClassID);
            return own != nullptr && ScriptingClassIsSubclassOf(own, klass);
        }
        default:
            return false;
        }
    }
};

Matcher MatcherFor(ScriptingClassPtr klass)
{
    Matcher matcher;
    matcher.klass = klass;
    // Every component of an object, the search asked most: its class is
    // known without a lookup.
    if (klass == GetEngineScriptingClassTable().component &&
        GetObjectRegistry().FindClassRecord(ClassID::kComponent) != nullptr)
    {
        matcher.kind = MatchKind::EngineClass;
        matcher.classID = ClassID::kComponent;
        return matcher;
    }
    ScriptingManager* manager = GetScriptingManagerPtr();
    // A negative ID sends the type on to the script and interface kinds below; a missing manager
    // leads there too.
    int32_t classID = manager != nullptr ? manager->ClassToClassID(klass) : -1;
    if (classID >= 0)
    {
        // The pseudo classes of script messages are no engine classes.
        if (GetObjectRegistry().FindClassRecord(classID) != nullptr)
        {
            matcher.kind = MatchKind::EngineClass;
            matcher.classID = classID;
        }
        // With an ID but no class record the kind is still Nothing, so the search runs and finds
        // no component.
        return matcher;
    }
    matcher.kind = ScriptingClassIsInterface(klass) ? MatchKind::Interface : MatchKind::ScriptClass;
    return matcher;
}

// Refers to the caller's matcher and array, so it must not outlive them. Every level of a
// recursive walk appends to the same array.
struct SearchState
{
    const Matcher& matcher;
    bool single;
    dynamic_array<Component*>& matches;
};

// True when the search is over (a single match found).
bool SearchGameObject(GameObject& gameObject, SearchState& state)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAt(i);
        if (component == nullptr || !state.matcher.Matches(gameObject.GetComponentClassIDAt(i), component))
            continue;
        state.matches.push_back(component);
        if (state.single)
            return true;
    }
    return false;
}

// Goes depth first: a child's own components, then its descendants, then the next sibling. The
// starting object is left to the caller. Without includeInactive, a child that is switched off is
// skipped with its whole subtree. Only the child's own flag is tested, so an inactive starting
// object does not hide its children.
bool SearchChildren(GameObject& gameObject, bool includeInactive, SearchState& state)
{
    Transform* transform = gameObject.FindTransform();
    if (transform == nullptr)
        return false;
    for (int i = 0; i < transform->GetChildCount(); ++i)
    {
        GameObject* child = transform->GetChild(i)->GetGameObjectPtr();
        if (child == nullptr || (!child->IsSelfActive() && !includeInactive))
            continue;
        if (SearchGameObject(*child, state) || SearchChildren(*child, includeInactive, state))
            return true;
    }
    return false;
}

// Starts at the object itself and climbs to the root, or to the first match of a single search. An
// inactive object is passed over without ending the climb, so its parents are still asked.
void SearchParents(GameObject& gameObject, bool includeInactive, SearchState& state)
{
    for (GameObject* current = &gameObject; current != nullptr;)
    {
        if ((current->IsActive() || includeInactive) && SearchGameObject(*current, state))
            return;
        Transform* transform = current->FindTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
}

ScriptingObjectPtr WrapperOf(Component* component)
{
    if (ScriptingObjectPtr cached = component->GetCachedScriptingObject())
        return cached;
    return ScriptingWrapperForObject(component);
}

void FillList(ScriptingObjectPtr list, ScriptingClassPtr elementClass,
              const dynamic_array<Component*>& matches)
{
    char* base = reinterpret_cast<char*>(list);
    ScriptingArrayPtr items;
    std::memcpy(&items, base + kListItemsOffset, sizeof(items));
    uint32_t count = uint32_t(matches.size());
    if (ScriptingArrayLength(items) < count || items == nullptr)
    {
        items = ScriptingNewArray(elementClass, 8, count);
        // The list has to hold the larger array before its size is written below, or the size
        // would exceed the items.
        std::memcpy(base + kListItemsOffset, &items, sizeof(items));
    }
    uint32_t capacity = ScriptingArrayLength(items);
    // Runs over the whole capacity, so slots past the count keep no old component reachable: with
    // 8 slots and 3 matches, slots 3 to 7 become null.
    for (uint32_t i = 0; i < capacity; ++i)
        ScriptingArraySetPointer(items, i, i < count ? WrapperOf(matches[i]) : nullptr);
    int32_t size = int32_t(count);
    std::memcpy(base + kListSizeOffset, &size, sizeof(size));
    // Enumerators of a managed list compare this number, so a loop already running over the list
    // notices that its contents changed.
    int32_t version;
    std::memcpy(&version, base + kListVersionOffset, sizeof(version));
    ++version;
    std::memcpy(base + kListVersionOffset, &version, sizeof(version));
}
} // namespace

ScriptingObjectPtr FindComponentsByType(const ComponentSearchRequest& request)
{
    ScriptingClassPtr klass = ScriptingClassFromTypeObject(request.type);
    if (request.type == nullptr || klass == nullptr)
        ScriptingRaiseArgumentException("Type cannot be null.");
    Matcher matcher = MatcherFor(klass);
    // Most objects have a few components: their matches are gathered on
    // the stack, and only a longer run moves to the temporary allocator. A
    // layout rebuild asks a thousand objects for their components.
    Component* nearby[16];
    dynamic_array<Component*> matches(kMemTempAlloc);
    matches.assign_external(nearby, nearby, 16);
    SearchState state{matcher, request.single, matches};
    GameObject& gameObject = *request.gameObject;
    if (!request.recursive)
        SearchGameObject(gameObject, state);
    else if (request.upwards == 0)
    {
        // The starting object is searched whatever its active state, and before its children, so
        // its own match wins a single search.
        if (!SearchGameObject(gameObject, state))
            SearchChildren(gameObject, request.includeInactive, state);
    }
    else
        SearchParents(gameObject, request.includeInactive, state);

    if (request.single)
        return matches.empty() ? nullptr : WrapperOf(matches[0]);

    // Component is the common element type that can hold matches of every kind, including those
    // found through an interface.
    ScriptingClassPtr elementClass =
        request.arrayOfSearchType ? klass : GetEngineScriptingClassTable().component;
    if (request.resultList != nullptr)
    {
        FillList(request.resultList, elementClass, matches);
        // The matches are in the caller's list, so null here does not mean that nothing was found.
        return nullptr;
    }
    // No match gives an array of length 0, not null.
    ScriptingArrayPtr array = ScriptingNewArray(elementClass, 8, uint32_t(matches.size()));
    for (uint64_t i = 0; i < matches.size(); ++i)
        ScriptingArraySetPointer(array, uint32_t(i), WrapperOf(matches[i]));
    return reinterpret_cast<ScriptingObjectPtr>(array);
}

ScriptingObjectPtr FindComponentByTypeFast(GameObject& gameObject, ScriptingObjectPtr type)
{
    ScriptingClassPtr klass = ScriptingClassFromTypeObject(type);
    ScriptingManager* manager = GetScriptingManagerPtr();
    int32_t classID = klass != nullptr && manager != nullptr ? manager->ClassToClassID(klass) : -1;
    // An engine class is looked up on the object directly, with no Matcher or match array.
    // Scripts, interfaces and pseudo classes go through the full search below.
    if (classID >= 0 && GetObjectRegistry().FindClassRecord(classID) != nullptr)
    {
        Component* component = gameObject.FindComponentDerived(classID);
        return component != nullptr ? WrapperOf(component) : nullptr;
    }
    ComponentSearchRequest request;
    request.gameObject = &gameObject;
    request.type = type;
    request.single = true;
    request.includeInactive = true;
    request.arrayOfSearchType = true;
    return FindComponentsByType(request);
}

// Resolves the name in order as an engine component class, a script the manager knows, and the
// script class name of a behaviour on this object. An empty name stops before the last step. The
// name must not be null, as its first character is read.
ScriptingObjectPtr GetComponentByName(GameObject& gameObject, const char* name)
{
    const ObjectRegistry& registry = GetObjectRegistry();
    int32_t classID = registry.ClassIDOfName(name);
    if (classID >= 0 && IsDerivedFrom(classID, Component::kClassID))
    {
        Component* component = gameObject.FindComponentDerived(classID);
        return component != nullptr ? ScriptingWrapperForObject(component) : nullptr;
    }

    ScriptingClassPtr klass = nullptr;
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (PravikScript* script = manager != nullptr ? manager->FindScriptByClassName(name) : nullptr)
        klass = script->GetScriptClass();
    if (klass == nullptr)
    {
        if (name[0] == '\0')
            return nullptr;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (!IsDerivedFrom(gameObject.GetComponentClassIDAt(i), ClassID::kPravikBehaviour))
                continue;
            auto* behaviour = static_cast<PravikBehaviour*>(gameObject.GetComponentAt(i));
            // Only the class is taken from this behaviour. The walk below may answer an earlier
            // component whose class derives from it.
            if (behaviour != nullptr && behaviour->GetScriptClassName() == name)
                klass = behaviour->GetScriptClass();
        }
        if (klass == nullptr)
            return nullptr;
    }
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAt(i), ClassID::kPravikBehaviour))
            continue;
        auto* behaviour = static_cast<PravikBehaviour*>(gameObject.GetComponentAt(i));
        // The managed instance is the answer itself, so a behaviour without one is passed over and
        // a later one can still match.
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        ScriptingClassPtr own = behaviour->GetScriptClass();
        if (own != nullptr && ScriptingClassIsSubclassOf(own, klass))
            return behaviour->GetInstance();
    }
    return nullptr;
}
