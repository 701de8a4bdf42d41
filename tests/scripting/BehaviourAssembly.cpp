/*
 * Supplies the metadata and the bodies of the managed classes that script tests run against. Field
 * and method tables are built first and handed to the class definitions, which give each class its
 * image, namespace and managed name. The bodies mostly report through Note, which adds the native
 * object's name and a text to ManagedEvents(), where tests read the order of calls. Hooks and
 * other static slots let a test steer a script from outside; they are shared by all instances and
 * outlive a test, so they have to be reset between tests.
 */
#include "tests/scripting/BehaviourAssembly.h"

#include "platform/pravik/Boxing.h"
#include "runtime/scripting/PravikBehaviour.h"

namespace TavroEngine
{

namespace
{
constexpr const char* kEngine = "TavroEngine.dll";

pravik::FieldInfo kCoroutineFields[] = {
    PRAVIK_FIELD(Coroutine, m_Ptr, pravik::kFieldPrivate),
};
pravik::FieldInfo kAsyncOperationFields[] = {
    PRAVIK_FIELD(AsyncOperation, m_Ptr, pravik::kFieldPrivate),
};
pravik::FieldInfo kWaitForSecondsFields[] = {
    PRAVIK_FIELD(WaitForSeconds, m_Seconds, pravik::kFieldPrivate),
};
} // namespace

PRAVIK_DEFINE_CLASS(ScriptableObject,
                    {.image = kEngine, .nameSpace = "TavroEngine", .name = "ScriptableObject"});
PRAVIK_DEFINE_CLASS(Coroutine, {.image = kEngine,
                                .nameSpace = "TavroEngine",
                                .name = "Coroutine",
                                .fields = kCoroutineFields});
// Neither this class nor the fixed-update and end-of-frame waits have fields: the class of the
// yielded object is all the information it carries.
PRAVIK_DEFINE_CLASS(YieldInstruction,
                    {.image = kEngine, .nameSpace = "TavroEngine", .name = "YieldInstruction"});
PRAVIK_DEFINE_CLASS(WaitForSeconds, {.image = kEngine,
                                     .nameSpace = "TavroEngine",
                                     .name = "WaitForSeconds",
                                     .fields = kWaitForSecondsFields});
PRAVIK_DEFINE_CLASS(WaitForFixedUpdate,
                    {.image = kEngine, .nameSpace = "TavroEngine", .name = "WaitForFixedUpdate"});
PRAVIK_DEFINE_CLASS(WaitForEndOfFrame,
                    {.image = kEngine, .nameSpace = "TavroEngine", .name = "WaitForEndOfFrame"});
PRAVIK_DEFINE_CLASS(AsyncOperation, {.image = kEngine,
                                     .nameSpace = "TavroEngine",
                                     .name = "AsyncOperation",
                                     .fields = kAsyncOperationFields});

WaitForSeconds* WaitForSeconds::New(float seconds)
{
    WaitForSeconds* wait = pravik::New<WaitForSeconds>();
    wait->m_Seconds = seconds;
    return wait;
}

} // namespace TavroEngine

