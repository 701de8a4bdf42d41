#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/scene/ComponentScripting.h"

class GameObject;
class Component;
class Object;

// One component the add check has accepted: its class, and for a script
// behaviour (class 114) its managed class.
struct ComponentRequest
{
    int32_t classID;
    ScriptingClassPtr scriptClass;
};
using ComponentRequestList = dynamic_array<ComponentRequest>;

// Creating game objects. The component names end with a null pointer.
GameObject* CreateGameObject(const char* name, const char* firstComponentName, ...);
GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags,
                                          const char* firstComponentName, ...);
// "New Game Object" for a null name, with one Transform.
GameObject* CreateGameObjectForScript(const char* name);

// Adding is two-phase: every rule is checked for the requested class and,
// recursively, for every class it requires, collecting the components to add
// in dependency order; only when all checks pass are they produced and
// attached, required ones first. A refusal replaces the error text.
Component* AddComponentWithRequirements(GameObject& gameObject, int32_t classID,
                                        ScriptingClassPtr scriptClass, EngineString& error);
// "TavroEngine." prefixes are skipped; script classes are found by name.
Component* AddComponentByName(GameObject& gameObject, const char* className, EngineString& error);
// Every failure is logged as an error and the next name is still tried. Ends with null.
void AddComponentsByName(GameObject& gameObject, const char* firstName, ...);
// The native side of adding a component by managed type; failures are logged
// as plain messages with the game object's instance ID.
Component* AddComponentForScript(GameObject* gameObject, ScriptingClassPtr type);

bool CanAddComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                     ComponentRequestList& toAdd, ComponentRequestList& pending, EngineString& error);
Component* AddComponentOfClass(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                               EngineString& error);
Component* ProduceAndAttachComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                                     Object* script, EngineString& error);

Component* DynamicCastToPravikBehaviour(Object* object);
bool ComponentIsInstanceOfScriptingClass(Component* component, ScriptingClassPtr scriptClass);
