// The bridge's game pause (held once however often it is asked, its time
// scale given back) and its dates: the native text with its colon-less
// offset in both directions, and epoch milliseconds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "game/plugins/platform/BridgePause.h"
#include "game/plugins/platform_formats/BridgeDateText.h"
#include "managed/engine/core/Time.h"
#include "platform/pravik/Exception.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/settings/TimeManager.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace BridgePauseAndDatesTests
{
namespace
{
using game::BridgeDateText;
using game::BridgePause;
using System::DateTime;
using System::DateTimeKind;
using System::String;
using TavroEngine::Time;

// The engine's time manager holds the time scale the pause sets.
class BridgePauseScene : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        m_Clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
        SetManagerPtrInTable(kManagerTimeManager, m_Clock);
        m_Clock->ResetTime(true);
    }
    void TearDown() override
    {
        BridgePause::IsPaused = false;
        BridgePause::SavedTimeScale = 1.0f;
        SetManagerPtrInTable(kManagerTimeManager, nullptr);
        DestroyObjectUnchecked(m_Clock);
        GameSceneTest::TearDown();
    }
    TimeManager* m_Clock = nullptr;
};

TEST_F(BridgePauseScene, APauseIsHeldOnceAndGivesItsTimeScaleBack)
{
    ReportCapture reports;
    Time::set_timeScale(0.5f);
    BridgePause::Resume(); // nothing to end
    EXPECT_EQ(reports.CountContaining("BridgePause"), 0);
    EXPECT_EQ(Time::get_timeScale(), 0.5f);

    BridgePause::Pause();
    EXPECT_EQ(Time::get_timeScale(), 0.0f);
    BridgePause::Pause();
    EXPECT_EQ(BridgePause::SavedTimeScale, 0.5f) << "a second pause keeps what the first saved";
    Time::set_timeScale(2.0f); // something else changed it meanwhile
    BridgePause::Resume();
    EXPECT_FALSE(BridgePause::IsPaused);
    EXPECT_EQ(Time::get_timeScale(), 0.5f);
    EXPECT_EQ(reports.CountContaining("BridgePause"), 2);
}

