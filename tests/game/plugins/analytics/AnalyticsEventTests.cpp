// The analytics events' lines and time stamps, and the client's log switch.
#include <gtest/gtest.h>

#include <string>

#include "game/plugins/analytics/AnalyticsEvent.h"
#include "game/plugins/analytics/AnalyticsJson.h"
#include "game/plugins/analytics/AnalyticsLog.h"
#include "platform/pravik/Boxing.h"
#include "tests/support/ReportCapture.h"

namespace AnalyticsEventTests
{
namespace
{
using namespace game;
using System::DateTime;
using System::String;
using System::TimeSpan;

// Builds analytics events under a frozen clock and compares the exact text line each one gives: an
// optional flag prefix closed by '|', then compact JSON. Such lines also go back through
// ParseLine, which splits the flags from the JSON. Time stamps, UTC offsets and the log's level
// gates are checked beside them. The clock and the log are static state, so TearDown resets them
// after each fixture test, while the time stamp test has no fixture and clears the switch it sets.
class AnalyticsEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnalyticsTimeStamp::s_FrozenNowSet = true;
        // Noon UTC on this day is 1462104000000 milliseconds after the Unix epoch, the "t" value
        // in the expected lines; another instant here would break them.
        AnalyticsTimeStamp::s_FrozenNow = DateTime::New(2016, 5, 1, 12, 0, 0);
    }
    void TearDown() override
    {
        AnalyticsTimeStamp::s_FrozenNowSet = false;
        AnalyticsLog::Enabled = false;
        AnalyticsLog::SetLevel(0);
        AnalyticsLog::SetHandler(nullptr);
    }
    static std::string Line(AnalyticsEvent* e) { return String::ToUtf8(e->ToLine()); }
};

TEST_F(AnalyticsEvents, EachKindWritesItsLineWithItsFlagPrefix)
{
    EXPECT_EQ(Line(pravik::New<SessionStartEvent>()), R"(@1|{"type":"session_start","t":1462104000000})");
    auto* device = pravik::New<DeviceInfoEvent>();
    device->SetPlatform(String::New("IPhonePlayer"));
    // A null value leaves its key out of the line altogether, and the memory size is written as
    // the text "2048", not as a number.
    device->SetBundleIdentifier(nullptr);
    device->SetSystemMemorySize(2048);
    device->SetAppVersion(String::New("1.2"));
    EXPECT_EQ(
        Line(device),
        R"(@2|{"type":"device_info","t":1462104000000,"platform":"IPhonePlayer","memory_mb":"2048","app_version":"1.2"})");
    // With both trailing arguments zero, "inputs" and "seconds" are left out; the next call passes
    // 2 and 5 and gets both fields.
    EXPECT_EQ(Line(pravik::New<AppRunningEvent>(600, 0, 0)),
              R"({"type":"app_running","t":1462104000000,"duration":600})");
    EXPECT_EQ(Line(pravik::New<AppRunningEvent>(600, 2, 5)),
              R"({"type":"app_running","t":1462104000000,"inputs":5,"seconds":2,"duration":600})");

    auto* custom = pravik::New<CustomEvent>(String::New("level"));
    // Null parameters must leave no "custom_params" key. The same event is then given a table, so
    // the second line differs by that key alone.
    custom->SetParameters(nullptr);
    EXPECT_EQ(Line(custom), R"({"type":"custom","t":1462104000000,"name":"level"})");
    auto* parameters = pravik::New<AnalyticsEvent::Table>();
    parameters->set_Item(String::New("gold"), pravik::Box(int64_t{30}));
    custom->SetParameters(parameters);
    EXPECT_EQ(Line(custom),
              R"({"type":"custom","t":1462104000000,"name":"level","custom_params":{"gold":30}})");
}