namespace game
{

namespace
{
constexpr const char* kGame = "Assembly - Game.dll";
constexpr uint16_t kPublic = pravik::kMethodPublic;
// Already contains the public bit, so a static method's entry passes this constant alone.
constexpr uint16_t kStatic = pravik::kMethodPublic | pravik::kMethodStatic;

// Lists the eight lifecycle methods. UpdateHook and AwakeHook are left out, as they are C++ access
// points for tests and not part of the managed class.
pravik::MethodInfo kWalkerMethods[] = {
    PRAVIK_METHOD(Walker, Awake, kPublic),       PRAVIK_METHOD(Walker, OnEnable, kPublic),
    PRAVIK_METHOD(Walker, Start, kPublic),       PRAVIK_METHOD(Walker, Update, kPublic),
    PRAVIK_METHOD(Walker, FixedUpdate, kPublic), PRAVIK_METHOD(Walker, LateUpdate, kPublic),
    PRAVIK_METHOD(Walker, OnDisable, kPublic),   PRAVIK_METHOD(Walker, OnDestroy, kPublic),
};
pravik::MethodInfo kWaiterMethods[] = {
    PRAVIK_METHOD(Waiter, Start, kPublic), PRAVIK_METHOD(Waiter, Inner, kPublic),
    PRAVIK_METHOD(Waiter, Steps, kPublic), PRAVIK_METHOD(Waiter, WaitFor, kPublic),
    PRAVIK_METHOD(Waiter, Quick, kPublic), PRAVIK_METHOD(Waiter, Faulty, kPublic),
};
pravik::MethodInfo kListenerMethods[] = {
    PRAVIK_METHOD(Listener, Ping, kPublic),  PRAVIK_METHOD(Listener, Hit, kPublic),
    PRAVIK_METHOD(Listener, Scale, kPublic), PRAVIK_METHOD(Listener, Flag, kPublic),
    PRAVIK_METHOD(Listener, Text, kPublic),  PRAVIK_METHOD(Listener, Any, kPublic),
    PRAVIK_METHOD(Listener, Fail, kPublic),  PRAVIK_METHOD(Listener, Count, kPublic),
    PRAVIK_METHOD(Listener, Takes, kPublic), PRAVIK_METHOD(Listener, StaticCount, kStatic),
    PRAVIK_METHOD(Listener, Tick, kPublic),  PRAVIK_METHOD(Listener, Destroyer, kPublic),
};
pravik::MethodInfo kRivalMethods[] = {
    PRAVIK_METHOD(Rival, Ping, kPublic),
};
pravik::FieldInfo kSettingsFields[] = {
    PRAVIK_FIELD(Settings, m_Volume, pravik::kFieldPublic),
};
pravik::MethodInfo kSettingsMethods[] = {
    PRAVIK_METHOD(Settings, Awake, kPublic),
    PRAVIK_METHOD(Settings, OnEnable, kPublic),
};
pravik::MethodInfo kBadSignatureMethods[] = {
    PRAVIK_METHOD(BadSignatures, Update, kPublic),
    PRAVIK_METHOD(BadSignatures, LateUpdate, kPublic),
};
pravik::MethodInfo kFailingAwakeMethods[] = {
    PRAVIK_METHOD(FailingAwake, Awake, kPublic),
    PRAVIK_METHOD(FailingAwake, Update, kPublic),
};
pravik::MethodInfo kHeroMethods[] = {
    PRAVIK_METHOD(Hero, Awake, kPublic),
    PRAVIK_METHOD(Hero, OnEnable, kPublic),
    PRAVIK_METHOD(Hero, Start, kPublic),
    PRAVIK_METHOD(Hero, Update, kPublic),
};
pravik::FieldInfo kHeroFields[] = {
    PRAVIK_FIELD(Hero, m_Speed, pravik::kFieldPublic),
};
pravik::MethodInfo kGuiMethods[] = {
    PRAVIK_METHOD(GuiScript, OnGUI, kPublic),
};
pravik::MethodInfo kCounterMethods[] = {
    PRAVIK_METHOD(Counter, Update, kPublic),
};
pravik::MethodInfo kKeeperMethods[] = {
    PRAVIK_METHOD(Keeper, Hold, kPublic),
};
// m_Held has no entry, which is what makes it the field that no data describes. Adding one would
// change the case Keeper stands for.
pravik::FieldInfo kKeeperFields[] = {
    PRAVIK_STATIC_FIELD(Keeper, s_Held, pravik::kFieldPublic),
};
} // namespace

PRAVIK_DEFINE_CLASS(Walker, {.image = kGame, .name = "Walker", .methods = kWalkerMethods});
PRAVIK_DEFINE_CLASS(Waiter, {.image = kGame, .name = "Waiter", .methods = kWaiterMethods});
PRAVIK_DEFINE_CLASS(Listener, {.image = kGame, .name = "Listener", .methods = kListenerMethods});
// The managed name is Listener, not Rival, so the image holds two classes of that name and the
// namespace alone tells them apart.
PRAVIK_DEFINE_CLASS(Rival,
                    {.image = kGame, .nameSpace = "Arena", .name = "Listener", .methods = kRivalMethods});
PRAVIK_DEFINE_CLASS(
    Settings, {.image = kGame, .name = "Settings", .fields = kSettingsFields, .methods = kSettingsMethods});
// Naming .flags replaces the member's default, so the public bit is given again beside the
// abstract one.
PRAVIK_DEFINE_CLASS(AbstractScript, {.image = kGame,
                                     .name = "AbstractScript",
                                     .flags = pravik::kTypePublic | pravik::kTypeAbstract});
PRAVIK_DEFINE_CLASS(NotAScript, {.image = kGame, .name = "NotAScript"});
PRAVIK_DEFINE_CLASS(BadSignatures,
                    {.image = kGame, .name = "BadSignatures", .methods = kBadSignatureMethods});
PRAVIK_DEFINE_CLASS(FailingAwake, {.image = kGame, .name = "FailingAwake", .methods = kFailingAwakeMethods});
PRAVIK_DEFINE_CLASS(Hero, {.image = kGame, .name = "Hero", .fields = kHeroFields, .methods = kHeroMethods});
PRAVIK_DEFINE_CLASS(GuiScript, {.image = kGame, .name = "GuiScript", .methods = kGuiMethods});
// Its managed name is plain Transform; the C++ name differs from what a lookup by class name sees.
PRAVIK_DEFINE_CLASS(ScriptNamedTransform, {.image = kGame, .nameSpace = "Game", .name = "Transform"});
PRAVIK_DEFINE_CLASS(Keeper,
                    {.image = kGame, .name = "Keeper", .fields = kKeeperFields, .methods = kKeeperMethods});
PRAVIK_DEFINE_CLASS(Counter, {.image = kGame, .name = "Counter", .methods = kCounterMethods});

::PravikBehaviour* NativeOf(pravik::Object* behaviour)
{
    auto* object = static_cast<TavroEngine::Object*>(behaviour);
    return object != nullptr ? static_cast<::PravikBehaviour*>(object->m_CachedPtr.m_value) : nullptr;
}

// For an object named "A" and the text "Update" this adds "A:Update"; without a native side it
// adds "<unbound>:Update". The name is read at the moment of the call, so a renamed object's later
// notes carry the new name.
void Note(pravik::Object* behaviour, const std::string& what)
{
    ::PravikBehaviour* native = NativeOf(behaviour);
    ManagedEvents().push_back(std::string(native != nullptr ? native->GetName() : "<unbound>") + ":" + what);
}

// Returns a reference to one function-local static, so a test assigns to the result and all
// Walkers share the hook. BehaviourTest::TearDown empties it.
std::function<void(Walker*)>& Walker::UpdateHook()
{
    static std::function<void(Walker*)> hook;
    return hook;
}

std::function<void(Walker*)>& Walker::AwakeHook()
{
    static std::function<void(Walker*)> hook;
    return hook;
}

// The note comes first, so the event is logged whatever the hook does. The hook is tested before
// the call because calling an empty std::function throws.
void Walker::Awake()
{
    Note(this, "Awake");
    if (AwakeHook())
        AwakeHook()(this);
}
void Walker::OnEnable()
{
    Note(this, "OnEnable");
}
void Walker::Start()
{
    Note(this, "Start");
}
// Nothing touches this object after the hook returns, which matters when a hook destroys the
// script it is given.
void Walker::Update()
{
    Note(this, "Update");
    if (UpdateHook())
        UpdateHook()(this);
}
void Walker::FixedUpdate()
{
    Note(this, "FixedUpdate");
}
void Walker::LateUpdate()
{
    Note(this, "LateUpdate");
}
void Walker::OnDisable()
{
    Note(this, "OnDisable");
}
void Walker::OnDestroy()
{
    Note(this, "OnDestroy");
}

// Shared by all Waiters; BehaviourTest::SetUp puts it back to Null, so a test sets it before its
// routine runs.
YieldKind Waiter::s_Kind = YieldKind::Null;

// The slot WaitFor yields from, reached by reference so that a test can fill it.
pravik::Object*& Waiter::Other()
{
    static pravik::Object* other = nullptr;
    return other;
}

// The kind is read once, when the body reaches the switch, so a later change to s_Kind doesn't
// affect a routine already waiting. Each case yields exactly once before "resumed".
pravik::Routine Waiter::Start()
{
    Note(this, "start");
    switch (s_Kind)
    {
    case YieldKind::Null:
        co_yield nullptr;
        break;
    case YieldKind::SecondsZero:
        co_yield TavroEngine::WaitForSeconds::New(0.0f);
        break;
    case YieldKind::SecondsOne:
        co_yield TavroEngine::WaitForSeconds::New(1.0f);
        break;
    case YieldKind::FixedUpdate:
        co_yield pravik::New<TavroEngine::WaitForFixedUpdate>();
        break;
    case YieldKind::EndOfFrame:
        co_yield pravik::New<TavroEngine::WaitForEndOfFrame>();
        break;
    case YieldKind::Nested:
        // The inner routine is handed over as an object and not run by this body; whoever receives
        // the yield has to step it.
        co_yield Inner().AsObject();
        break;
    case YieldKind::Plain:
        co_yield int32_t(7);
        break;
    }
    Note(this, "resumed");
    // Separates "resumed" from "done" by one more resume, so a test can tell the end of the chosen
    // wait from the end of the routine.
    co_yield nullptr;
    Note(this, "done");
}

pravik::Routine Waiter::Inner()
{
    Note(this, "nested 1");
    co_yield nullptr;
    Note(this, "nested 2");
}

// A count of 3 notes "step 0", "step 1" and "step 2", yielding after each, then "steps done". Zero
// or a negative count goes straight to "steps done".
pravik::Routine Waiter::Steps(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        Note(this, "step " + std::to_string(i));
        co_yield nullptr;
    }
    Note(this, "steps done");
}

