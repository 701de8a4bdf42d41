#pragma once

#include <cstdint>

#include "runtime/scripting/ScriptingTypes.h"

class GameObject;

// A search for components by managed type, as the component bindings ask for it.
struct ComponentSearchRequest
{
    GameObject* gameObject = nullptr;        // where the search starts
    ScriptingObjectPtr type = nullptr;       // the managed type sought; null is refused
    ScriptingObjectPtr resultList = nullptr; // a managed generic list filled instead of returning, or null
    bool recursive = false;                  // also the children (or with upwards the parents)
    bool single = false;                     // the first match only
    bool includeInactive = false;            // also game objects that are not active
    int32_t upwards = 0;                     // 0 children, 1 parents
    bool arrayOfSearchType = false;          // a returned array's elements are of the sought class
};

// The wrapper of the first match (single), a managed array of every match, or
// null when a list was filled. A null type raises ArgumentException "Type
// cannot be null.". The sought class decides how components match: an engine
// class by class derivation, an interface by what the component's managed
// class implements, any other class by the script classes of behaviours.
ScriptingObjectPtr FindComponentsByType(const ComponentSearchRequest& request);
// The first component of the type on the game object itself; engine classes
// go straight to the component list.
ScriptingObjectPtr FindComponentByTypeFast(GameObject& gameObject, ScriptingObjectPtr type);
// The first component of an engine class of that name, else the first script
// behaviour whose script class has the name (or derives from that class).
ScriptingObjectPtr GetComponentByName(GameObject& gameObject, const char* name);
