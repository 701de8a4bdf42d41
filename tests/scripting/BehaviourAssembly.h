#pragma once
// The fixture assembly's engine classes for script behaviours (scriptable
// objects, the managed coroutine record and the yield instructions) and game
// scripts that note what reaches them in ManagedEvents() as "<game object>:<what>".
#include <functional>
#include <string>

#include "platform/pravik/Routine.h"
#include "tests/scripting/EngineAssembly.h"

class PravikBehaviour;

namespace TavroEngine
{

class ScriptableObject : public Object
{
    PRAVIK_OBJECT(ScriptableObject, Object)
};

// The managed side of a running coroutine: the record's address first.
class Coroutine : public pravik::Object
{
    PRAVIK_OBJECT(Coroutine, pravik::Object)
public:
    pravik::IntPtr m_Ptr;
};

class YieldInstruction : public pravik::Object
{
    PRAVIK_OBJECT(YieldInstruction, pravik::Object)
};

class WaitForSeconds : public YieldInstruction
{
    PRAVIK_OBJECT(WaitForSeconds, YieldInstruction)
public:
    static WaitForSeconds* New(float seconds);
    float m_Seconds;
};

class WaitForFixedUpdate : public YieldInstruction
{
    PRAVIK_OBJECT(WaitForFixedUpdate, YieldInstruction)
};

class WaitForEndOfFrame : public YieldInstruction
{
    PRAVIK_OBJECT(WaitForEndOfFrame, YieldInstruction)
};

// The managed side of an engine operation: the operation's address first.
class AsyncOperation : public YieldInstruction
{
    PRAVIK_OBJECT(AsyncOperation, YieldInstruction)
public:
    pravik::IntPtr m_Ptr;
};

} // namespace TavroEngine

namespace game
{

// The behaviour's native side.
::PravikBehaviour* NativeOf(pravik::Object* behaviour);
// "<game object>:<what>" into ManagedEvents().
void Note(pravik::Object* behaviour, const std::string& what);

// Every lifecycle method, each noted; a hook per test runs inside Update.
class Walker : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Walker, TavroEngine::PravikBehaviour)
public:
    void Awake();
    void OnEnable();
    void Start();
    void Update();
    void FixedUpdate();
    void LateUpdate();
    void OnDisable();
    void OnDestroy();
    static std::function<void(Walker*)>& UpdateHook();
    static std::function<void(Walker*)>& AwakeHook();
};

// What the waiting routine yields between its two notes.
enum class YieldKind : int32_t
{
    Null,
    SecondsZero,
    SecondsOne,
    FixedUpdate,
    EndOfFrame,
    Nested,
    Plain, // a value of no special class
};

// Start is a routine: "start", the yield of s_Kind, "resumed"; then "done".
class Waiter : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Waiter, TavroEngine::PravikBehaviour)
public:
    pravik::Routine Start();
    // Two notes with a frame (null) between them: "nested 1", "nested 2".
    pravik::Routine Inner();
    // Yields null the given number of times, noting each step; for named starts and stops.
    pravik::Routine Steps(int32_t count);
    // Yields whatever Other() returns (for coroutine waits).
    pravik::Routine WaitFor();
    // Runs to its end at once.
    pravik::Routine Quick();
    // Throws in its second step.
    pravik::Routine Faulty();
    static YieldKind s_Kind;
    static pravik::Object*& Other();
};

// Holds engine objects' wrappers where only the managed heap sees them: a
// field no data describes, a static, and the frame of a running routine.
class Keeper : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Keeper, TavroEngine::PravikBehaviour)
public:
    // Takes Handed() into a local and clears it, then waits for ever.
    pravik::Routine Hold();
    pravik::Object* m_Held = nullptr;
    static pravik::Object* s_Held;
    static pravik::Object*& Handed();
};

// Message handlers for sends.
class Listener : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Listener, TavroEngine::PravikBehaviour)
public:
    void Ping();
    void Hit(int32_t damage);
    void Scale(float factor);
    void Flag(bool on);
    void Text(System::String* text);
    void Any(pravik::Object* value);
    void Fail();
    void Count(); // for invokes
    void Takes(int32_t value);
    static void StaticCount();
    // A message that returns a routine: "ticked", null, "ticked again".
    pravik::Routine Tick();
    // Runs the hook (which may destroy things).
    void Destroyer();
    static std::function<void(Listener*)>& DestroyerHook();
};

// A second script of the same name in another namespace.
class Rival : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Rival, TavroEngine::PravikBehaviour)
public:
    void Ping();
};

// A scriptable object; Awake and OnEnable noted without a game object.
class Settings : public TavroEngine::ScriptableObject
{
    PRAVIK_OBJECT(Settings, TavroEngine::ScriptableObject)
public:
    void Awake();
    void OnEnable();
    int32_t m_Volume;
};

// Unusable as scripts.
class AbstractScript : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(AbstractScript, TavroEngine::PravikBehaviour)
};
class NotAScript : public pravik::Object
{
    PRAVIK_OBJECT(NotAScript, pravik::Object)
};

// Update with parameters and a coroutine Update: both refused with a message.
class BadSignatures : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(BadSignatures, TavroEngine::PravikBehaviour)
public:
    void Update(int32_t value);
    pravik::Routine LateUpdate();
};

// Throws in Awake.
class FailingAwake : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(FailingAwake, TavroEngine::PravikBehaviour)
public:
    void Awake();
    void Update();
};

// The game behaviour of the sample level: its lifecycle and a routine that
// yields null, then a zero-second wait.
class Hero : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Hero, TavroEngine::PravikBehaviour)
public:
    void Awake();
    void OnEnable();
    pravik::Routine Start();
    void Update();
    int32_t m_Speed;
};

// Has OnGUI, which no module calls while the GUI module is stripped.
class GuiScript : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(GuiScript, TavroEngine::PravikBehaviour)
public:
    void OnGUI();
};

// A script class that carries an engine class's name.
class ScriptNamedTransform : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(ScriptNamedTransform, TavroEngine::PravikBehaviour)
};

// A bare Update for the frame benchmark: counts calls.
class Counter : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Counter, TavroEngine::PravikBehaviour)
public:
    void Update();
    static int64_t s_Calls;
};

} // namespace game
