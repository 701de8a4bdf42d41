/*
 * Fills the client's tunable values in layers: the constructor sets the defaults, LoadSettingsFile
 * lays the stored document over them, and RequestRemoteConfiguration asks the service for a newer
 * one. The answer arrives later in OnConfigurationResponse, which writes the body to the same
 * settings file and loads it again, so both sources pass through Apply. Apply changes a value only
 * when the document holds a usable one. The address checks share the two static service addresses,
 * so SetServiceAddresses has to run before a settings object is constructed for its addresses to
 * be copied into it.
 */
#include "game/plugins/analytics/AnalyticsSettings.h"

#include <string>

#include "game/plugins/analytics/AnalyticsLog.h"
#include "game/plugins/analytics/BatchHeader.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"

namespace game
{

PRAVIK_DEFINE_CLASS(AnalyticsSettings, {.image = kGameImage, .name = "AnalyticsSettings"});

namespace
{
using System::String;
using Table = AnalyticsSettings::Table;
using Loose = PersistentDictionary::Loose;

String* AnalyticsSettingsText(const char* s)
{
    return String::New(s);
}

struct Address
{
    std::string scheme;
    std::string host;
};

// The scheme and host of an absolute address, lower case; empty when it
// is none.
Address Parse(const std::string& url)
{
    Address a;
    size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0)
        return a;
    for (char c : url.substr(0, colon))
        a.scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    size_t start = colon + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (authority.find('@') != std::string::npos)
        return {}; // credentials in an address are never ours
    std::string host;
    // An IPv6 host has colons of its own, so it is cut after the closing bracket and not at the
    // first colon: "[::1]:8080" gives "[::1]". Without a closing bracket, find gives npos, npos +
    // 1 wraps to 0 and the host stays empty, which IsAllowedAddress refuses.
    if (!authority.empty() && authority[0] == '[')
        host = authority.substr(0, authority.find(']') + 1);
    else
        host = authority.substr(0, authority.find(':'));
    for (char c : host)
        a.host += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return a;
}

// Expects the host as Parse leaves it: lower case, without a port and with the brackets of an IPv6
// address.
bool IsLoopback(const std::string& host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    if (host.rfind("127.", 0) != 0)
        return false;
    // The prefix alone is not enough, since "127.example" is a name that may lead to another
    // machine; only digits and dots may follow.
    return host.find_first_not_of("0123456789.") == std::string::npos;
}

// A null static address means the game has set none, and the built-in one stands in.
std::string ServiceAddress(String* configured, const char* fallback)
{
    return configured != nullptr ? configured->ToUtf8() : std::string(fallback);
}

// The entry's value, when the key is there (a none value counts as absent).
pravik::Object* Member(Table* table, const char* key)
{
    pravik::Object* value = nullptr;
    table->TryGetValue(AnalyticsSettingsText(key), &value);
    return value;
}

// A whole number of 1 or more replaces the setting; a smaller one keeps it.
void Count(Table* table, const char* key, int64_t& setting)
{
    if (pravik::Object* value = Member(table, key))
    {
        // The number must be boxed as int64_t: a fraction, a text or a bool raises here, which
        // ends Apply with the settings before this one already changed.
        if (value->GetClass() != pravik::ClassOf<int64_t>())
            pravik::ThrowInvalidCast(value->GetClass(), pravik::ClassOf<int64_t>());
        int64_t n = pravik::Unbox<int64_t>(value);
        if (n >= 1)
            setting = n;
    }
}

// An absent table gives null, so Apply skips that whole group; a value of another kind raises in
// the cast.
Table* Nested(Table* table, const char* key)
{
    pravik::Object* value = Member(table, key);
    return value == nullptr ? nullptr : pravik::Cast<Table>(value);
}

// Builds a new array on each call, so no two settings objects share one. The waits are 1, 2 and 2
// seconds.
pravik::Array<int64_t>* DefaultDelays()
{
    auto* delays = pravik::Array<int64_t>::New(3);
    delays->Data()[0] = 1;
    delays->Data()[1] = 2;
    delays->Data()[2] = 2;
    return delays;
}
} // namespace

bool AnalyticsSettings::IsAllowedAddress(String* url, bool fromDocument)
{
    if (url == nullptr)
        return false;
    Address a = Parse(url->ToUtf8());
    if (a.host.empty())
        return false;
    // Plain http is settled here, before the document check, so a document may also name this
    // machine over http.
    if (a.scheme == "http")
        return IsLoopback(a.host);
    if (a.scheme != "https")
        return false;
    if (!fromDocument)
        return true;
    // Hosts are compared whole, so a subdomain of a service host does not match, while the port
    // and the path play no part. Both sides come from Parse, which makes the comparison
    // independent of case.
    return a.host == Parse(ServiceAddress(s_EventsUrl, kDefaultEventsUrl)).host ||
           a.host == Parse(ServiceAddress(s_ConfigUrl, kDefaultConfigUrl)).host;
}

