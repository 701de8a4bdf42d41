#pragma once

#include <optional>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/scripting/ScriptingTypes.h"

class GameObject;

// A message's name as the sends take it: a C string, or a script string
// converted only when a send first meets a script behaviour to ask, so a
// send into objects without behaviours (a pool's put-away notice to plain
// instances, with every despawn) converts nothing. Names are short ASCII
// words sent over and over: such a name is copied to the stack, only a
// longer or wider one is converted.
class ScriptMessageName
{
public:
    explicit ScriptMessageName(const char* text) : m_Text(text) {}
    explicit ScriptMessageName(ScriptingStringPtr name) : m_Script(name) {}
    ScriptMessageName(const ScriptMessageName&) = delete;
    ScriptMessageName& operator=(const ScriptMessageName&) = delete;

    const char* c_str()
    {
        if (m_Text == nullptr)
            Convert();
        return m_Text;
    }

private:
    void Convert();

    ScriptingStringPtr m_Script = nullptr;
    const char* m_Text = nullptr;
    std::optional<EngineString> m_Long;
    char m_Short[64];
};

// Sending a message by name to the script behaviours of game objects: every
// behaviour with an instance that has an instance method of that name is
// called with the value (converted to the parameter; a returned enumerator
// runs as a coroutine). An inactive game object receives nothing, and a send
// stops once a handler has destroyed the game object it was sent to. True
// when at least one method was called. The options (require a receiver or
// not) change nothing: a message nobody takes is dropped silently.
bool SendMessageToGameObject(GameObject& gameObject, ScriptMessageName& name, ScriptingObjectPtr value,
                             int options);
// The game object, then each child, depth first in child order; children a
// handler destroyed are skipped.
bool BroadcastMessageToGameObject(GameObject& gameObject, ScriptMessageName& name, ScriptingObjectPtr value,
                                  int options);
// The game object, then each ancestor.
bool SendMessageUpwardsFromGameObject(GameObject& gameObject, ScriptMessageName& name,
                                      ScriptingObjectPtr value, int options);

// The same sends by a C string.
inline bool SendMessageToGameObject(GameObject& gameObject, const char* name, ScriptingObjectPtr value,
                                    int options)
{
    ScriptMessageName message(name);
    return SendMessageToGameObject(gameObject, message, value, options);
}
inline bool BroadcastMessageToGameObject(GameObject& gameObject, const char* name, ScriptingObjectPtr value,
                                         int options)
{
    ScriptMessageName message(name);
    return BroadcastMessageToGameObject(gameObject, message, value, options);
}
inline bool SendMessageUpwardsFromGameObject(GameObject& gameObject, const char* name,
                                             ScriptingObjectPtr value, int options)
{
    ScriptMessageName message(name);
    return SendMessageUpwardsFromGameObject(gameObject, message, value, options);
}