pravik::Routine Waiter::WaitFor()
{
    Note(this, "waiting");
    // The slot is read here, after "waiting" is noted, so it must be filled by the time the
    // routine gets this far.
    co_yield Other();
    Note(this, "waited");
}

pravik::Routine Waiter::Quick()
{
    Note(this, "quick");
    // With no co_yield in the body, this statement is what makes the function a coroutine.
    co_return;
}

// The throw lies behind the yield, so it happens while the routine is being resumed and not while
// it runs its first step.
pravik::Routine Waiter::Faulty()
{
    Note(this, "faulty 1");
    co_yield nullptr;
    pravik::Throw(pravik::NewException<System::InvalidOperationException>("routine failed"));
}

void Listener::Ping()
{
    Note(this, "Ping");
}
void Listener::Hit(int32_t damage)
{
    Note(this, "Hit " + std::to_string(damage));
}
// std::to_string writes a float with six decimals: 1.5 is noted as "Scale 1.500000", and
// expectations must be spelled that way.
void Listener::Scale(float factor)
{
    Note(this, "Scale " + std::to_string(factor));
}
void Listener::Flag(bool on)
{
    Note(this, on ? "Flag true" : "Flag false");
}
// A null string and the text "null" give the same note.
void Listener::Text(System::String* text)
{
    Note(this, "Text " + (text != nullptr ? System::String::ToUtf8(text) : std::string("null")));
}
// Notes the class of the value and not its content, which shows what type an argument arrived as.
void Listener::Any(pravik::Object* value)
{
    Note(this, value == nullptr ? "Any null" : std::string("Any ") + value->GetClass()->decl.name);
}
// Noted before the throw, so the log shows that the handler was reached.
void Listener::Fail()
{
    Note(this, "Fail");
    pravik::Throw(pravik::NewException<System::InvalidOperationException>("handler failed"));
}
void Listener::Count()
{
    Note(this, "Count");
}
void Listener::Takes(int32_t value)
{
    Note(this, "Takes " + std::to_string(value));
}
// There is no instance to name, so the event has no "name:" prefix and EventsOf and Timeline leave
// it out; tests must look in ManagedEvents() itself.
void Listener::StaticCount()
{
    ManagedEvents().push_back("static count");
}
pravik::Routine Listener::Tick()
{
    Note(this, "ticked");
    co_yield nullptr;
    Note(this, "ticked again");
}
std::function<void(Listener*)>& Listener::DestroyerHook()
{
    static std::function<void(Listener*)> hook;
    return hook;
}
// The note is made while the object still exists; after the hook, which may destroy it, nothing
// here uses it again.
void Listener::Destroyer()
{
    Note(this, "Destroyer");
    if (DestroyerHook())
        DestroyerHook()(this);
}