bool AnalyticsSettings::SetServiceAddresses(String* eventsUrl, String* configUrl)
{
    if (!IsAllowedAddress(eventsUrl, false) || !IsAllowedAddress(configUrl, false))
    {
        AnalyticsLog::Error(
            AnalyticsSettingsText("Analytics: the service addresses must be https, or http to this machine; "
                                  "they are left as they were."));
        return false;
    }
    // Both addresses have passed by now, so they change together or not at all.
    s_EventsUrl = eventsUrl;
    s_ConfigUrl = configUrl;
    return true;
}

void AnalyticsSettings::Ctor(String* platformName, bool webPlatform, String* appId,
                             PersistentDictionary* state, AnalyticsDirectory* directory,
                             String* settingsFileName, AnalyticsRequestSender* sender, String* deviceId)
{
    EventsUrl = s_EventsUrl != nullptr ? s_EventsUrl : AnalyticsSettingsText(kDefaultEventsUrl);
    ConfigUrl = s_ConfigUrl != nullptr ? s_ConfigUrl : AnalyticsSettingsText(kDefaultConfigUrl);
    RetryDelaysSeconds = DefaultDelays();
    PlatformName = platformName;
    WebPlatform = webPlatform;
    AppId = appId;
    State = state;
    Directory = directory;
    SettingsFileName = settingsFileName;
    Sender = sender;
    DeviceId = deviceId;
    // Everything above must be set first: Apply skips what a document leaves out and compares the
    // platform list with PlatformName, and the request needs ConfigUrl, AppId, State, Sender and
    // DeviceId. The file is loaded before the request, so the stored values are in force while the
    // answer is on its way.
    LoadSettingsFile();
    RequestRemoteConfiguration();
}

void AnalyticsSettings::Apply(Table* d)
{
    if (pravik::Object* enabled = Member(d, "enabled"))
    {
        if (enabled->GetClass() != pravik::ClassOf<bool>())
            pravik::ThrowInvalidCast(enabled->GetClass(), pravik::ClassOf<bool>());
        Enabled = pravik::Unbox<bool>(enabled);
    }
    if (pravik::Object* events = Member(d, "events_url"))
    {
        auto* url = pravik::Cast<String>(events);
        if (IsAllowedAddress(url, true))
            EventsUrl = url;
        else
            AnalyticsLog::Error(String::Concat(
                AnalyticsSettingsText("Analytics: an events address that is not the service's is "
                                      "passed over: "),
                url));
    }
    Loose* platforms = nullptr;
    if (pravik::Object* list = Member(d, "platforms"))
        platforms = pravik::Cast<Loose>(list);
    // Runs after "enabled" has been read, because the list can only narrow it: with Enabled false
    // the list is ignored, and an absent or empty list allows every platform. With "A" and "B"
    // listed, a client on "C" ends up disabled.
    if (Enabled && platforms != nullptr && platforms->get_Count() > 0)
    {
        AllowedPlatforms = pravik::Array<String*>::New(static_cast<uint32_t>(platforms->get_Count()));
        bool listed = false;
        for (int32_t i = 0; i < platforms->get_Count(); ++i)
        {
            String* name = pravik::Cast<String>(platforms->get_Item(i));
            AllowedPlatforms->Data()[i] = name;
            listed = listed || String::Equals(name, PlatformName);
        }
        Enabled = listed;
        if (AnalyticsLog::Enabled)
            AnalyticsLog::Debug(String::Concat(
                AnalyticsSettingsText(listed ? "Analytics: allowed on " : "Analytics: not allowed on "),
                PlatformName));
    }
    if (Table* limits = Nested(d, "limits"))
    {
        Count(limits, "app_id", MaxAppIdLength);
        Count(limits, "user_id", MaxUserIdLength);
        Count(limits, "currency", MaxCurrencyLength);
        Count(limits, "product_id", MaxProductIdLength);
        Count(limits, "event_name", MaxEventNameLength);
    }
    if (Table* dispatch = Nested(d, "dispatch"))
    {
        // Starts at 0, which Count leaves alone for an absent or too small value, so the test
        // below tells whether seconds were given. 1800 seconds become 1800000 ms, the same as the
        // default.
        int64_t timeoutSeconds = 0;
        Count(dispatch, "session_timeout", timeoutSeconds);
        if (timeoutSeconds >= 1)
            SessionTimeoutMs = timeoutSeconds * 1000;
        if (pravik::Object* list = Member(dispatch, "retry_delays"))
        {
            Loose* delays = pravik::Cast<Loose>(list);
            if (delays->get_Count() > 0)
            {
                // The delays are read into an array of their own, so an entry of the wrong kind
                // raises before RetryDelaysSeconds is touched.
                auto* read = pravik::Array<int64_t>::New(static_cast<uint32_t>(delays->get_Count()));
                bool usable = true;
                for (int32_t i = 0; i < delays->get_Count(); ++i)
                {
                    pravik::Object* entry = pravik::NotNull(delays->get_Item(i));
                    if (entry->GetClass() != pravik::ClassOf<int64_t>())
                        pravik::ThrowInvalidCast(entry->GetClass(), pravik::ClassOf<int64_t>());
                    read->Data()[i] = pravik::Unbox<int64_t>(entry);
                    // Zero is a valid delay here, unlike in Count. One negative entry drops the
                    // whole list: 1, -1, 5 keeps the delays already set.
                    usable = usable && read->Data()[i] >= 0;
                }
                if (usable)
                    RetryDelaysSeconds = read;
            }
        }
        if (Table* batching = Nested(dispatch, "batching"))
        {
            Count(batching, "events_per_batch", MaxEventsPerBatch);
            Count(batching, "lines_per_post", MaxLinesPerPost);
            Count(batching, "lines_for_immediate_post", MinLinesForImmediatePost);
            Count(batching, "max_deferrals", MaxDeferrals);
        }
    }
    if (Table* custom = Nested(d, "custom_events"))
        if (Table* limits = Nested(custom, "limits"))
        {
            Count(limits, "per_hour", MaxCustomEventsPerHour);
            Count(limits, "parameters", MaxEventParameters);
            Count(limits, "parameters_size", MaxEventParametersSize);
        }
}

