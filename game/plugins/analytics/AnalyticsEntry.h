#pragma once
// AnalyticsEntry: the game's way into the analytics client. The first call
// assembles the client (log handler, platform, files, routines, session,
// host); every call after hands its arguments to the one session and
// answers with the session's result.
#include <cstdint>

#include "game/plugins/analytics/AnalyticsSession.h"

namespace game
{

class AnalyticsEntry final : public pravik::Object
{
    PRAVIK_OBJECT(AnalyticsEntry, pravik::Object)
public:
    using Parameters = AnalyticsSession::Parameters;

    static constexpr const char* kGenders[] = {"male", "female", "unknown"};

    static AnalyticsResult StartSession(System::String* appId);
    static AnalyticsResult SetUserId(System::String* id);
    static AnalyticsResult SetUserGender(int32_t code);
    static AnalyticsResult SetUserBirthYear(int32_t year);
    static AnalyticsResult Transaction(System::String* productId, System::Decimal amount,
                                       System::String* currency);
    static AnalyticsResult Transaction(System::String* productId, System::Decimal amount,
                                       System::String* currency, System::String* receipt,
                                       System::String* signature);
    static AnalyticsResult CustomEvent(System::String* name, Parameters* parameters);
    // Leaves the client unmade.
    static void SetLogging(int32_t level, bool enabled);

    static AnalyticsSession* Instance();

    // The client once made; the test suite replaces the platform before it is.
    static inline AnalyticsSession* s_Session = nullptr; // static data the collector scans
    static inline AnalyticsPlatform* s_Platform = nullptr;
};

} // namespace game