// The text differs from Listener's "Ping", so the log shows which of the two classes with the same
// managed name got the message.
void Rival::Ping()
{
    Note(this, "Rival Ping");
}

void Settings::Awake()
{
    Note(this, "Awake");
}
void Settings::OnEnable()
{
    Note(this, "OnEnable");
}

// Neither of these two bodies notes anything, so a call to one leaves no trace in ManagedEvents().
void BadSignatures::Update(int32_t) {}
pravik::Routine BadSignatures::LateUpdate()
{
    co_return;
}

void FailingAwake::Awake()
{
    Note(this, "Awake");
    pravik::Throw(pravik::NewException<System::InvalidOperationException>("no awakening"));
}
// Its note reveals whether a script whose Awake threw is still updated.
void FailingAwake::Update()
{
    Note(this, "Update");
}

void Hero::Awake()
{
    Note(this, "Awake");
}
void Hero::OnEnable()
{
    Note(this, "OnEnable");
}
// Two yields split the routine into three steps, each with its own note, so the log shows when
// each wait ended.
pravik::Routine Hero::Start()
{
    Note(this, "Start");
    co_yield nullptr;
    Note(this, "after null");
    co_yield TavroEngine::WaitForSeconds::New(0.0f);
    Note(this, "after zero seconds");
}
void Hero::Update()
{
    Note(this, "Update");
}

void GuiScript::OnGUI()
{
    Note(this, "OnGUI");
}

// A total over all instances. BehaviourTest's own set-up and tear-down don't reset it, so a count
// has to be taken from a known start value.
int64_t Counter::s_Calls = 0;

// Skips Note, so a call costs one increment and no string is built.
void Counter::Update()
{
    ++s_Calls;
}

} // namespace game

namespace game
{

pravik::Object* Keeper::s_Held = nullptr;

// Hand-over slot: a test puts an object here and Hold takes it out.
pravik::Object*& Keeper::Handed()
{
    static pravik::Object* handed = nullptr;
    return handed;
}

// Moving the object into a local and clearing the slot leaves the routine's frame holding it. With
// an object the loop goes on without end; with null the routine yields once and finishes.
pravik::Routine Keeper::Hold()
{
    pravik::Object* held = Handed();
    Handed() = nullptr;
    for (;;)
    {
        co_yield nullptr;
        // Reading held after the yield keeps it in use across the suspension, so it has to live in
        // the frame.
        if (held == nullptr)
            break;
    }
}

} // namespace game
