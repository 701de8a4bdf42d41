/*
 * Gives the game static calls that all reach one lazily built AnalyticsSession. The reporting
 * calls go through Instance(), which assembles the client on first use and returns the stored
 * session from then on; SetLogging touches only the log's static settings.
 */
#include "game/plugins/analytics/AnalyticsEntry.h"

#include "game/plugins/analytics/AnalyticsHost.h"
#include "game/plugins/analytics/AnalyticsLog.h"
#include "game/plugins/analytics/IosAnalyticsPlatform.h"
#include "managed/engine/core/Application.h"

namespace game
{

using System::String;

PRAVIK_DEFINE_CLASS(AnalyticsEntry,
                    {.image = kGameImage,
                     .name = "AnalyticsEntry",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed});

namespace
{
AnalyticsPlatform* NewPlatform()
{
    // The iOS platform is chosen only in the phone player; anywhere else the base
    // AnalyticsPlatform serves.
    if (TavroEngine::Application::get_platform() == TavroEngine::RuntimePlatform::PhonePlayer)
        return pravik::New<IosAnalyticsPlatform>();
    return pravik::New<AnalyticsPlatform>();
}
} // namespace

AnalyticsSession* AnalyticsEntry::Instance()
{
    if (s_Session != nullptr)
        return s_Session;
    // The handler is installed first so that it is in place while the other parts are built.
    // s_Platform is read only during this assembly, so setting it once s_Session exists changes
    // nothing.
    AnalyticsLog::SetHandler(pravik::New<EngineLogHandler>());
    AnalyticsPlatform* platform = s_Platform != nullptr ? s_Platform : NewPlatform();
    auto* files = pravik::New<DiskFileSystem>();
    auto* runner = pravik::New<EngineCoroutineRunner>();
    s_Session = pravik::New<AnalyticsSession>(platform, runner, files);
    AnalyticsHost::Create(platform, s_Session);
    return s_Session;
}

AnalyticsResult AnalyticsEntry::StartSession(String* appId)
{
    return Instance()->StartSession(appId);
}

AnalyticsResult AnalyticsEntry::SetUserId(String* id)
{
    return Instance()->SetUserId(id);
}

AnalyticsResult AnalyticsEntry::SetUserGender(int32_t code)
{
    AnalyticsSession* session = Instance();
    // 0 picks "male" and 1 "female"; any other code, such as -1 or 7, picks index 2, "unknown", so
    // the index stays within the table.
    return session->SetUserGender(String::New(kGenders[code == 0 ? 0 : code == 1 ? 1 : 2]));
}

AnalyticsResult AnalyticsEntry::SetUserBirthYear(int32_t year)
{
    return Instance()->SetUserBirthYear(year);
}

AnalyticsResult AnalyticsEntry::Transaction(String* productId, System::Decimal amount, String* currency)
{
    return Transaction(productId, amount, currency, nullptr, nullptr);
}

AnalyticsResult AnalyticsEntry::Transaction(String* productId, System::Decimal amount, String* currency,
                                            String* receipt, String* signature)
{
    return Instance()->Transaction(productId, amount, currency, receipt, signature);
}

AnalyticsResult AnalyticsEntry::CustomEvent(String* name, Parameters* parameters)
{
    return Instance()->CustomEvent(name, parameters);
}

void AnalyticsEntry::SetLogging(int32_t level, bool enabled)
{
    // Works before the first Instance() call, so logging can already be on while the client is
    // assembled.
    AnalyticsLog::Enabled = enabled;
    AnalyticsLog::SetLevel(level);
}

} // namespace game
