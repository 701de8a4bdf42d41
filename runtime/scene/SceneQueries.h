#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/scene/ComponentScripting.h"

class Object;
class Component;
class GameObject;
struct MessageIdentifier;
struct MessageData;

// Walks over the game objects of the scene.

// Sends the message to every game object loaded and active in the hierarchy
// when the walk reaches it; game objects made during the walk are not visited.
void SendMessageToEveryActiveGameObject(const MessageIdentifier& message, MessageData& data);

// The active game objects with the tag, front to back of the tagged list
// (untagged objects never match).
void FindGameObjectsWithTag(uint16_t tag, dynamic_array<GameObject*>& out);
// The first active game object tagged "MainCamera" whose component of exactly
// class Camera exists and is enabled; null when none.
Component* FindMainCamera();

// Components derived from classID on the game object and below it, in list
// and child order; inactive game objects count only with includeInactive.
void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, int32_t classID,
                             dynamic_array<Component*>& out);
// For a script behaviour class the first behaviour whose script's class is or
// derives from scriptClass; otherwise the first component derived from classID.
Component* GetComponentOfClassOrScript(GameObject& gameObject, int32_t classID,
                                       ScriptingClassPtr scriptClass);
// The first component of exactly classID on the game object or its ancestors.
Component* FindComponentInParents(GameObject& gameObject, int32_t classID);

// The lookup behind the scripting side's tag names: the tag, or why there is none.
enum class TagLookup
{
    kFound,
    kNameIsNull, // the script raises "Tag: tag name is null."
    kNotDefined, // the script raises "Tag: %s is not defined."
};
TagLookup TagNameToTag(const char* name, int32_t& tag);

// The names from the root down to the object's game object, joined by "/";
// empty for objects that are neither game objects nor components.
EngineString GetHierarchyPath(Object* object);
// Scene hierarchy path "A/B/C", or empty.
EngineString FormatHierarchyPathForLog(Object* object);
// "name (TavroEngine.Class)", the script's full class name for a script
// behaviour, "null" for null.
EngineString ObjectToString(Object* object);