TEST_F(AnalyticsEvents, ParseLineGivesBackTheFlagsAndTheJson)
{
    struct Case
    {
        const char* line; // null: none
        int32_t flags;
        const char* json; // null: none
    };
    // The prefix is read as hexadecimal: 1F gives 16 + 15 = 31. Without a delimiter the line comes
    // back whole with flags 0, and with nothing after the delimiter it comes back whole but keeps
    // its flags.
    const Case cases[] = {
        {"@1|{\"a\":1}", 1, "{\"a\":1}"},
        {"@1F|{}", 31, "{}"},
        {"{\"a\":1}", 0, "{\"a\":1}"},
        {"@1{}", 0, "@1{}"},    // no delimiter
        {"@3|", 3, "@3|"},      // the delimiter last
        {"@zz|{}", 0, nullptr}, // a damaged prefix is dropped
        {"@|{}", 0, nullptr},
        {nullptr, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        // Starts at -1 so that an expected 0 proves ParseLine wrote the output, even where it
        // returns null.
        int32_t flags = -1;
        String* json = AnalyticsEvent::ParseLine(c.line ? String::New(c.line) : nullptr, &flags);
        EXPECT_EQ(flags, c.flags) << (c.line ? c.line : "none");
        if (c.json == nullptr)
            EXPECT_EQ(json, nullptr) << (c.line ? c.line : "none");
        else
            EXPECT_EQ(String::ToUtf8(json), c.json);
    }
    // Round trip: the JSON behind the prefix must equal the event's own parameters serialized
    // directly.
    auto* start = pravik::New<SessionStartEvent>();
    int32_t flags = 0;
    EXPECT_EQ(String::ToUtf8(AnalyticsEvent::ParseLine(start->ToLine(), &flags)),
              String::ToUtf8(AnalyticsJson::Serialize(start->Parameters)));
    EXPECT_EQ(flags, AnalyticsEvent::SessionStartFlag);
    EXPECT_TRUE(start->IsSessionStart());
    EXPECT_FALSE(start->IsDeviceInfo());
}

TEST(AnalyticsTimeStamp, MillisecondsTruncateAndOffsetsKeepTheirSignWithTheirMinutes)
{
    EXPECT_EQ(AnalyticsTimeStamp::ToMilliseconds(DateTime::New(2016, 5, 1, 12, 0, 0)), 1462104000000);
    // A millisecond holds 10,000 ticks, so 19,999 ticks past the epoch are 1.9999 ms and give 1.
    // The same distance before it gives -1, as the cut goes toward zero; rounding down would give
    // -2.
    EXPECT_EQ(AnalyticsTimeStamp::ToMilliseconds(DateTime::FromTicks(621355968000000000 + 19999)), 1);
    EXPECT_EQ(AnalyticsTimeStamp::ToMilliseconds(DateTime::FromTicks(621355968000000000 - 19999)), -1);
    struct Case
    {
        int minutes;
        const char* text;
    };
    // Minutes are dropped when zero, so 120 gives "+2". The case of -30 matters most: its hour
    // part is 0 and carries no sign, so the sign has to come from the whole offset.
    for (Case c : {Case{330, "+5:30"}, Case{120, "+2"}, Case{0, "+0"}, Case{-210, "-3:30"},
                   Case{-30, "-0:30"}, Case{-300, "-5"}})
        EXPECT_EQ(String::ToUtf8(AnalyticsTimeStamp::OffsetText(TimeSpan::FromMinutes(c.minutes))), c.text);

    // The override is static and no fixture clears it, so the test switches it off again at the
    // end.
    AnalyticsTimeStamp::s_FixedUtcOffsetTextSet = true;
    AnalyticsTimeStamp::s_FixedUtcOffsetText = String::New("+9");
    EXPECT_EQ(String::ToUtf8(AnalyticsTimeStamp::UtcOffsetText()), "+9");
    AnalyticsTimeStamp::s_FixedUtcOffsetTextSet = false;
}

TEST_F(AnalyticsEvents, TheLogWritesDebugOnlyWhenEnabledAtLevelThreeAndErrorsFromLevelTwoOrWhenEnabled)
{
    AnalyticsLog::SetHandler(pravik::New<EngineLogHandler>());
    struct Case
    {
        bool enabled;
        int32_t level;
        bool debug;
        bool error;
    };
    // Debug needs both the switch and level 3. Errors pass from level 2 even when disabled, and at
    // level 1 only when enabled; level 0 silences both.
    const Case cases[] = {{true, 3, true, true},    {false, 3, false, true}, {true, 1, false, true},
                          {false, 1, false, false}, {true, 0, false, false}, {false, 2, false, true}};
    for (const Case& c : cases)
    {
        AnalyticsLog::Enabled = c.enabled;
        AnalyticsLog::SetLevel(c.level);
        // Constructed inside the loop so that each case sees only its own lines.
        ReportCapture log;
        AnalyticsLog::Debug(String::New("debug line"));
        AnalyticsLog::Error(String::New("error line"));
        EXPECT_EQ(log.Contains("debug line"), c.debug) << c.enabled << " " << c.level;
        EXPECT_EQ(log.Contains("error line"), c.error) << c.enabled << " " << c.level;
    }
    ReportCapture log;
    auto* handler = pravik::New<EngineLogHandler>();
    // Calls the handler directly, past the log's own gates, to show that it drops levels 0 and 4
    // by itself and reports level 2.
    handler->Log(0, String::New("level 0"));
    handler->Log(4, String::New("level 4"));
    handler->Log(2, String::New("level 2"));
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.Contains("level 2"));
}

} // namespace
} // namespace AnalyticsEventTests
