// The local zone's offsets, held a stretch at a time, against the C
// library's own conversion of the same moments: zone files, POSIX texts of
// both hemispheres, odd rule forms, and the moments either side of every
// change the library reports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/pravik/DateTime.h"
#include "platform/pravik/LocalZone.h"

namespace
{

using System::DateTime;
using System::DateTimeKind;
using System::TimeSpan;

int64_t LibraryOffset(int64_t unixSeconds)
{
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

int64_t UnixAt(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return (DateTime::New(year, month, day, hour, minute, second).get_Ticks() - DateTime::kUnixEpochTicks) /
           TimeSpan::kTicksPerSecond;
}

// The process's zone for one test; the variable and the library's reading
// of it come back as they were.
class ZoneSetting
{
public:
    explicit ZoneSetting(const char* zone)
    {
        const char* was = std::getenv("TZ");
        m_Had = was != nullptr;
        if (m_Had)
            m_Was = was;
        Set(zone);
    }
    ~ZoneSetting()
    {
        if (m_Had)
            setenv("TZ", m_Was.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static void Set(const char* zone)
    {
        if (zone == nullptr)
            unsetenv("TZ");
        else
            setenv("TZ", zone, 1);
        tzset();
    }

private:
    bool m_Had = false;
    std::string m_Was;
};

// The moments the library changes offset at within [from, to), found six
// hours a step and then to the second.
std::vector<int64_t> LibraryChanges(int64_t from, int64_t to)
{
    std::vector<int64_t> changes;
    constexpr int64_t kStep = 6 * 3600;
    int64_t before = LibraryOffset(from);
    for (int64_t t = from; t < to; t += kStep)
    {
        const int64_t after = LibraryOffset(t + kStep);
        if (after != before)
        {
            int64_t low = t, high = t + kStep; // offset(low) != offset(high)
            while (high - low > 1)
            {
                const int64_t middle = low + (high - low) / 2;
                (LibraryOffset(middle) == LibraryOffset(low) ? low : high) = middle;
            }
            changes.push_back(high);
        }
        before = after;
    }
    return changes;
}

const char* const kZones[] = {
    nullptr, // TZ unset: the system's zone file
    "",      // TZ empty: UTC
    "UTC",
    "America/New_York",
    ":Europe/London",
    "Europe/Berlin",
    "Australia/Sydney",    // daylight saving across the turn of the year
    "Australia/Lord_Howe", // half-hour daylight saving
    "Asia/Kolkata",        // no daylight saving now, changes long ago
    "Pacific/Apia",        // skipped a whole day in 2011
    "America/Sao_Paulo",   // daylight saving ended in 2019
    "Pacific/Kiritimati",  // fourteen hours east
    "TST-2",
    "EST5EDT,M3.2.0,M11.1.0",
    "AEST-10AEDT,M10.1.0,M4.1.0/3",
    "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
    "XXX3YYY,J60/25,300/-1:30", // day numbers, a time past midnight, one before it
    "ABC-5:30DEF-6:45:15,J1/0,J365/23:59:59",
    "Nowhere/Zone", // neither a file nor a POSIX text
    "EST5EDT",      // a file of that name, not the POSIX reading
    "CET-1CEST",    // daylight without rules: the library's default
};

// Years around the library's and the zones' own edges: the first and last
// years a date can have, 1970 (below which the library counts POSIX rules
// from 1970), the files' last listed change (2037), leap days in 2000 and
// 2024 and none in 2100.
const int kYears[] = {1,    1600, 1883, 1900, 1918, 1945, 1968, 1969, 1970, 1971, 1999, 2000, 2007,
                      2011, 2019, 2024, 2026, 2037, 2038, 2039, 2100, 2400, 5000, 9998, 9999};

// The moments checked in one zone, in time order (each stretch met from its
// start) and then scattered (each moment a jump from the last), with the
// library's offset at each once the first run has asked it. The library's
// side is the scan of every year at six-hour steps, far dearer than the
// reader's answers it checks, and the same in every run of one process: the
// stress runs repeat the suite hundreds of times over in one process, and
// each repeat checks the reader afresh against answers found once.
struct LibraryAnswers
{
    std::vector<int64_t> moments[2];
    std::vector<int64_t> offsets[2];
    bool complete = false;
};

void FindMoments(LibraryAnswers& answers)
{
    std::vector<int64_t> moments;
    for (int year : kYears)
    {
        const int64_t start = UnixAt(year, 1, 1);
        const int64_t end = year == 9999 ? UnixAt(9999, 12, 31, 23, 59, 59) : UnixAt(year + 1, 1, 1);
        for (int64_t change : LibraryChanges(start - 86400, end))
            for (int64_t around : {change - 3601, change - 1, change, change + 1, change + 3600})
                moments.push_back(around);
        for (int64_t t = start; t < end; t += 86400 * 7 + 3607)
            moments.push_back(t);
        moments.push_back(start);
        moments.push_back(end - 1);
    }
    moments.push_back(UnixAt(2024, 2, 29));
    moments.push_back(UnixAt(2024, 2, 29, 23, 59, 59));
    answers.moments[0] = moments;
    for (size_t i = 0; i < moments.size(); ++i)
        std::swap(moments[i], moments[(i * 7919 + 13) % moments.size()]);
    answers.moments[1] = std::move(moments);
}

TEST(LocalZone, OffsetsAgreeWithTheLibraryAtEveryChangeAndAroundIt)
{
    static LibraryAnswers found[std::size(kZones)];
    for (size_t z = 0; z < std::size(kZones); ++z)
    {
        const char* zone = kZones[z];
        SCOPED_TRACE(zone == nullptr ? "(unset)" : zone);
        ZoneSetting setting(zone);
        LibraryAnswers& answers = found[z];
        if (!answers.complete)
        {
            answers = LibraryAnswers();
            FindMoments(answers);
        }
        // The library is asked beside the reader, moment by moment: its
        // answers for a zone without rules hang on what it was asked before.
        for (int pass = 0; pass < 2; ++pass)
        {
            const std::vector<int64_t>& moments = answers.moments[pass];
            std::vector<int64_t>& offsets = answers.offsets[pass];
            for (size_t i = 0; i < moments.size(); ++i)
            {
                const int64_t t = moments[i];
                if (answers.complete)
                    ASSERT_EQ(pravik::LocalZoneOffsetSeconds(t), offsets[i]) << "at " << t;
                else
                    ASSERT_EQ(pravik::LocalZoneOffsetSeconds(t), offsets.emplace_back(LibraryOffset(t)))
                        << "at " << t;
            }
        }
        answers.complete = true;
        // Had the rules read for a zone disagreed with the library anywhere,
        // its stretches would no longer be held: every zone the reader takes
        // apart is still held after all of the above.
        const bool understood =
            zone == nullptr || (std::string(zone) != "Nowhere/Zone" && std::string(zone) != "CET-1CEST");
        int64_t from = 0, to = 0;
        EXPECT_EQ(pravik::LocalZoneHeldStretch(UnixAt(2026, 7, 1), &from, &to), understood);
    }
}

// The conversions built on the offsets: to local time, and back to UTC
// through the offset of the moment one offset earlier.
TEST(LocalZone, DatesConvertAsTheLibraryConvertsThem)
{
    struct Row
    {
        const char* zone;
        int year, month, day, hour, minute;
    };
    const Row rows[] = {
        {"America/New_York", 2026, 3, 8, 6, 59},
        {"America/New_York", 2026, 3, 8, 7, 0},
        {"America/New_York", 2026, 11, 1, 5, 59},
        {"America/New_York", 2026, 11, 1, 6, 0},
        {"Europe/London", 2024, 2, 29, 12, 0},
        {"Europe/London", 1971, 10, 31, 2, 0},
        {"Australia/Sydney", 2026, 4, 4, 15, 59},
        {"Australia/Sydney", 2026, 4, 4, 16, 0},
        {"Australia/Lord_Howe", 2026, 10, 3, 15, 30},
        {"Pacific/Apia", 2011, 12, 30, 9, 59},
        {"Pacific/Apia", 2011, 12, 30, 10, 0},
        {"TST-2", 1, 1, 1, 0, 0},
        {"TST-2", 9999, 12, 31, 23, 59},
        {"EST5EDT,M3.2.0,M11.1.0", 2100, 3, 14, 7, 0},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", 2000, 1, 1, 0, 0},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(std::string(r.zone) + " " + std::to_string(r.year) + "-" + std::to_string(r.month) +
                     "-" + std::to_string(r.day) + " " + std::to_string(r.hour) + ":" +
                     std::to_string(r.minute));
        ZoneSetting setting(r.zone);
        const DateTime utc = DateTime::New(r.year, r.month, r.day, r.hour, r.minute, 0, 0, DateTimeKind::Utc);
        const int64_t unix = (utc.get_Ticks() - DateTime::kUnixEpochTicks) / TimeSpan::kTicksPerSecond;
        const DateTime local = utc.ToLocalTime();
        EXPECT_EQ(local.get_Kind(), DateTimeKind::Local);
        const int64_t localTicks = utc.get_Ticks() + LibraryOffset(unix) * TimeSpan::kTicksPerSecond;
        EXPECT_EQ(local.get_Ticks(), std::clamp<int64_t>(localTicks, 0, DateTime::kMaxTicks));

        const DateTime wall =
            DateTime::New(r.year, r.month, r.day, r.hour, r.minute, 0, 0, DateTimeKind::Local);
        const int64_t offset = LibraryOffset(unix - LibraryOffset(unix));
        const int64_t utcTicks = wall.get_Ticks() - offset * TimeSpan::kTicksPerSecond;
        EXPECT_EQ(wall.ToUniversalTime().get_Ticks(), std::clamp<int64_t>(utcTicks, 0, DateTime::kMaxTicks));
    }
}

// The stretch a moment's offset is held for runs from one change to the
// next, so a thousand dates between two changes ask the library once.
TEST(LocalZone, AStretchRunsBetweenTwoChanges)
{
    struct Row
    {
        const char* zone;
        int64_t moment, from, to;
    };
    const int64_t kWholeFrom = UnixAt(1, 1, 1) - 2 * 86400;
    const int64_t kWholeTo = UnixAt(9999, 12, 31, 23, 59, 59) + 2 * 86400 + 1;
    const Row rows[] = {
        // Summer of 2026 in the eastern United States, by rule alone.
        {"EST5EDT,M3.2.0,M11.1.0", UnixAt(2026, 7, 1), UnixAt(2026, 3, 8, 7), UnixAt(2026, 11, 1, 6)},
        // Winter runs to the end of the UTC year, whose rules the library
        // takes up next.
        {"EST5EDT,M3.2.0,M11.1.0", UnixAt(2026, 12, 18, 6), UnixAt(2026, 11, 1, 6), UnixAt(2027, 1, 1)},
        // The southern summer: from October's change to the year's end.
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", UnixAt(2026, 12, 1), UnixAt(2026, 10, 3, 16), UnixAt(2027, 1, 1)},
        {"TST-2", UnixAt(2026, 12, 18, 6), kWholeFrom, kWholeTo},
        {"", UnixAt(2026, 12, 18, 6), kWholeFrom, kWholeTo},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.zone);
        ZoneSetting setting(r.zone);
        int64_t from = 0, to = 0;
        ASSERT_TRUE(pravik::LocalZoneHeldStretch(r.moment, &from, &to));
        EXPECT_EQ(from, r.from);
        EXPECT_EQ(to, r.to);
    }
    // A zone file's own listed changes bound its stretches.
    if (access("/usr/share/zoneinfo/America/New_York", R_OK) == 0)
    {
        ZoneSetting setting("America/New_York");
        int64_t from = 0, to = 0;
        ASSERT_TRUE(pravik::LocalZoneHeldStretch(UnixAt(2026, 7, 1), &from, &to));
        EXPECT_EQ(from, UnixAt(2026, 3, 8, 7));
        EXPECT_EQ(to, UnixAt(2026, 11, 1, 6));
    }
    // Daylight saving without its rules is the library's to work out.
    ZoneSetting setting("CET-1CEST");
    int64_t from = 0, to = 0;
    EXPECT_FALSE(pravik::LocalZoneHeldStretch(UnixAt(2026, 7, 1), &from, &to));
}

// A new TZ is seen at the next conversion, with no tzset of the caller's.
TEST(LocalZone, AChangedVariableIsReadAgain)
{
    ZoneSetting setting("TST-2");
    const int64_t moment = UnixAt(2026, 7, 1);
    EXPECT_EQ(pravik::LocalZoneOffsetSeconds(moment), 2 * 3600);
    setenv("TZ", "TST+3", 1);
    EXPECT_EQ(pravik::LocalZoneOffsetSeconds(moment), -3 * 3600);
    setenv("OTHER_SETTING_FOR_THE_ZONE_TEST", "1", 1); // the table grows; TZ is where it was
    EXPECT_EQ(pravik::LocalZoneOffsetSeconds(moment), -3 * 3600);
    unsetenv("TZ");
    unsetenv("OTHER_SETTING_FOR_THE_ZONE_TEST");
    // The system's zone, which the library also reads once told to.
    const int64_t system = pravik::LocalZoneOffsetSeconds(moment);
    tzset();
    EXPECT_EQ(system, LibraryOffset(moment));
    setenv("TZ", "TST-4", 1);
    EXPECT_EQ(pravik::LocalZoneOffsetSeconds(moment), 4 * 3600);
}

} // namespace

namespace
{

// Each thread holds its own stretch: threads converting at once (a job's
// dates beside the main thread's) agree with the library and race on
// nothing.
TEST(LocalZoneThreads, ThreadsConvertAtOnce)
{
    ZoneSetting setting("Europe/Berlin");
    std::vector<int64_t> moments;
    for (int year : {1900, 1945, 1980, 2026, 2040})
        for (int64_t t = UnixAt(year, 1, 1); t < UnixAt(year + 1, 1, 1); t += 86400 + 3599)
            moments.push_back(t);
    std::vector<int64_t> expected;
    for (int64_t t : moments)
        expected.push_back(LibraryOffset(t));
    constexpr int kThreads = 4;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                for (size_t k = 0; k < moments.size(); ++k)
                {
                    const size_t at = (k * (2 * size_t(i) + 1)) % moments.size();
                    mismatches[size_t(i)] +=
                        pravik::LocalZoneOffsetSeconds(moments[at]) != expected[at] ? 1 : 0;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(mismatches[size_t(i)], 0) << "thread " << i;
}

} // namespace

namespace
{

void PutBigEndian(std::string& out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A zone file of our own making: 2026's two changes of the eastern United
// States, then its rule.
std::string EasternZoneFile()
{
    auto header = [](std::string& out, uint32_t times, uint32_t types, uint32_t chars)
    {
        out += "TZif2";
        out.append(15, '\0');
        for (uint32_t count : {0u, 0u, 0u, times, types, chars})
            PutBigEndian(out, count, 4);
    };
    std::string file;
    header(file, 0, 1, 4); // an empty first block, as slim files have
    PutBigEndian(file, 0, 4);
    file += '\0';
    file += '\0';
    file.append("UTC", 4);
    header(file, 2, 2, 8);
    PutBigEndian(file, uint64_t(UnixAt(2026, 3, 8, 7)), 8);
    PutBigEndian(file, uint64_t(UnixAt(2026, 11, 1, 6)), 8);
    file += '\1';
    file += '\0';
    PutBigEndian(file, uint32_t(-18000), 4);
    file += '\0';
    file += '\0';
    PutBigEndian(file, uint32_t(-14400), 4);
    file += '\1';
    file += '\4';
    file.append("EST\0EDT", 8);
    file += "\nEST5EDT,M3.2.0,M11.1.0\n";
    return file;
}

// Damaged zone files, truncated, unsorted or with a closing line that is
// not a rule.
std::vector<std::string> DamagedZoneFiles(const std::string& good)
{
    std::vector<std::string> files;
    for (size_t length : {size_t(0), size_t(4), size_t(43), size_t(44), size_t(60), size_t(100),
                          good.size() - 25, good.size() - 1})
        files.push_back(good.substr(0, length));
    std::string unsorted = good;
    const auto changesAt = unsorted.begin() + static_cast<std::ptrdiff_t>(good.find("TZif2", 5) + 44);
    std::swap_ranges(changesAt, changesAt + 8, changesAt + 8);
    files.push_back(unsorted);
    files.push_back(good.substr(0, good.size() - 24) + "\nnot a rule\n");
    files.push_back(good.substr(0, good.size() - 24) + "\nEST5EDT,M3.2.0");
    return files;
}

// The reader alone over damaged bytes, counts that run past the file's end
// among them (which the C library would allocate gigabytes for): nothing is
// read past the end, and a stretch it gives holds its moment.
TEST(LocalZone, DamagedZoneBytesAreReadSafely)
{
    const std::string good = EasternZoneFile();
    auto stretch = [](const std::string& bytes, int64_t moment, int64_t& from, int64_t& to)
    {
        return pravik::LocalZoneFileStretch(reinterpret_cast<const unsigned char*>(bytes.data()),
                                            bytes.size(), moment, &from, &to);
    };
    int64_t from = 0, to = 0;
    ASSERT_TRUE(stretch(good, UnixAt(2026, 7, 1), from, to));
    EXPECT_EQ(from, UnixAt(2026, 3, 8, 7));
    EXPECT_EQ(to, UnixAt(2026, 11, 1, 6));

    std::vector<std::string> files = DamagedZoneFiles(good);
    for (size_t count : {size_t(20), size_t(24), size_t(28), size_t(32), size_t(36), size_t(40)})
        for (size_t header : {size_t(0), good.find("TZif2", 5)})
        {
            std::string huge = good;
            huge[header + count] = '\x7F';
            files.push_back(huge);
        }
    std::string noise;
    for (int i = 0; i < 300; ++i)
        noise += static_cast<char>((i * 37 + 11) & 0xFF);
    files.push_back("TZif2" + noise);
    for (size_t i = 0; i < files.size(); ++i)
        for (int64_t moment : {UnixAt(1, 1, 1), UnixAt(1960, 7, 1), UnixAt(2026, 7, 1), UnixAt(2030, 7, 1)})
        {
            if (stretch(files[i], moment, from, to))
            {
                EXPECT_TRUE(from <= moment && moment < to) << "file " << i << " at " << moment;
            }
        }
    // The unsorted table and the broken closing lines are refused whole or
    // after the table, never guessed at.
    const std::vector<std::string> damaged = DamagedZoneFiles(good);
    EXPECT_FALSE(stretch(damaged[8], UnixAt(2026, 7, 1), from, to));
    EXPECT_FALSE(stretch(damaged[9], UnixAt(2030, 7, 1), from, to));
    EXPECT_FALSE(stretch(damaged[10], UnixAt(2030, 7, 1), from, to));
}

// Damaged zone files the C library reads safely: the offsets are still the
// library's for them.
TEST(LocalZone, DamagedZoneFilesGiveTheLibrarysOffsets)
{
    const std::string good = EasternZoneFile();
    std::vector<std::string> files = {good};
    for (const std::string& damaged : DamagedZoneFiles(good))
        files.push_back(damaged);

    char folder[] = "/tmp/tavro-zone-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/Eastern";
    const char* hadFolder = std::getenv("TZDIR");
    const std::string wasFolder = hadFolder != nullptr ? hadFolder : "";
    setenv("TZDIR", folder, 1);
    for (size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE("file " + std::to_string(i));
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(files[i].data(), 1, files[i].size(), out);
        std::fclose(out);
        // Another name each time, so that the library reads the file again.
        ZoneSetting setting(i % 2 == 0 ? "Eastern" : ":Eastern");
        for (int64_t t :
             {UnixAt(1960, 7, 1), UnixAt(2026, 1, 1), UnixAt(2026, 3, 8, 7) - 1, UnixAt(2026, 3, 8, 7),
              UnixAt(2026, 7, 1), UnixAt(2026, 11, 1, 6), UnixAt(2030, 7, 1), UnixAt(2030, 12, 1)})
        {
            const int64_t mine = pravik::LocalZoneOffsetSeconds(t);
            EXPECT_EQ(mine, LibraryOffset(t)) << "at " << t;
        }
        if (i == 0)
        {
            int64_t from = 0, to = 0;
            ASSERT_TRUE(pravik::LocalZoneHeldStretch(UnixAt(2026, 7, 1), &from, &to));
            EXPECT_EQ(from, UnixAt(2026, 3, 8, 7));
            EXPECT_EQ(to, UnixAt(2026, 11, 1, 6));
            ASSERT_TRUE(pravik::LocalZoneHeldStretch(UnixAt(2030, 7, 1), &from, &to));
            EXPECT_EQ(from, UnixAt(2030, 3, 10, 7));
        }
    }
    if (hadFolder != nullptr)
        setenv("TZDIR", wasFolder.c_str(), 1);
    else
        unsetenv("TZDIR");
    std::remove(path.c_str());
    rmdir(folder);
}

} // namespace
