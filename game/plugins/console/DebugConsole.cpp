/*
 * Runs the debug console: it takes messages from tagged calls and from the engine's log, drops
 * those of ignored tags, captures a stack trace and prints the result to the system log. Tagged
 * calls reach AddLog through LogAs. Engine messages go from LogForwarder::HandleLog through the
 * LogReceived event to HandleEngineLog and on to the same AddLog, which needs both Initialise and
 * RegisterWithForwarder to have run, in either order. Separately, Rebuild derives the visible list
 * and the counts from allLogs, the tags and the type mask.
 */
#include "game/plugins/console/DebugConsole.h"

#include <string>

#include "game/plugins/console/ConsoleNative.h"
#include "managed/engine/core/Debug.h"
#include "platform/pravik/Exception.h"

namespace game
{

namespace
{
using TavroEngine::Color;
using TavroEngine::Vector3;

pravik::FieldInfo kConsoleFields[] = {
    PRAVIK_FIELD(DebugConsole, allLogs, pravik::kFieldPrivate),
    PRAVIK_FIELD(DebugConsole, visibleLogs, pravik::kFieldPrivate),
    PRAVIK_FIELD(DebugConsole, tags, pravik::kFieldPrivate),
    PRAVIK_FIELD(DebugConsole, typeMask, pravik::kFieldPrivate),
    PRAVIK_FIELD(DebugConsole, showLogs, pravik::kFieldPrivate),
    PRAVIK_FIELD(DebugConsole, showWarnings, pravik::kFieldPrivate),
    PRAVIK_FIELD(DebugConsole, showErrors, pravik::kFieldPrivate),
    PRAVIK_FIELD(DebugConsole, logCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(DebugConsole, warningCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(DebugConsole, errorCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(DebugConsole, logCountText, pravik::kFieldPrivate),
    PRAVIK_FIELD(DebugConsole, warningCountText, pravik::kFieldPrivate),
    PRAVIK_FIELD(DebugConsole, errorCountText, pravik::kFieldPrivate),
    PRAVIK_FIELD(DebugConsole, selectedLog, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(DebugConsole, instance, pravik::kFieldPrivate),
};
// The entry points are registered methods, so that their frames are known
// to the trace capture, which leaves them out.
pravik::MethodInfo kConsoleMethods[] = {
    PRAVIK_CTOR(DebugConsole, kPublicMethod),
    PRAVIK_METHOD(DebugConsole, Log, kStaticMethod),
    PRAVIK_METHOD(DebugConsole, LogWarning, kStaticMethod),
    PRAVIK_METHOD(DebugConsole, LogError, kStaticMethod),
    PRAVIK_METHOD(DebugConsole, LogException, kStaticMethod),
    PRAVIK_METHOD(DebugConsole, LogAs, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(DebugConsole, IgnoreTag, kStaticMethod),
    PRAVIK_METHOD(DebugConsole, ActivateTag, kStaticMethod),
    PRAVIK_METHOD(DebugConsole, ClearConsole, kStaticMethod),
    PRAVIK_METHOD(DebugConsole, get_Instance, kStaticAccessor),
    PRAVIK_METHOD(DebugConsole, get_IsEnabled, kStaticAccessor),
    PRAVIK_METHOD(DebugConsole, HandleEngineLog, kStaticMethod),
    PRAVIK_METHOD(DebugConsole, RegisterWithForwarder, kStaticMethod),
    PRAVIK_METHOD(DebugConsole, AddLog, kPublicMethod),
    PRAVIK_METHOD(DebugConsole, Clear, kPublicMethod),
    PRAVIK_METHOD(DebugConsole, Rebuild, kPublicMethod),
    PRAVIK_METHOD(DebugConsole, OnEnable, kPrivateMethod),
};
pravik::FieldInfo kForwarderFields[] = {
    PRAVIK_STATIC_FIELD(LogForwarder, instance, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(LogForwarder, LogReceived, pravik::kFieldPrivate),
};
pravik::MethodInfo kForwarderMethods[] = {
    PRAVIK_CTOR(LogForwarder, kPublicMethod),
    PRAVIK_METHOD(LogForwarder, Initialise, kStaticMethod),
    PRAVIK_METHOD(LogForwarder, HandleLog, pravik::kMethodPrivate | pravik::kMethodStatic),
};
pravik::MethodInfo kDemoMethods[] = {
    PRAVIK_CTOR(ConsoleLogDemo, kPublicMethod),
    PRAVIK_METHOD(ConsoleLogDemo, Start, kPrivateMethod),
};

System::String* Str(const char* text)
{
    return System::String::New(text);
}

bool IsEmpty(System::String* text)
{
    return System::String::IsNullOrEmpty(text);
}

// The start-up demo's texts.
constexpr const char* kDemoEngineMessages[] = {
    "Console demo: an engine log message",
    "Console demo: a second engine log message",
    "Console demo: a third engine log message",
    "Console demo: a fourth engine log message",
};
// Each row holds the tag first and the text second, the order in which ConsoleLogDemo::Start
// unpacks it.
constexpr const char* kDemoTaggedMessages[][2] = {
    {"Demo", "Console demo: a message under its own tag"},
    {"Network", "Console demo: a network message"},
    {"Audio", "Console demo: an audio message"},
    {"Input", "Console demo: an input message"},
};
} // namespace

PRAVIK_DEFINE_CLASS(DebugConsole, {.image = kGameImage,
                                   .name = "DebugConsole",
                                   .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                   .fields = kConsoleFields,
                                   .methods = kConsoleMethods});
PRAVIK_DEFINE_CLASS(LogForwarder::LogReceivedHandler, {.image = kGameImage,
                                                       .name = "LogReceivedHandler",
                                                       .declaringType = &pravik::ClassOf<LogForwarder>,
                                                       .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(LogForwarder, {.image = kGameImage,
                                   .name = "LogForwarder",
                                   .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                   .fields = kForwarderFields,
                                   .methods = kForwarderMethods});
PRAVIK_DEFINE_CLASS(ConsoleLogDemo, {.image = kGameImage, .name = "ConsoleLogDemo", .methods = kDemoMethods});

// Both singletons are made on demand, the console in get_Instance and the forwarder in Initialise.
// LogReceived is null while no handler is registered, which HandleLog has to check.
DebugConsole* DebugConsole::instance = nullptr;
LogForwarder* LogForwarder::instance = nullptr;
LogForwarder::LogReceivedHandler* LogForwarder::LogReceived = nullptr;

void DebugConsole::Ctor()
{
    TavroEngine::ScriptableObject::Ctor();
    allLogs = pravik::New<LogList>();
    visibleLogs = pravik::New<LogList>();
    tags = pravik::New<System::Collections::Generic::List<ConsoleTag*>>();
    // The mask and the three switches hold the same choice in two forms and have to start in
    // agreement: SetFilter returns early when a switch already has the wanted value, so it would
    // not repair a mismatch.
    typeMask = kAllTypes;
    showLogs = showWarnings = showErrors = true;
    // SetCount leaves the text alone when the count does not change, so a count that is already 0
    // would get no text from Rebuild; the first texts are therefore set here.
    logCountText = warningCountText = errorCountText = Str(kInitialCountText);
}

// The static entry points that use the console test this result with op_Implicit and quietly do
// nothing when the test fails.
DebugConsole* DebugConsole::get_Instance()
{
    if (instance == nullptr)
        instance = TavroEngine::ScriptableObject::CreateInstance<DebugConsole>();
    return instance;
}

// Outside a debug build this is false, and IsIgnored then answers true for every tag, so AddLog,
// DrawLine and DrawRay stop at their first check.
bool DebugConsole::get_IsEnabled()
{
    return TavroEngine::Debug::get_isDebugBuild();
}

// The shared path of the four public logging calls. The extra frame it adds does not disturb the
// reported caller, because leading frames of this class are skipped during the capture.
void DebugConsole::LogAs(System::String* tag, pravik::Object* message, ConsoleLogType type,
                         TavroEngine::Object* context)
{
    DebugConsole* console = get_Instance();
    if (!TavroEngine::Object::op_Implicit(console))
        return;
    console->AddLog(tag, message, type, context);
}

void DebugConsole::Log(System::String* tag, pravik::Object* message, TavroEngine::Object* context)
{
    LogAs(tag, message, ConsoleLogType::Log, context);
}

void DebugConsole::LogWarning(System::String* tag, pravik::Object* message, TavroEngine::Object* context)
{
    LogAs(tag, message, ConsoleLogType::Warning, context);
}

void DebugConsole::LogError(System::String* tag, pravik::Object* message, TavroEngine::Object* context)
{
    LogAs(tag, message, ConsoleLogType::Error, context);
}

void DebugConsole::LogException(System::String* tag, pravik::Object* message, TavroEngine::Object* context)
{
    LogAs(tag, message, ConsoleLogType::Exception, context);
}

void DebugConsole::IgnoreTag(System::String* tag)
{
    DebugConsole* console = get_Instance();
    if (!TavroEngine::Object::op_Implicit(console))
        return;
    ConsoleTag* found = console->FindTag(tag);
    // An unknown tag is added here so that it can be silenced before its first message arrives.
    if (found == nullptr)
    {
        found = pravik::New<ConsoleTag>(tag);
        console->tags->Add(found);
    }
    found->set_ignore(true);
}

void DebugConsole::ActivateTag(System::String* tag)
{
    DebugConsole* console = get_Instance();
    if (!TavroEngine::Object::op_Implicit(console))
        return;
    // An unknown tag needs no entry, since a tag that is not in the list is not ignored. Only the
    // ignore mark is lifted; isActive, which AddToView reads, stays as it was.
    if (ConsoleTag* found = console->FindTag(tag))
        found->set_ignore(false);
}

void DebugConsole::ClearConsole()
{
    DebugConsole* console = get_Instance();
    if (TavroEngine::Object::op_Implicit(console))
        console->Clear();
}

void DebugConsole::DrawLine(System::String* tag, Vector3 start, Vector3 end, Color color, float duration,
                            bool depthTest)
{
    DebugConsole* console = get_Instance();
    if (!TavroEngine::Object::op_Implicit(console) || console->IsIgnored(tag))
        return;
    TavroEngine::Debug::DrawLine(start, end, color, duration, depthTest);
}

void DebugConsole::DrawRay(System::String* tag, Vector3 start, Vector3 direction, Color color, float duration,
                           bool depthTest)
{
    DebugConsole* console = get_Instance();
    if (!TavroEngine::Object::op_Implicit(console) || console->IsIgnored(tag))
        return;
    // The direction also carries the length: a start of (1, 0, 0) with a direction of (0, 5, 0)
    // draws to (1, 5, 0).
    TavroEngine::Debug::DrawLine(start, start + direction, color, duration, depthTest);
}

// The engine's own trace is left unnamed and unused, because AddLog captures one itself. Engine
// messages carry no tag or context, so they are filed under the default tag with a null context.
void DebugConsole::HandleEngineLog(System::String* message, System::String*, TavroEngine::LogType type)
{
    DebugConsole* console = get_Instance();
    if (TavroEngine::Object::op_Implicit(console))
        console->AddLog(Str(kDefaultTag), message, ConsoleLogTypeOf(type), nullptr);
}

void DebugConsole::RegisterWithForwarder()
{
    using Handler = LogForwarder::LogReceivedHandler;
    // Removing first makes the call repeatable. Delegates to the same static method compare equal,
    // so a second call replaces the handler instead of adding another, and a message is not
    // handled twice.
    LogForwarder::remove_LogReceived(pravik::NewDelegate<Handler, &DebugConsole::HandleEngineLog>());
    LogForwarder::add_LogReceived(pravik::NewDelegate<Handler, &DebugConsole::HandleEngineLog>());
}

bool DebugConsole::IsIgnored(System::String* tag)
{
    if (!get_IsEnabled())
        return true;
    // An empty tag is judged by the default tag's mark. A tag that is not in the list yet counts
    // as not ignored.
    ConsoleTag* found = FindTag(IsEmpty(tag) ? Str(kDefaultTag) : tag);
    return found != nullptr && found->get_ignore();
}

// Returns the position that an entry keeps as its tagIndex, or -1 when no tag has this name. Tags
// may be appended, but removing or reordering single ones would make existing indices point at the
// wrong tag.
int32_t DebugConsole::FindTagIndex(System::String* name)
{
    for (int32_t i = 0; i < tags->get_Count(); ++i)
        if (System::String::Equals(tags->get_Item(i)->get_name(), name))
            return i;
    return -1;
}

ConsoleTag* DebugConsole::FindTag(System::String* name)
{
    int32_t index = FindTagIndex(name);
    return index >= 0 ? tags->get_Item(index) : nullptr;
}

void DebugConsole::AddLog(System::String* tag, pravik::Object* message, ConsoleLogType type,
                          TavroEngine::Object* context)
{
    if (IsIgnored(tag))
        return;
    int32_t index = FindTagIndex(tag);
    if (index == -1)
    {
        // New tags go to the end, so the index is the last position: with three tags present, the
        // new one gets 3.
        tags->Add(pravik::New<ConsoleTag>(tag));
        index = tags->get_Count() - 1;
    }
    // The check at the top looks up an empty tag under the default name, whereas this one reads
    // the mark of the tag that was actually found or added.
    if (tags->get_Item(index)->get_ignore())
        return;
    ConsoleLog entry{};
    entry.id = allLogs->get_Count() + 1;
    entry.tagIndex = index;
    // The text is made only after the ignore checks, so a dropped message costs no ToString call.
    // The message object must not be null.
    entry.message = pravik::NotNull(message)->ToString();
    entry.type = static_cast<int32_t>(type);
    entry.Context = context;
    // The order matters: the capture builds the description from message, and the print below
    // needs the stackTrace that the capture fills in.
    entry.CaptureStackTrace();
    ConsoleNative::Print(entry.message, entry.type, entry.stackTrace);
}

// Entries refer to tags by index, so both lists are emptied together. This also forgets the ignore
// marks, which live in the tags. Rebuild comes last because it reads both lists.
void DebugConsole::Clear()
{
    allLogs->Clear();
    tags->Clear();
    Rebuild();
}

// Taking the count and its text by reference lets one method keep all three pairs in step. An
// unchanged count returns early and makes no new string. 999 is shown as "999", while 1000 and
// above show the fixed overflow text.
void DebugConsole::SetCount(int32_t& count, System::String*& text, int32_t value)
{
    if (value == count)
        return;
    count = value;
    text = value < 1000 ? System::String::New(std::to_string(value)) : Str(kOverflowCountText);
}

void DebugConsole::Rebuild()
{
    visibleLogs->Clear();
    // A fresh entry has id 0, so IsValid is false and nothing counts as selected after a rebuild.
    selectedLog = ConsoleLog{};
    // The counts have to go back to zero before the loop, because AddToView only ever adds one to
    // them.
    SetCount(logCount, logCountText, 0);
    SetCount(warningCount, warningCountText, 0);
    SetCount(errorCount, errorCountText, 0);
    for (int32_t i = 0; i < allLogs->get_Count(); ++i)
        AddToView(allLogs->get_Item(i));
}

void DebugConsole::AddToView(const ConsoleLog& entry)
{
    // An entry of an inactive tag is neither counted nor shown. An index outside the tag list does
    // not hide the entry; it is treated as if its tag were active.
    if (entry.tagIndex >= 0 && entry.tagIndex < tags->get_Count() &&
        !tags->get_Item(entry.tagIndex)->get_isActive())
        return;
    // Counting comes before the mask test, so a type that is filtered out still shows its full
    // number. Error, Assert and Exception all fall to the last branch and share the error count.
    if (entry.type == static_cast<int32_t>(ConsoleLogType::Warning))
        SetCount(warningCount, warningCountText, warningCount + 1);
    else if (entry.type == static_cast<int32_t>(ConsoleLogType::Log))
        SetCount(logCount, logCountText, logCount + 1);
    else
        SetCount(errorCount, errorCountText, errorCount + 1);
    if ((entry.type & typeMask) != 0)
        visibleLogs->Add(entry);
}

void DebugConsole::SetFilter(bool& filter, int32_t flags, bool value)
{
    if (filter == value)
        return;
    filter = value;
    // Switching warnings (4) off turns a mask of 31 into 27, and 4 & 27 is 0, so AddToView leaves
    // them out; switching them on again gives 31. The rebuild must follow the new mask, since it
    // reads it.
    typeMask = value ? (typeMask | flags) : (typeMask & ~flags);
    Rebuild();
}

void DebugConsole::set_showLogs(bool value)
{
    SetFilter(showLogs, static_cast<int32_t>(ConsoleLogType::Log), value);
}

void DebugConsole::set_showWarnings(bool value)
{
    SetFilter(showWarnings, static_cast<int32_t>(ConsoleLogType::Warning), value);
}

void DebugConsole::set_showErrors(bool value)
{
    SetFilter(showErrors, kErrorTypes, value);
}

void DebugConsole::OnEnable()
{
    // The first console to be enabled becomes the shared one, and a later one does not replace it.
    if (instance == nullptr)
        instance = this;
    Rebuild();
}

void LogForwarder::add_LogReceived(LogReceivedHandler* value)
{
    pravik::EventAdd(LogReceived, value);
}

void LogForwarder::remove_LogReceived(LogReceivedHandler* value)
{
    pravik::EventRemove(LogReceived, value);
}

void LogForwarder::Initialise()
{
    using Callback = TavroEngine::Application::LogMessageCallback;
    if (instance == nullptr)
    {
        instance = TavroEngine::ScriptableObject::CreateInstance<LogForwarder>();
        // Only the flags depend on the instance. HandleLog is static, so the engine callback below
        // is registered even if no forwarder could be made.
        if (instance != nullptr)
            instance->set_hideFlags(static_cast<TavroEngine::HideFlags>(kForwarderHideFlags));
    }
    // Removed before it is added, so that repeated calls leave a single callback and each engine
    // message is forwarded once.
    TavroEngine::Application::remove_messageLogged(pravik::NewDelegate<Callback, &LogForwarder::HandleLog>());
    TavroEngine::Application::add_messageLogged(pravik::NewDelegate<Callback, &LogForwarder::HandleLog>());
}

void LogForwarder::HandleLog(System::String* message, System::String* stackTrace, TavroEngine::LogType type)
{
    // The event is null when nobody has registered, and the message then goes no further.
    if (LogReceived != nullptr)
        LogReceived->Invoke(message, stackTrace, type);
}

void ConsoleLogDemo::Start()
{
    // These go through the engine's log and reach the console only if the forwarder is set up,
    // while the tagged ones below call the console directly.
    for (const char* text : kDemoEngineMessages)
        TavroEngine::Debug::Log(Str(text));
    for (const auto& [tag, text] : kDemoTaggedMessages)
        DebugConsole::Log(Str(tag), Str(text), nullptr);
}

} // namespace game
