/*
 * Runs the analytics session from start through pause and resume, and turns the game's calls into
 * events. StartSession builds the store, settings, buffer and dispatcher, then
 * StartOrContinueSession chooses between a new session and the stored one. Events pass through
 * AddEvent into Buffer, and Dispatcher is told when to send. StateStore keeps the session id, the
 * counters, the last active time and the last reported user and device values, so that a later
 * start can carry on and leave out what has not changed. State has to be checked before Settings
 * is used, as Settings exists only after Initialize.
 */
#include "game/plugins/analytics/AnalyticsSession.h"

#include <string>

#include "game/plugins/analytics/AnalyticsLog.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Random.h"

namespace game
{

namespace
{
using System::String;
using Keys = AnalyticsStateKeys;

const pravik::EnumValue kResultNames[] = {{"Success", 0},           {"NotStarted", 1}, {"Disabled", 2},
                                          {"TooManyParameters", 3}, {"TooLarge", 4},   {"RateLimited", 5},
                                          {"InvalidArgument", 6}};
const pravik::EnumValue kStateNames[] = {{"NotStarted", 0}, {"Running", 1}, {"Paused", 2}};

String* AnalyticsSessionText(const std::string& s)
{
    return String::New(s);
}

void AnalyticsSessionDebug(const std::string& text)
{
    if (AnalyticsLog::Enabled)
        AnalyticsLog::Debug(AnalyticsSessionText("Analytics: " + text));
}

// Milliseconds, the unit of LastActiveTime, LastRunningUpdate and the session time-out;
// ElapsedSeconds divides by 1000.
int64_t Now()
{
    return AnalyticsTimeStamp::ToMilliseconds(AnalyticsTimeStamp::UtcNow());
}

// The custom events' value kinds; anything else (a table, a list) is refused.
bool IsAllowedValue(pravik::ClassInfo* k)
{
    // The class must match exactly, as nothing here looks at base classes.
    return k == pravik::ClassOf<uint8_t>() || k == pravik::ClassOf<int8_t>() ||
           k == pravik::ClassOf<uint16_t>() || k == pravik::ClassOf<uint32_t>() ||
           k == pravik::ClassOf<uint64_t>() || k == pravik::ClassOf<int16_t>() ||
           k == pravik::ClassOf<int32_t>() || k == pravik::ClassOf<int64_t>() ||
           k == pravik::ClassOf<System::Decimal>() || k == pravik::ClassOf<double>() ||
           k == pravik::ClassOf<float>() || k == pravik::ClassOf<String>() || k == pravik::ClassOf<bool>() ||
           k == pravik::ClassOf<char16_t>();
}

bool Differs(String* current, String* stored)
{
    // A null current value counts as no change, so a platform that knows no application version
    // does not cause a device event at every start. A value with nothing stored beside it counts
    // as changed.
    return current != nullptr && (stored == nullptr || !String::Equals(current, stored));
}
} // namespace

PRAVIK_DEFINE_ENUM(AnalyticsResult, {.image = kGameImage,
                                     .name = "AnalyticsResult",
                                     .enumBase = &pravik::ClassOf<int32_t>,
                                     .enumValues = kResultNames});
PRAVIK_DEFINE_ENUM(AnalyticsSessionState, {.image = kGameImage,
                                           .name = "AnalyticsSessionState",
                                           .enumBase = &pravik::ClassOf<int32_t>,
                                           .enumValues = kStateNames});
PRAVIK_DEFINE_CLASS(UserInfoEvent, {.image = kGameImage, .name = "UserInfoEvent"});
PRAVIK_DEFINE_CLASS(TransactionEvent, {.image = kGameImage, .name = "TransactionEvent"});
PRAVIK_DEFINE_CLASS(AnalyticsSession, {.image = kGameImage, .name = "AnalyticsSession"});

void UserInfoEvent::Ctor(const char* key, pravik::Object* value)
{
    // Ctor is an ordinary method, so the base one runs only because it is called here, before the
    // flag and the parameter are set.
    AnalyticsEvent::Ctor();
    Flags = DeviceInfoFlag;
    AddParameter(key, value);
}

String* UserInfoEvent::EventTypeName()
{
    return AnalyticsSessionText("user_info");
}

void TransactionEvent::Ctor(String* productId, System::Decimal amount, String* currency, String* receipt,
                            String* signature, int64_t number)
{
    AnalyticsEvent::Ctor();
    Flags = SessionStartFlag;
    // Receipt and signature travel together in one nested table. A missing one leaves out its key,
    // and with both missing the whole "receipt_data" parameter is left out.
    if (receipt != nullptr || signature != nullptr)
    {
        auto* proof = pravik::New<Table>();
        if (receipt != nullptr)
            proof->set_Item(AnalyticsSessionText("receipt"), receipt);
        if (signature != nullptr)
            proof->set_Item(AnalyticsSessionText("signature"), signature);
        AddParameter("receipt_data", proof);
    }
    AddParameter("product_id", productId);
    AddParameter("amount", pravik::Box(amount));
    AddParameter("currency", currency);
    AddParameter(Keys::kTransactionCount, pravik::Box(number));
}

String* TransactionEvent::EventTypeName()
{
    return AnalyticsSessionText("transaction");
}

void AnalyticsSession::Ctor(AnalyticsPlatform* platform, pravik::Object* runner, pravik::Object* fileSystem)
{
    // Only keeps the collaborators. Everything that depends on the application id, such as the
    // data folder, has to wait for Initialize.
    Platform = platform;
    CoroutineRunner = runner;
    FileSystem = fileSystem;
}

String* AnalyticsSession::DataFolder(String* persistentDataPath, String* appId)
{
    // The application id is part of the path, so two ids do not share stored state: id "demo"
    // gives the persistent path, then kFolderName, then demo, then v1/data.
    String* client = AnalyticsDirectory::Combine(persistentDataPath, AnalyticsSessionText(kFolderName));
    return AnalyticsDirectory::Combine(client,
                                       AnalyticsDirectory::Combine(appId, AnalyticsSessionText("v1/data")));
}

int64_t AnalyticsSession::ReadInt64(const char* key, int64_t fallback)
{
    // The outcome of the lookup is not looked at: `value` starts as the fallback, which stands as
    // long as a failed lookup leaves it alone. ReadText works the same way.
    int64_t value = fallback;
    StateStore->TryGetInt64(AnalyticsSessionText(key), &value);
    return value;
}

String* AnalyticsSession::ReadText(const char* key, String* fallback)
{
    String* value = fallback;
    StateStore->TryGetText(AnalyticsSessionText(key), &value);
    return value;
}

AnalyticsResult AnalyticsSession::StartSession(String* appId)
{
    AnalyticsSessionDebug("starting a session");
    if (String::IsNullOrEmpty(appId))
        return AnalyticsResult::InvalidArgument;
    // A second call while running changes nothing, even when it brings another application id; the
    // first id stays in use.
    if (State == AnalyticsSessionState::Running)
        return AnalyticsResult::Success;
    AppId = appId;
    // Registered before Initialize, so that the log lines written from there on already hide the
    // id.
    AnalyticsLog::Mask(appId);
    AnalyticsResult initialized = Initialize();
    if (initialized != AnalyticsResult::Success)
        return initialized;
    // This test cannot come sooner, because the limit is held by Settings, which Initialize has
    // just made.
    if (appId->get_Length() > Settings->MaxAppIdLength)
        return AnalyticsResult::TooLarge;
    // Set even when the settings disable the client: later calls then answer Disabled instead of
    // NotStarted.
    State = AnalyticsSessionState::Running;
    if (!Settings->Enabled)
        return AnalyticsResult::Success;
    // 0 means that no activity was ever stored, which calls for a new session without asking about
    // the time-out.
    LastActiveTime = ReadInt64(Keys::kLastActiveTime, 0);
    StartOrContinueSession(LastActiveTime == 0 || IsSessionExpired());
    // The scene that is already open gets its level event here. LevelLoaded needs State to be
    // Running, so this has to follow the assignment above.
    LevelLoaded(Platform->ActiveSceneIndex());
    return AnalyticsResult::Success;
}

AnalyticsResult AnalyticsSession::Initialize()
{
    // The order of construction matters, as each object takes earlier ones: the store needs the
    // directory, the device id needs the store, the settings need the id and the sender, and the
    // dispatcher needs the buffer. Without a usable device id the method stops before Settings is
    // made, and StartSession leaves State as it was.
    Directory =
        pravik::New<AnalyticsDirectory>(FileSystem, DataFolder(Platform->PersistentDataPath(), AppId));
    StateStore = pravik::New<PersistentDictionary>(Directory, AnalyticsSessionText(kStateFile));
    DeviceId = GetDeviceId();
    AnalyticsLog::Mask(DeviceId);
    if (String::IsNullOrEmpty(DeviceId))
        return AnalyticsResult::InvalidArgument;
    Sender = pravik::New<AnalyticsRequestSender>(CoroutineRunner, Platform);
    Settings = pravik::New<AnalyticsSettings>(
        Platform->PlatformName(), Platform->IsWebPlayer() || Platform->IsAlternateWebPlatform(), AppId,
        StateStore, Directory, AnalyticsSessionText(kSettingsFile), Sender, DeviceId);
    Settings->TestMode = Platform->IsEditor();
    HeaderFactory = pravik::New<BatchHeaderFactory>();
    QueueFactory = pravik::New<EventQueueFactory>();
    Batches = pravik::New<BatchStore>(Directory, FileSystem, HeaderFactory, QueueFactory);
    Buffer =
        pravik::New<EventBuffer>(Platform->PlatformName(), Settings, Batches, HeaderFactory, QueueFactory);
    Dispatcher = pravik::New<UploadDispatcher>(Platform, CoroutineRunner, Settings, Buffer, Sender);
    return AnalyticsResult::Success;
}

String* AnalyticsSession::GetDeviceId()
{
    pravik::Object* stored = StateStore->Get(AnalyticsSessionText(Keys::kDeviceId));
    // A stored id wins over the platform's, so the device keeps its identity even if the platform
    // later reports another one.
    if (auto* text = pravik::As<String>(stored))
        return text;
    String* unique = Platform->DeviceUniqueIdentifier();
    if (String::IsNullOrEmpty(unique))
    {
        // Not stored: a device without an identifier of its own is a new
        // device at every start.
        auto* random = pravik::New<System::Random>();
        return AnalyticsSessionText(std::to_string(Now()) + "-" + std::to_string(random->Next(1000000000)));
    }
    // An identifier of more than 100 characters is refused, not shortened. Null makes Initialize
    // answer InvalidArgument, so no session starts.
    if (unique->get_Length() > 100)
        return nullptr;
    StateStore->Set(AnalyticsSessionText(Keys::kDeviceId), unique, true);
    return unique;
}

bool AnalyticsSession::IsSessionExpired()
{
    int64_t elapsed = Now() - LastActiveTime;
    AnalyticsSessionDebug("away " + std::to_string(elapsed) + " ms, time-out " +
                          std::to_string(Settings->SessionTimeoutMs) + " ms");
    // An absence of exactly the time-out still continues the session: with a time-out of 1000 ms,
    // 1000 continues and 1001 expires.
    return elapsed > Settings->SessionTimeoutMs;
}

// Three cases: a new session; a return while the buffer still has its open batch, where resuming
// is enough; and a session continued without such a batch, where counters and id are read back
// from the store. Only the first adds a SessionStartEvent.
void AnalyticsSession::StartOrContinueSession(bool isNew)
{
    AnalyticsSessionDebug(isNew ? "a new session" : "the session continues");
    if (isNew)
    {
        // The totals belong to one session. They are zeroed and saved together, so that
        // LoadCounters cannot bring back those of the session before.
        RunningSeconds = 0;
        SecondCounter = 0;
        InputCount = 0;
        SaveCounters();
        if (Buffer->HasOpenBatch())
            Dispatcher->Resume();
        else
            Dispatcher->Start();
        // The buffer must be on the new session before the start event is added below, or that
        // event would not belong to it.
        Buffer->StartSession(AppId, DeviceId, Platform->NewSessionId());
        StateStore->Set(AnalyticsSessionText(Keys::kSessionId), pravik::Box(Buffer->CurrentSessionId()),
                        true);
        AddEvent(pravik::New<SessionStartEvent>());
    }
    else if (Buffer->HasOpenBatch())
    {
        Dispatcher->Resume();
        Buffer->Resume();
    }
    else
    {
        LoadCounters();
        int64_t id = ReadInt64(Keys::kSessionId, 0);
        AnalyticsSessionDebug("continuing session " + std::to_string(id));
        Dispatcher->Start();
        // 0 stands for no stored id, so a fresh one is drawn. It reaches the store with the write
        // at the end of this method.
        if (id == 0)
            id = Platform->NewSessionId();
        Buffer->StartSession(AppId, DeviceId, id);
    }
    // May add an event, so it has to wait until each branch above has made the buffer ready.
    CheckDeviceInfo();
    // The last active time and the session id are written together, so a later start finds the id
    // that goes with the time it tests.
    LastActiveTime = Now();
    auto* values = pravik::New<Parameters>();
    values->set_Item(AnalyticsSessionText(Keys::kLastActiveTime), pravik::Box(LastActiveTime));
    values->set_Item(AnalyticsSessionText(Keys::kSessionId), pravik::Box(Buffer->CurrentSessionId()));
    StateStore->SetAll(values, true);
}

void AnalyticsSession::AddEvent(AnalyticsEvent* event)
{
    Buffer->AddEvent(event);
    // An event that answers as a session start does not wait for the dispatcher's next turn.
    if (event->IsSessionStart())
        Dispatcher->SendNow();
}

int64_t AnalyticsSession::ElapsedSeconds()
{
    // Counting starts at the last running-time event if there was one, so that seconds already
    // reported are not added twice; otherwise it starts at the last activity.
    int64_t since = LastRunningUpdate > 0 ? LastRunningUpdate : LastActiveTime;
    // Whole seconds only: 2999 ms gives 2, and 999 ms gives 0, for which the callers add no
    // running-time event.
    return static_cast<int32_t>((Now() - since) / 1000);
}

void AnalyticsSession::LevelLoaded(int32_t level)
{
    AnalyticsSessionDebug("level " + std::to_string(level) + " loaded");
    if (State == AnalyticsSessionState::NotStarted || Settings == nullptr || !Settings->Enabled)
        return;
    if (LastActiveTime > 0)
    {
        // The running time up to now is recorded first, so its event stands ahead of the level
        // event.
        int64_t seconds = ElapsedSeconds();
        if (seconds > 0)
            AddRunningTime(seconds);
    }
    auto* parameters = pravik::New<Parameters>();
    parameters->set_Item(AnalyticsSessionText("level"), pravik::Box(level));
    parameters->set_Item(AnalyticsSessionText("level_count"), pravik::Box(Platform->LevelCount()));
    parameters->set_Item(AnalyticsSessionText("scene"), Platform->ActiveSceneName());
    // The qualified name is needed because plain CustomEvent means the member function inside this
    // class.
    auto* event = pravik::New<game::CustomEvent>(AnalyticsSessionText(kLevelLoadedEvent));
    event->SetParameters(parameters);
    AddEvent(event);
    Dispatcher->SendNow();
}

void AnalyticsSession::AddRunningTime(int64_t seconds)
{
    // The event carries the session's total, not the increment: with 40 seconds so far and 5 new
    // ones it reports 45. Moving LastRunningUpdate afterwards makes the next count begin here.
    RunningSeconds += seconds;
    SaveCounters();
    AddEvent(pravik::New<AppRunningEvent>(RunningSeconds, SecondCounter, InputCount));
    LastRunningUpdate = Now();
}

void AnalyticsSession::UpdateRunningTime()
{
    int64_t seconds = ElapsedSeconds();
    if (seconds > 0)
        AddRunningTime(seconds);
    // Written even when no whole second has passed, because a later start measures the session
    // time-out from this stored value.
    LastActiveTime = Now();
    StateStore->Set(AnalyticsSessionText(Keys::kLastActiveTime), pravik::Box(LastActiveTime), true);
    SaveCounters();
}

void AnalyticsSession::SaveCounters()
{
    // Gathered into one SetAll, so the three totals are handed to the store together. LoadCounters
    // reads the same keys back, with 0 for a missing one.
    auto* values = pravik::New<Parameters>();
    values->set_Item(AnalyticsSessionText(Keys::kInputCount), pravik::Box(InputCount));
    values->set_Item(AnalyticsSessionText(Keys::kSecondCounter), pravik::Box(SecondCounter));
    values->set_Item(AnalyticsSessionText(Keys::kRunningSeconds), pravik::Box(RunningSeconds));
    StateStore->SetAll(values, true);
}

void AnalyticsSession::LoadCounters()
{
    InputCount = ReadInt64(Keys::kInputCount, 0);
    SecondCounter = ReadInt64(Keys::kSecondCounter, 0);
    RunningSeconds = ReadInt64(Keys::kRunningSeconds, 0);
}

void AnalyticsSession::Pause()
{
    AnalyticsSessionDebug("pause in state " + std::to_string(static_cast<int32_t>(State)));
    // Only a running session can be paused, so a repeated pause does not add running time again.
    if (State != AnalyticsSessionState::Running)
        return;
    State = AnalyticsSessionState::Paused;
    Suspend();
}

void AnalyticsSession::Suspend()
{
    AnalyticsSessionDebug("suspending");
    if (Settings->Enabled)
    {
        // Comes before the buffer is suspended, as it may still add a running-time event. The
        // dispatcher is stopped last.
        UpdateRunningTime();
        Buffer->Suspend();
        Dispatcher->Stop();
    }
    AnalyticsSessionDebug("suspended");
}

void AnalyticsSession::Resume()
{
    AnalyticsSessionDebug("resume in state " + std::to_string(static_cast<int32_t>(State)));
    if (State != AnalyticsSessionState::Paused || !Settings->Enabled)
        return;
    // Without this reset ElapsedSeconds would count from the last update before the pause and
    // report the time away as running time. With 0 it uses LastActiveTime, which
    // StartOrContinueSession sets to the present.
    LastRunningUpdate = 0;
    State = AnalyticsSessionState::Running;
    // The expiry test is evaluated before the call and so still sees the time saved at the pause;
    // the call itself then overwrites LastActiveTime.
    StartOrContinueSession(IsSessionExpired());
}

void AnalyticsSession::CheckDeviceInfo()
{
    String* os = Platform->OperatingSystem();
    String* appVersion = Platform->AppVersion();
    String* library = AnalyticsSessionText(BatchHeader::kClientVersion);
    String* offset = AnalyticsTimeStamp::UtcOffsetText();
    // Names only the facts that differ from those last reported. The event itself carries the full
    // set, so one changed key, such as the UTC offset after a journey, sends all of them again. On
    // a first run each known fact counts as changed.
    auto* changed = pravik::New<System::Collections::Generic::List<String*>>();
    if (Differs(appVersion, ReadText(Keys::kAppVersion, nullptr)))
        changed->Add(AnalyticsSessionText(Keys::kAppVersion));
    if (Differs(os, ReadText(Keys::kOs, nullptr)))
        changed->Add(AnalyticsSessionText(Keys::kOs));
    if (Differs(offset, ReadText(Keys::kUtcOffset, nullptr)))
        changed->Add(AnalyticsSessionText(Keys::kUtcOffset));
    if (Differs(library, ReadText(Keys::kLibraryVersion, nullptr)))
        changed->Add(AnalyticsSessionText(Keys::kLibraryVersion));
    if (changed->get_Count() == 0)
        return;
    auto* event = pravik::New<DeviceInfoEvent>();
    event->SetPlatform(Platform->PlatformName());
    event->SetDeviceModel(Platform->DeviceModel());
    event->SetProcessorType(Platform->ProcessorType());
    event->SetSystemMemorySize(Platform->SystemMemorySize());
    event->SetEngineVersion(Platform->EngineVersion());
    event->SetBundleIdentifier(Platform->BundleIdentifier());
    event->SetOperatingSystem(os);
    event->SetUtcOffset(offset);
    event->SetUserId(DeviceId);
    event->SetAppVersion(appVersion);
    event->SetChangedKeys(changed);
    auto* values = pravik::New<Parameters>();
    values->set_Item(AnalyticsSessionText(Keys::kOs), os);
    if (appVersion != nullptr)
        values->set_Item(AnalyticsSessionText(Keys::kAppVersion), appVersion);
    values->set_Item(AnalyticsSessionText(Keys::kLibraryVersion), library);
    values->set_Item(AnalyticsSessionText(Keys::kUtcOffset), offset);
    // From here on the stored values are those being reported, so the next start finds no
    // difference and adds no event.
    StateStore->SetAll(values, true);
    AddEvent(event);
}

AnalyticsResult AnalyticsSession::SetUserText(String* value, const char* key)
{
    auto* event = pravik::New<UserInfoEvent>(key, value);
    // The same key names both the stored value and the event's parameter. Repeating the stored
    // value succeeds without a new event, and so does an empty text while nothing is stored.
    if (String::Equals(ReadText(key, String::Empty()), value))
        return AnalyticsResult::Success;
    StateStore->Set(AnalyticsSessionText(key), value, true);
    AddEvent(event);
    return AnalyticsResult::Success;
}

AnalyticsResult AnalyticsSession::SetUserId(String* id)
{
    if (State != AnalyticsSessionState::Running)
        return AnalyticsResult::NotStarted;
    // The argument is judged before Enabled, so a bad id is reported as such even when the client
    // is disabled. Transaction and CustomEvent keep the same order.
    if (String::IsNullOrEmpty(id))
        return AnalyticsResult::InvalidArgument;
    if (id->get_Length() > Settings->MaxUserIdLength)
        return AnalyticsResult::TooLarge;
    if (!Settings->Enabled)
        return AnalyticsResult::Disabled;
    return SetUserText(id, Keys::kUserId);
}

AnalyticsResult AnalyticsSession::SetUserGender(String* gender)
{
    if (State != AnalyticsSessionState::Running)
        return AnalyticsResult::NotStarted;
    if (!Settings->Enabled)
        return AnalyticsResult::Disabled;
    return SetUserText(gender, Keys::kGender);
}

AnalyticsResult AnalyticsSession::SetUserBirthYear(int32_t year)
{
    if (State != AnalyticsSessionState::Running)
        return AnalyticsResult::NotStarted;
    if (!Settings->Enabled)
        return AnalyticsResult::Disabled;
    auto* event = pravik::New<UserInfoEvent>(Keys::kBirthYear, pravik::Box(year));
    // The fallback of -1 matches no real birth year, so the first year set is always reported.
    if (ReadInt64(Keys::kBirthYear, -1) == year)
        return AnalyticsResult::Success;
    // Widened to 64 bits because ReadInt64 reads it back, while the event carries the year as a
    // 32-bit value.
    StateStore->Set(AnalyticsSessionText(Keys::kBirthYear), pravik::Box(static_cast<int64_t>(year)), true);
    AddEvent(event);
    return AnalyticsResult::Success;
}

AnalyticsResult AnalyticsSession::Transaction(String* productId, System::Decimal amount, String* currency,
                                              String* receipt, String* signature)
{
    if (State != AnalyticsSessionState::Running)
        return AnalyticsResult::NotStarted;
    if (String::IsNullOrEmpty(productId) || String::IsNullOrEmpty(currency))
        return AnalyticsResult::InvalidArgument;
    if (productId->get_Length() > Settings->MaxProductIdLength ||
        currency->get_Length() > Settings->MaxCurrencyLength)
        return AnalyticsResult::TooLarge;
    if (!Settings->Enabled)
        return AnalyticsResult::Disabled;
    // Registered before the event is built, so that no later log line shows them. Mask ignores a
    // null receipt or signature.
    AnalyticsLog::Mask(receipt);
    AnalyticsLog::Mask(signature);
    // Numbers the purchases from 1. A new session does not reset this count, and it is stored
    // before the event that carries it is added.
    int64_t number = ReadInt64(Keys::kTransactionCount, 0) + 1;
    StateStore->Set(AnalyticsSessionText(Keys::kTransactionCount), pravik::Box(number), true);
    AddEvent(pravik::New<TransactionEvent>(productId, amount, currency, receipt, signature, number));
    return AnalyticsResult::Success;
}

bool AnalyticsSession::TryCountCustomEvent(int64_t limit)
{
    int64_t now = Now();
    // Events are counted in fixed windows of one hour. With no start stored, the fallback lies a
    // full 3600000 ms back, which passes the test below and opens a window.
    int64_t start = ReadInt64(Keys::kHourWindowStart, now - 3600000);
    int64_t count = 1;
    // A window that began at 0 still holds at 3599999 and is replaced at 3600000, where the count
    // starts again at 1 with the present event.
    if (now - start > 3599999)
    {
        StateStore->Set(AnalyticsSessionText(Keys::kHourWindowStart), pravik::Box(now), false);
    }
    else
    {
        int64_t counted = ReadInt64(Keys::kHourEventCount, 0);
        // A refused event writes nothing, so being refused neither raises the count nor lengthens
        // the window.
        if (counted >= limit)
            return false;
        count = counted + 1;
    }
    StateStore->Set(AnalyticsSessionText(Keys::kHourEventCount), pravik::Box(count), false);
    return true;
}

AnalyticsResult AnalyticsSession::CustomEvent(String* name, Parameters* parameters)
{
    if (State != AnalyticsSessionState::Running)
        return AnalyticsResult::NotStarted;
    if (String::IsNullOrEmpty(name))
        return AnalyticsResult::InvalidArgument;
    if (name->get_Length() > Settings->MaxEventNameLength)
        return AnalyticsResult::TooLarge;
    if (!Settings->Enabled)
        return AnalyticsResult::Disabled;
    if (parameters != nullptr)
    {
        if (parameters->get_Count() > Settings->MaxEventParameters)
        {
            AnalyticsSessionDebug("too many parameters: " + std::to_string(parameters->get_Count()) +
                                  " of at most " + std::to_string(Settings->MaxEventParameters));
            return AnalyticsResult::TooManyParameters;
        }
        int64_t size = 0;
        bool allowed = true;
        for (auto pair : *parameters)
        {
            // The size is the length of the keys plus that of the values as text: "level" with 12
            // counts 5 + 2 = 7. A null value is accepted and adds only its key.
            size += pair.key == nullptr ? 0 : pair.key->get_Length();
            if (pair.value == nullptr)
                continue;
            // The kind is tested before ToString is called, so a table or a list is not measured
            // by its text.
            if (!IsAllowedValue(pair.value->GetClass()))
            {
                allowed = false;
                break;
            }
            String* text = pair.value->ToString();
            size += text == nullptr ? 0 : text->get_Length();
        }
        // Size is judged before kind, so if the pairs read up to a refused value are already too
        // large, the answer is TooLarge and not InvalidArgument.
        if (size > Settings->MaxEventParametersSize)
        {
            AnalyticsSessionDebug("parameters too large, at most " +
                                  std::to_string(Settings->MaxEventParametersSize));
            return AnalyticsResult::TooLarge;
        }
        if (!allowed)
        {
            AnalyticsSessionDebug("a parameter of a kind the service does not take");
            return AnalyticsResult::InvalidArgument;
        }
    }
    // The last test, because it uses up one of the hour's events: a call refused for its name or
    // parameters does not count.
    if (!TryCountCustomEvent(Settings->MaxCustomEventsPerHour))
    {
        AnalyticsSessionDebug("at most " + std::to_string(Settings->MaxCustomEventsPerHour) +
                              " custom events an hour");
        return AnalyticsResult::RateLimited;
    }
    auto* event = pravik::New<game::CustomEvent>(name);
    event->SetParameters(parameters);
    AddEvent(event);
    return AnalyticsResult::Success;
}

} // namespace game
