#pragma once

#include "runtime/foundation/containers/EngineString.h"

class Object;
class Component;
class GameObject;

// Destroying objects at once, after the rules below; every refusal is logged
// (error) and changes nothing. A component is deactivated, told, unlinked and
// deleted; a game object takes its whole hierarchy with it: deactivated,
// marked, detached, then unregistered in batches whose memory the deletion
// thread frees. force skips the components' dependency check (engine code
// removing its own components).
void DestroyObjectWithChecks(Object* object, bool force);
// Destruction through the delayed calls (a pending one still runs when the
// delayed-call manager is released).
void DestroyObjectDelayed(Object* object, float delaySeconds);

// Whether a component may leave its game object; a refusal writes its reason
// (or nothing, for a component its game object does not list).
bool CanRemoveComponent(Component& component, EngineString& error);
void DestroyGameObjectHierarchy(GameObject& gameObject);

// The name a component goes by in messages: a script behaviour's script class
// followed by " (Script)", otherwise the class name.
EngineString GetComponentDisplayName(Component& component);
