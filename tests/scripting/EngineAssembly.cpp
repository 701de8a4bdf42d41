/*
 * Defines the managed classes that the scripting tests load as the engine and game assemblies.
 * Static tables describe fields and methods, and each class definition ties its tables to an
 * image, a namespace and a name under which the runtime can find it. Most method bodies do little
 * more than note an event in one shared list, from which tests read what ran and in which order.
 * The stack-trace methods instead follow a shared settings struct, so a test can make them throw
 * or report on demand.
 */
#include "tests/scripting/EngineAssembly.h"

#include "runtime/foundation/logging/Logging.h"

// A function-local static is built on first use, so it can be called from any file whatever the
// order of static initialisation. The list lasts for the whole process; a test that compares it
// exactly has to clear it first.
std::vector<std::string>& ManagedEvents()
{
    static std::vector<std::string> events;
    return events;
}

// Returned by reference so that a test can assign the effect. It stays set until it is assigned
// again, and would otherwise run in later tests too.
std::function<void()>& StartupSideEffect()
{
    static std::function<void()> effect;
    return effect;
}

namespace TavroEngine
{

namespace
{
constexpr const char* kEngine = "TavroEngine.dll";
constexpr uint16_t kStatic = pravik::kMethodPublic | pravik::kMethodStatic;

pravik::FieldInfo kObjectFields[] = {
    PRAVIK_FIELD(Object, m_InstanceID, pravik::kFieldPrivate),
    PRAVIK_FIELD(Object, m_CachedPtr, pravik::kFieldPrivate),
};

pravik::FieldInfo kHandleHeldFields[] = {
    PRAVIK_FIELD(HandleHeld, m_Slot, pravik::kFieldPrivate),
};

// The flags must agree with the C++ declarations: methods declared static carry kStatic, instance
// methods just the public flag.
pravik::MethodInfo kStackTraceMethods[] = {
    PRAVIK_METHOD(StackTraceUtility, ExtractStackTrace, kStatic),
    PRAVIK_METHOD(StackTraceUtility, PostprocessStacktrace, kStatic),
    PRAVIK_METHOD(StackTraceUtility, ExtractStringFromExceptionInternal, kStatic),
    PRAVIK_METHOD(StackTraceUtility, SetProjectFolder, kStatic),
};

pravik::MethodInfo kCatcherMethods[] = {
    PRAVIK_METHOD(UnhandledExceptionHandler, RegisterUECatcher, kStatic),
};

// Two C++ functions registered under one managed name, as overloads are. Order counts: the class
// table takes the first entry, so the three-parameter version has to stay on top.
pravik::MethodInfo kSetupCoroutineMethods[] = {
    PRAVIK_METHOD_AS("InvokeMember", &SetupCoroutine::InvokeMember, kStatic),
    PRAVIK_METHOD_AS("InvokeMember", &SetupCoroutine::InvokeMemberShort, kStatic),
};

// Holds more than plain start-up methods: Instance needs an object and WithParameter an argument,
// so neither can be called like the static ones without parameters.
pravik::MethodInfo kEngineStartupMethods[] = {
    PRAVIK_METHOD(EngineStartup, BeforeScene, kStatic),
    PRAVIK_METHOD(EngineStartup, AfterScene, kStatic),
    PRAVIK_METHOD(EngineStartup, Throws, kStatic),
    PRAVIK_METHOD(EngineStartup, Grows, kStatic),
    PRAVIK_METHOD(EngineStartup, Instance, pravik::kMethodPublic),
    PRAVIK_METHOD(EngineStartup, WithParameter, kStatic),
};
} // namespace

PRAVIK_DEFINE_CLASS(
    Object, {.image = kEngine, .nameSpace = "TavroEngine", .name = "Object", .fields = kObjectFields});
// Classes without tables add no fields or methods of their own; they serve for their names and
// their place in the hierarchy.
PRAVIK_DEFINE_CLASS(Component, {.image = kEngine, .nameSpace = "TavroEngine", .name = "Component"});
PRAVIK_DEFINE_CLASS(Transform, {.image = kEngine, .nameSpace = "TavroEngine", .name = "Transform"});
PRAVIK_DEFINE_CLASS(Behaviour, {.image = kEngine, .nameSpace = "TavroEngine", .name = "Behaviour"});
PRAVIK_DEFINE_CLASS(PravikBehaviour,
                    {.image = kEngine, .nameSpace = "TavroEngine", .name = "PravikBehaviour"});
PRAVIK_DEFINE_CLASS(TextAsset, {.image = kEngine, .nameSpace = "TavroEngine", .name = "TextAsset"});
PRAVIK_DEFINE_CLASS(GameObject, {.image = kEngine, .nameSpace = "TavroEngine", .name = "GameObject"});
PRAVIK_DEFINE_CLASS(Collision, {.image = kEngine, .nameSpace = "TavroEngine", .name = "Collision"});
PRAVIK_DEFINE_CLASS(HandleHeld, {.image = kEngine,
                                 .nameSpace = "TavroEngine",
                                 .name = "HandleHeld",
                                 .fields = kHandleHeldFields});
PRAVIK_DEFINE_CLASS(TavroException, {.image = kEngine, .nameSpace = "TavroEngine", .name = "TavroException"});
PRAVIK_DEFINE_CLASS(StackTraceUtility, {.image = kEngine,
                                        .nameSpace = "TavroEngine",
                                        .name = "StackTraceUtility",
                                        .methods = kStackTraceMethods});
PRAVIK_DEFINE_CLASS(UnhandledExceptionHandler, {.image = kEngine,
                                                .nameSpace = "TavroEngine",
                                                .name = "UnhandledExceptionHandler",
                                                .methods = kCatcherMethods});
PRAVIK_DEFINE_CLASS(SetupCoroutine, {.image = kEngine,
                                     .nameSpace = "TavroEngine",
                                     .name = "SetupCoroutine",
                                     .methods = kSetupCoroutineMethods});
PRAVIK_DEFINE_CLASS(EngineStartup, {.image = kEngine,
                                    .nameSpace = "TavroEngine",
                                    .name = "EngineStartup",
                                    .methods = kEngineStartupMethods});

// One set of switches for the whole process. A change lasts beyond the test that made it, so each
// test has to restore what it set.
StackTraceBehaviour& CurrentStackTraceBehaviour()
{
    static StackTraceBehaviour behaviour;
    return behaviour;
}

System::String* StackTraceUtility::ExtractStackTrace()
{
    // The settings are applied in a fixed order: report, then throw, then return the trace. With
    // both switches set, the report still goes out before the exception.
    const StackTraceBehaviour& behaviour = CurrentStackTraceBehaviour();
    if (behaviour.reportFromInside != nullptr)
        ReportMessage(behaviour.reportFromInside, 0, "", 0, kLogModeLog, 0);
    if (behaviour.extractThrows)
        pravik::Throw(pravik::NewException<System::InvalidOperationException>("no trace"));
    return System::String::New(behaviour.trace);
}

System::String* StackTraceUtility::PostprocessStacktrace(System::String* text, bool)
{
    if (CurrentStackTraceBehaviour().postprocessThrows)
        pravik::Throw(pravik::NewException<System::InvalidOperationException>("no postprocessing"));
    // The flag is ignored and the text is only marked, so "at A" becomes "[post] at A" and a test
    // can tell whether a trace went through here.
    return System::String::New("[post] " + System::String::ToUtf8(text));
}

void StackTraceUtility::ExtractStringFromExceptionInternal(pravik::Object* exception,
                                                           System::String*& message,
                                                           System::String*& stackTrace)
{
    // Thrown before either output is written, so the caller's message and stackTrace keep the
    // values they had.
    if (CurrentStackTraceBehaviour().exceptionTextThrows)
        pravik::Throw(pravik::NewException<System::ArgumentException>("no text"));
    // The cast is unchecked: the argument must be a System::Exception and not null. A
    // TavroException with the message "broken" gives "TavroException: broken"; the stack trace is
    // a fixed text, whatever was thrown.
    auto* e = static_cast<System::Exception*>(exception);
    message = System::String::New(std::string(e->GetClass()->decl.name) + ": " +
                                  System::String::ToUtf8(e->get_Message()));
    stackTrace = System::String::New("at Thrower.Run ()");
}

int32_t StackTraceUtility::s_ProjectFolderCalls = 0;

void StackTraceUtility::SetProjectFolder(System::String* folder)
{
    // Only a call with exactly this text is counted, so the counter checks the argument as well as
    // the call.
    if (System::String::ToUtf8(folder) == "PRAVIKTOBEIMPLEMENTED")
        ++s_ProjectFolderCalls;
}

int32_t UnhandledExceptionHandler::s_Registered = 0;

void UnhandledExceptionHandler::RegisterUECatcher()
{
    // A count, not a flag, so that a second registration shows. Nothing here sets it back to zero.
    ++s_Registered;
}

pravik::Object* SetupCoroutine::InvokeMember(pravik::Object*, System::String* name, pravik::Object*)
{
    // A null name is noted as "InvokeMember " with the trailing space, which an exact comparison
    // has to include.
    ManagedEvents().push_back("InvokeMember " +
                              (name != nullptr ? System::String::ToUtf8(name) : std::string()));
    return nullptr;
}

pravik::Object* SetupCoroutine::InvokeMemberShort(pravik::Object*)
{
    // Notes nothing, unlike the longer overload, so a lookup that picks this one shows as a
    // missing event.
    return nullptr;
}

void EngineStartup::BeforeScene()
{
    ManagedEvents().push_back("engine before");
}

void EngineStartup::AfterScene()
{
    ManagedEvents().push_back("engine after");
}

void EngineStartup::Throws()
{
    // Noted before the throw, so the list proves that the method was entered although it never
    // returns normally.
    ManagedEvents().push_back("engine throws");
    pravik::Throw(pravik::NewException<System::InvalidOperationException>("start-up failed"));
}

void EngineStartup::Grows()
{
    // Noted first, so events added by the side effect come after it. The check below is needed
    // because calling an empty std::function throws.
    ManagedEvents().push_back("engine grows");
    if (StartupSideEffect())
        StartupSideEffect()();
}

void EngineStartup::Instance()
{
    // Its own event text makes a call to this instance method show up in the list, as does the one
    // for WithParameter.
    ManagedEvents().push_back("engine instance");
}

void EngineStartup::WithParameter(int32_t)
{
    ManagedEvents().push_back("engine with parameter");
}

} // namespace TavroEngine

