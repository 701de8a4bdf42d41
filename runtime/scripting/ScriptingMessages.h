#pragma once

#include "runtime/scripting/ScriptingTypes.h"

class GameObject;

// Sending a message by name to the script behaviours of game objects: every
// behaviour with an instance that has an instance method of that name is
// called with the value (converted to the parameter; a returned enumerator
// runs as a coroutine). An inactive game object receives nothing, and a send
// stops once a handler has destroyed the game object it was sent to. True
// when at least one method was called. The options (require a receiver or
// not) change nothing: a message nobody takes is dropped silently.
bool SendMessageToGameObject(GameObject& gameObject, const char* name, ScriptingObjectPtr value, int options);
// The game object, then each child, depth first in child order; children a
// handler destroyed are skipped.
bool BroadcastMessageToGameObject(GameObject& gameObject, const char* name, ScriptingObjectPtr value,
                                  int options);
// The game object, then each ancestor.
bool SendMessageUpwardsFromGameObject(GameObject& gameObject, const char* name, ScriptingObjectPtr value,
                                      int options);