// The process's time zone for one test: POSIX zone texts need no zone files.
class LocalZone
{
public:
    explicit LocalZone(const char* zone)
    {
        const char* was = std::getenv("TZ");
        m_Had = was != nullptr;
        if (m_Had)
            m_Was = was;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~LocalZone()
    {
        if (m_Had)
            setenv("TZ", m_Was.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_Had = false;
    std::string m_Was;
};

TEST(BridgeDateText, NativeTextsCarryTheirOffsetWithoutAColon)
{
    LocalZone zone("TST-2"); // two hours east of UTC
    DateTime local = DateTime::New(2016, 5, 1, 13, 45, 0, 0, DateTimeKind::Local);
    EXPECT_EQ(BridgeDateText::ToNativeText(local)->ToUtf8(), "2016-05-01 13:45:00 +0200");
    DateTime utc = DateTime::New(2016, 5, 1, 11, 45, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(BridgeDateText::ToNativeText(utc)->ToUtf8(), "2016-05-01 11:45:00 +0000");

    // What the bridge writes reads back as the same moment, either way.
    DateTime read = BridgeDateText::NativeTextToUtcDate(String::New("2016-05-01 13:45:00 +0200"));
    EXPECT_EQ(read.get_Kind(), DateTimeKind::Utc);
    EXPECT_EQ(read.get_Ticks(), utc.get_Ticks());
    DateTime readLocal = BridgeDateText::NativeTextToLocalDate(String::New("2016-05-01 11:45:00 +0000"));
    EXPECT_EQ(readLocal.get_Kind(), DateTimeKind::Local);
    EXPECT_EQ(readLocal.get_Ticks(), local.get_Ticks());
    EXPECT_EQ(BridgeDateText::ToUtcDate(String::New("01.05.2016 -03:30"), String::New("dd.MM.yyyy zzz"))
                  .get_Ticks(),
              DateTime::New(2016, 5, 1, 3, 30, 0).get_Ticks());

    EXPECT_EQ(BridgeDateText::NativeTextToUtcDate(nullptr).get_Ticks(), 0);
    EXPECT_EQ(BridgeDateText::NativeTextToUtcDate(nullptr).get_Kind(), DateTimeKind::Unspecified);
    for (const char* bad : {"2016-05-01 13:45:00", "2016-05-01 13:45 +0200", "2016-13-01 13:45:00 +0200",
                            "2016-05-01 13:45:00 0200", "2016-05-01 13:45:00 +0200x", ""})
        EXPECT_THROW(BridgeDateText::NativeTextToUtcDate(String::New(bad)), pravik::ManagedException) << bad;
}

// Answers' dates are read straight from their digits; the general pattern
// reader must come to the same moment, or refuse the same texts.
TEST(BridgeDateText, TheNativeReadAgreesWithThePatternReader)
{
    LocalZone zone("TST-2");
    String* format = String::New(BridgeDateText::kNativeFormat);
    for (const char* text :
         {"2016-05-01 13:45:00 +0200", "2016-02-29 23:59:59 -1130", "0001-01-01 00:00:00 +0000",
          "0001-01-01 01:00:00 +0100", "9999-12-31 23:59:59 +0000", "2000-01-01 00:00:00 +1400",
          "2015-02-29 12:00:00 +0000", "2016-04-31 12:00:00 +0000", "2016-05-01 24:00:00 +0000",
          "2016-05-01 13:60:00 +0000", "2016-05-01 13:45:60 +0000", "2016-05-01 13:45:00 +0260",
          "0000-05-01 13:45:00 +0000", "2016-05-01T13:45:00 +0200", "2016/05/01 13:45:00 +0200",
          "2016-05-01 13:45:00 *0200", "0001-01-01 00:00:00 +0100", "9999-12-31 23:59:59 -0100"})
    {
        String* native = String::New(text);
        bool patternThrew = false, nativeThrew = false;
        int64_t patternUtc = 0, nativeUtc = 0, patternLocal = 0, nativeLocal = 0;
        try
        {
            patternUtc = BridgeDateText::ToUtcDate(native, format).get_Ticks();
            patternLocal = BridgeDateText::ToLocalDate(native, format).get_Ticks();
        }
        catch (const pravik::ManagedException&)
        {
            patternThrew = true;
        }
        try
        {
            nativeUtc = BridgeDateText::NativeTextToUtcDate(native).get_Ticks();
            nativeLocal = BridgeDateText::NativeTextToLocalDate(native).get_Ticks();
        }
        catch (const pravik::ManagedException&)
        {
            nativeThrew = true;
        }
        EXPECT_EQ(nativeThrew, patternThrew) << text;
        EXPECT_EQ(nativeUtc, patternUtc) << text;
        EXPECT_EQ(nativeLocal, patternLocal) << text;
    }
}

// In zones with daylight saving, at moments either side of their changes,
// and over texts that differ from a good one in a single place (a letter or
// a sign where a digit goes, a day past its month's end, a century's missing
// leap day, an offset past fourteen hours): the native read takes the moment
// the text names, the pattern reader's moment in a zone without changes
// (where no local hour comes twice to lose its offset on the way back), and
// refuses the same texts.
TEST(BridgeDateText, TheNativeReadAgreesAcrossDaylightSavingAndDamage)
{
    String* format = String::New(BridgeDateText::kNativeFormat);
    const char* const texts[] = {
        "2026-03-08 06:59:59 +0000", "2026-03-08 07:00:00 +0000", "2026-11-01 05:59:59 +0000",
        "2026-11-01 06:00:00 +0000", "2026-03-29 01:00:00 +0000", "2026-10-25 00:59:59 +0000",
        "2026-04-05 02:30:00 +1100", "2026-10-04 02:30:00 +1000", "1969-12-31 23:59:59 -0500",
        "2100-07-01 12:00:00 +0000", "2000-02-29 12:00:00 +0000", "1900-02-29 12:00:00 +0000",
        "2016-05-0a 13:45:00 +0200", "2O16-05-01 13:45:00 +0200", "2016-05-01 13:45:00 +02/0",
        "2016-05-01 1 :45:00 +0200", "2016-05-01 13:45:00 +1500", "2016-06-31 12:00:00 +0000",
        "2016-00-10 12:00:00 +0000", "2016-05-00 12:00:00 +0000", "2016-05-01 13:45:00 -1459",
    };
    struct Read
    {
        bool threw = false;
        int64_t utc = 0;
    };
    std::vector<Read> exact;
    {
        LocalZone fixed("TST0");
        for (const char* text : texts)
        {
            Read read;
            try
            {
                read.utc = BridgeDateText::ToUtcDate(String::New(text), format).get_Ticks();
            }
            catch (const pravik::ManagedException&)
            {
                read.threw = true;
            }
            exact.push_back(read);
        }
    }
    for (const char* zoneName : {"EST5EDT,M3.2.0,M11.1.0", "Europe/Berlin", "AEST-10AEDT,M10.1.0,M4.1.0/3"})
    {
        LocalZone zone(zoneName);
        for (size_t i = 0; i < std::size(texts); ++i)
        {
            SCOPED_TRACE(std::string(zoneName) + ": " + texts[i]);
            String* native = String::New(texts[i]);
            bool threw = false;
            int64_t utc = 0, local = 0;
            try
            {
                utc = BridgeDateText::NativeTextToUtcDate(native).get_Ticks();
                local = BridgeDateText::NativeTextToLocalDate(native).get_Ticks();
            }
            catch (const pravik::ManagedException&)
            {
                threw = true;
            }
            EXPECT_EQ(threw, exact[i].threw);
            if (threw || exact[i].threw)
                continue;
            EXPECT_EQ(utc, exact[i].utc);
            EXPECT_EQ(local, DateTime::FromTicks(exact[i].utc, DateTimeKind::Utc).ToLocalTime().get_Ticks());
        }
    }
}

TEST(BridgeDateText, EpochMillisecondsRoundTrip)
{
    LocalZone zone("TST-2");
    DateTime epoch = BridgeDateText::FromEpochMilliseconds(0);
    EXPECT_EQ(epoch.get_Ticks(), DateTime::kUnixEpochTicks);
    EXPECT_EQ(epoch.get_Kind(), DateTimeKind::Utc);
    EXPECT_EQ(BridgeDateText::FromEpochMilliseconds(1462104000000).get_Ticks(),
              DateTime::New(2016, 5, 1, 12, 0, 0).get_Ticks());
    EXPECT_EQ(BridgeDateText::ToEpochMilliseconds(
                  DateTime::FromTicks(DateTime::kUnixEpochTicks + 19000, DateTimeKind::Utc)),
              1)
        << "1.9 ms truncates to 1";
    EXPECT_EQ(BridgeDateText::ToEpochMilliseconds(DateTime::New(1970, 1, 1, 2, 0, 0, 0, DateTimeKind::Local)),
              0)
        << "a local date is taken to universal time first";
    EXPECT_EQ(BridgeDateText::ToEpochMilliseconds(BridgeDateText::FromEpochMilliseconds(-86400000)),
              -86400000);
}

} // namespace
} // namespace BridgePauseAndDatesTests