namespace game
{

namespace
{
constexpr const char* kGame = "Assembly - Game.dll";
constexpr uint16_t kStatic = pravik::kMethodPublic | pravik::kMethodStatic;

pravik::FieldInfo kEnemyFields[] = {
    PRAVIK_FIELD(Enemy, m_Health, pravik::kFieldPublic),
};
pravik::FieldInfo kScorerFields[] = {
    PRAVIK_FIELD(Scorer, m_Base, pravik::kFieldPublic),
};
pravik::MethodInfo kScorerMethods[] = {
    PRAVIK_METHOD(Scorer, Add, kStatic),
    PRAVIK_METHOD(Scorer, IsPositive, kStatic),
    PRAVIK_METHOD(Scorer, Fails, kStatic),
    PRAVIK_METHOD(Scorer, Bonus, pravik::kMethodPublic),
};
pravik::MethodInfo kGameStartupMethods[] = {
    PRAVIK_METHOD(GameStartup, BeforeScene, kStatic),
    PRAVIK_METHOD(GameStartup, AfterScene, kStatic),
};
pravik::MethodInfo kShadowedInGameMethods[] = {
    PRAVIK_METHOD(ShadowedInGame, Run, kStatic),
};
pravik::MethodInfo kShadowedInCoreMethods[] = {
    PRAVIK_METHOD(ShadowedInCore, Run, kStatic),
};
} // namespace

// The game classes without a nameSpace entry are found by name alone, as user scripts outside any
// namespace are.
PRAVIK_DEFINE_CLASS(Enemy, {.image = kGame, .name = "Enemy", .fields = kEnemyFields});
PRAVIK_DEFINE_CLASS(Scorer,
                    {.image = kGame, .name = "Scorer", .fields = kScorerFields, .methods = kScorerMethods});
PRAVIK_DEFINE_CLASS(GameStartup, {.image = kGame, .name = "GameStartup", .methods = kGameStartupMethods});
// Shares the full name Startup.Shadowed with the class below; only the image differs. A lookup
// that ignores the image can't tell them apart, so the two Run methods note different texts.
PRAVIK_DEFINE_CLASS(ShadowedInGame, {.image = kGame,
                                     .nameSpace = "Startup",
                                     .name = "Shadowed",
                                     .methods = kShadowedInGameMethods});
PRAVIK_DEFINE_CLASS(ShadowedInCore, {.image = "mscorlib.dll",
                                     .nameSpace = "Startup",
                                     .name = "Shadowed",
                                     .methods = kShadowedInCoreMethods});

int32_t Scorer::Add(int32_t a, int32_t b)
{
    return a + b;
}

bool Scorer::IsPositive(int32_t value)
{
    return value > 0;
}

bool Scorer::Fails()
{
    // No return statement follows, as control leaves through the exception and the caller never
    // gets a bool.
    pravik::Throw(pravik::NewException<System::InvalidOperationException>("no score"));
}

int32_t Scorer::Bonus(float factor, System::String* text)
{
    // The scaled value is cut towards zero before the length is added: with m_Base 5, factor 0.5
    // and "abc", 2.5 becomes 2 and the result is 5. A null text counts as length 0.
    return int32_t(float(m_Base) * factor) + (text != nullptr ? text->get_Length() : 0);
}

void GameStartup::BeforeScene()
{
    ManagedEvents().push_back("game before");
}

void GameStartup::AfterScene()
{
    ManagedEvents().push_back("game after");
}

void ShadowedInGame::Run()
{
    ManagedEvents().push_back("shadowed in game");
}

void ShadowedInCore::Run()
{
    ManagedEvents().push_back("shadowed in core");
}

} // namespace game