// Runs from the constructor and again after a new configuration has been written. The second pass
// works on the current values, so a setting the new document leaves out keeps what the earlier one
// gave it. Without a directory, a file or the root key nothing changes.
void AnalyticsSettings::LoadSettingsFile()
{
    try
    {
        if (Directory == nullptr || !Directory->FileExists(SettingsFileName))
            return;
        auto* file = pravik::New<PersistentDictionary>(Directory, SettingsFileName);
        PersistentDictionary* root = nullptr;
        if (!file->TryGetDictionary(AnalyticsSettingsText(kRootKey), &root))
            return;
        Apply(root->values);
    }
    catch (const pravik::ManagedException&)
    {
        // A damaged document stops where it went wrong; what came before stays.
    }
}

void AnalyticsSettings::RequestRemoteConfiguration()
{
    if (Sender == nullptr)
        return;
    auto* request = pravik::New<AnalyticsRequest>();
    request->Method = AnalyticsRequestMethod::Get;
    // The address is ConfigUrl, a slash, the application's id and "/settings": for the id "abc" it
    // ends in "/abc/settings".
    request->Url = String::Concat(ConfigUrl, AnalyticsSettingsText("/"),
                                  String::Concat(AppId, AnalyticsSettingsText("/settings")));
    request->Callback =
        pravik::NewDelegate<AnalyticsResponseCallback, &AnalyticsSettings::OnConfigurationResponse>(this);
    String* tag = nullptr;
    if (State != nullptr)
    {
        pravik::Object* stored = State->Get(AnalyticsSettingsText(kTagKey));
        tag = pravik::As<String>(stored);
    }
    if (WebPlatform)
    {
        // With no content type and no entries in Headers, the sender adds no header at all. The
        // tag is not sent either, so an unchanged document is recognised only by the comparison in
        // OnConfigurationResponse.
        request->ContentType = nullptr;
    }
    else
    {
        request->Headers->set_Item(AnalyticsSettingsText(kPlatformHeader), PlatformName);
        request->Headers->set_Item(AnalyticsSettingsText(kClientVersionHeader),
                                   AnalyticsSettingsText(BatchHeader::kClientVersion));
        request->Headers->set_Item(AnalyticsSettingsText(kDeviceIdHeader), DeviceId);
        if (tag != nullptr)
            request->Headers->set_Item(AnalyticsSettingsText(kIfTagHeader), tag);
        if (AnalyticsLog::Enabled)
            AnalyticsLog::Debug(
                String::Concat(AnalyticsSettingsText("Analytics: asking for the configuration at "),
                               request->Url, String::Concat(AnalyticsSettingsText(", tag "), tag)));
    }
    Sender->Send(request);
}

void AnalyticsSettings::OnConfigurationResponse(WebResponse* response)
{
    String* stored =
        State == nullptr ? nullptr : pravik::As<String>(State->Get(AnalyticsSettingsText(kTagKey)));
    String* tag = response->GetHeader(AnalyticsSettingsText(kTagHeader));
    // Equal tags mean the stored document is current, so it is neither written nor applied again.
    // When either tag is missing the body decides.
    if (!String::IsNullOrEmpty(stored) && !String::IsNullOrEmpty(tag) && String::Equals(stored, tag))
        return;
    // The callback also runs for failed requests; leaving here keeps the settings file and the
    // values as they are.
    if (response->get_Error() != nullptr)
        return;
    pravik::Array<uint8_t>* body = response->get_Bytes();
    if (body == nullptr || body->Length() == 0)
        return;
    // The file is written first because LoadSettingsFile reads the document from there, not from
    // the response.
    Directory->WriteAllBytes(SettingsFileName, body);
    LoadSettingsFile();
    // The tag is stored last: if writing the file raises, the old tag remains and the next start
    // can still fetch this document.
    if (tag != nullptr && State != nullptr)
        State->Set(AnalyticsSettingsText(kTagKey), tag, true);
}

} // namespace game
