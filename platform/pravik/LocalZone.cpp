#include "platform/pravik/LocalZone.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace pravik
{

namespace
{

constexpr int64_t kSecondsPerDay = 86400;
// The moments a DateTime can name, with two days' room either side for the
// moments that turning a local time back into UTC asks about. Anything
// further out goes to the C library every time.
constexpr int64_t kFirstHeld = -62135596800 - 2 * kSecondsPerDay;
constexpr int64_t kLastHeld = 253402300799 + 2 * kSecondsPerDay;
constexpr const char* kDefaultZoneFile = "/etc/localtime";
constexpr const char* kDefaultZoneFolder = "/usr/share/zoneinfo";
constexpr long kLargestZoneFile = 4 << 20;

int64_t AskLibrary(int64_t unixSeconds)
{
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Days from 1970-01-01 to the first of January of a (proleptic Gregorian) year.
int64_t DaysToYearStart(int64_t year)
{
    const int64_t y = year - 1;
    return y * 365 + FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400) - 719162;
}

// The UTC year a moment falls in, which is the year whose rules the C
// library applies to it.
int64_t UtcYearOf(int64_t unixSeconds)
{
    const int64_t days = FloorDiv(unixSeconds, kSecondsPerDay);
    int64_t year = 1970 + FloorDiv(days * 400, 146097);
    while (DaysToYearStart(year) > days)
        --year;
    while (DaysToYearStart(year + 1) <= days)
        ++year;
    return year;
}

bool IsLeap(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// One change of a POSIX rule: the day ("Jn", "n" or "Mm.w.d") and the local
// time of day it happens at.
struct ChangeRule
{
    enum class Day
    {
        JulianNoLeap,
        DayOfYear,
        MonthWeekDay
    } day = Day::DayOfYear;
    int number = 0; // Jn's n, n's n, or Mm.w.d's d
    int month = 0;
    int week = 0;
    int64_t seconds = 2 * 3600;
};

// The moment a change happens in a year, worked out as the C library works
// it out (years up to 1970 counted from 1970's start, as it counts them), so
// that the stretches agree with it to the second.
int64_t ChangeMoment(const ChangeRule& rule, int year, int64_t offsetBefore)
{
    static constexpr int kMonthStart[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                               {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};
    int64_t t = 0;
    if (year > 1970)
        t = ((int64_t(year) - 1970) * 365 + ((year - 1) / 4 - 1970 / 4) - ((year - 1) / 100 - 1970 / 100) +
             ((year - 1) / 400 - 1970 / 400)) *
            kSecondsPerDay;
    switch (rule.day)
    {
    case ChangeRule::Day::JulianNoLeap:
        t += int64_t(rule.number - 1) * kSecondsPerDay;
        if (rule.number >= 60 && IsLeap(year))
            t += kSecondsPerDay;
        break;
    case ChangeRule::Day::DayOfYear:
        t += int64_t(rule.number) * kSecondsPerDay;
        break;
    case ChangeRule::Day::MonthWeekDay:
    {
        const int* starts = kMonthStart[IsLeap(year) ? 1 : 0];
        t += int64_t(starts[rule.month - 1]) * kSecondsPerDay;
        // The weekday of the month's first day (Zeller's congruence).
        const int m1 = (rule.month + 9) % 12 + 1;
        const int yy0 = rule.month <= 2 ? year - 1 : year;
        const int yy1 = yy0 / 100;
        const int yy2 = yy0 % 100;
        int weekday = ((26 * m1 - 2) / 10 + 1 + yy2 + yy2 / 4 + yy1 / 4 - 2 * yy1) % 7;
        if (weekday < 0)
            weekday += 7;
        int d = rule.number - weekday;
        if (d < 0)
            d += 7;
        const int monthLength = starts[rule.month] - starts[rule.month - 1];
        for (int i = 1; i < rule.week; ++i)
        {
            if (d + 7 >= monthLength)
                break;
            d += 7;
        }
        t += int64_t(d) * kSecondsPerDay;
        break;
    }
    }
    return t - offsetBefore + rule.seconds;
}

// A zone given by a POSIX TZ text ("CET-1CEST,M3.5.0,M10.5.0/3"), or by the
// last line of a zone file for the moments after its table. Only the strict
// form is taken; anything looser goes to the C library, whatever it makes
// of it.
struct PosixZone
{
    int64_t standardOffset = 0; // seconds east of UTC
    int64_t daylightOffset = 0;
    bool daylight = false;
    ChangeRule start, end;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool ReadNumber(const char*& p, int maxDigits, int& value)
{
    if (!IsDigit(*p))
        return false;
    value = 0;
    int digits = 0;
    while (IsDigit(*p))
    {
        if (++digits > maxDigits)
            return false;
        value = value * 10 + (*p++ - '0');
    }
    return true;
}

bool ReadZoneName(const char*& p)
{
    const char* start = p;
    if (*p == '<')
    {
        ++p;
        while (IsLetter(*p) || IsDigit(*p) || *p == '+' || *p == '-')
            ++p;
        if (*p != '>' || p - start - 1 < 3)
            return false;
        ++p;
        return true;
    }
    while (IsLetter(*p))
        ++p;
    return p - start >= 3;
}

// hh[:mm[:ss]] as seconds.
bool ReadClock(const char*& p, int maxHours, int64_t& seconds)
{
    int hours = 0, minutes = 0, secs = 0;
    if (!ReadNumber(p, 3, hours) || hours > maxHours)
        return false;
    if (*p == ':')
    {
        ++p;
        if (!ReadNumber(p, 2, minutes) || minutes > 59)
            return false;
        if (*p == ':')
        {
            ++p;
            if (!ReadNumber(p, 2, secs) || secs > 59)
                return false;
        }
    }
    seconds = int64_t(hours) * 3600 + minutes * 60 + secs;
    return true;
}

// A POSIX offset counts hours west of UTC; the result is seconds east.
bool ReadOffset(const char*& p, int64_t& east)
{
    bool west = true;
    if (*p == '+' || *p == '-')
        west = *p++ == '+';
    int64_t seconds = 0;
    if (!ReadClock(p, 24, seconds))
        return false;
    east = west ? -seconds : seconds;
    return true;
}

bool ReadChange(const char*& p, ChangeRule& rule)
{
    if (*p == 'J')
    {
        ++p;
        rule.day = ChangeRule::Day::JulianNoLeap;
        if (!ReadNumber(p, 3, rule.number) || rule.number < 1 || rule.number > 365)
            return false;
    }
    else if (*p == 'M')
    {
        ++p;
        rule.day = ChangeRule::Day::MonthWeekDay;
        if (!ReadNumber(p, 2, rule.month) || rule.month < 1 || rule.month > 12 || *p++ != '.' ||
            !ReadNumber(p, 1, rule.week) || rule.week < 1 || rule.week > 5 || *p++ != '.' ||
            !ReadNumber(p, 1, rule.number) || rule.number > 6)
            return false;
    }
    else
    {
        rule.day = ChangeRule::Day::DayOfYear;
        if (!ReadNumber(p, 3, rule.number) || rule.number > 365)
            return false;
    }
    rule.seconds = 2 * 3600;
    if (*p == '/')
    {
        ++p;
        const bool negative = *p == '-';
        if (negative)
            ++p;
        if (!ReadClock(p, 167, rule.seconds))
            return false;
        if (negative)
            rule.seconds = -rule.seconds;
    }
    return true;
}

bool ReadPosixZone(const char* text, PosixZone& zone)
{
    const char* p = text;
    if (!ReadZoneName(p) || !ReadOffset(p, zone.standardOffset))
        return false;
    zone.daylightOffset = zone.standardOffset;
    if (*p == '\0')
        return true;
    if (!ReadZoneName(p))
        return false;
    zone.daylight = true;
    zone.daylightOffset = zone.standardOffset + 3600;
    if (*p != ',' && !ReadOffset(p, zone.daylightOffset))
        return false;
    // A daylight name without its rules takes the library's default rules,
    // which are not ours to guess.
    if (*p++ != ',' || !ReadChange(p, zone.start) || *p++ != ',' || !ReadChange(p, zone.end))
        return false;
    return *p == '\0';
}

// The stretch of one UTC year a rule's moment falls in, between the year's
// ends and its two changes, and the offset over it.
void RuleStretch(const PosixZone& zone, int64_t t, int64_t& from, int64_t& to, int64_t& offset)
{
    if (!zone.daylight)
    {
        from = kFirstHeld;
        to = kLastHeld + 1;
        offset = zone.standardOffset;
        return;
    }
    const int64_t year = UtcYearOf(t);
    from = DaysToYearStart(year) * kSecondsPerDay;
    to = DaysToYearStart(year + 1) * kSecondsPerDay;
    const int64_t begins = ChangeMoment(zone.start, int(year), zone.standardOffset);
    const int64_t ends = ChangeMoment(zone.end, int(year), zone.daylightOffset);
    // The southern hemisphere's daylight spans the turn of the year.
    const bool daylight = begins > ends ? (t < ends || t >= begins) : (t >= begins && t < ends);
    offset = daylight ? zone.daylightOffset : zone.standardOffset;
    for (int64_t change : {begins, ends})
    {
        if (change <= t && change > from)
            from = change;
        if (change > t && change < to)
            to = change;
    }
}

uint32_t BigEndian32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// What the process's zone is made of, as far as stretches go.
struct Zone
{
    enum class Kind
    {
        NotHeld,  // every moment asks the C library
        Constant, // one offset at every moment
        Table,    // a zone file's changes, then its closing rule
        Rule,     // a POSIX text alone
    } kind = Kind::NotHeld;
    std::vector<int64_t> changes;
    enum class After
    {
        Last,    // the last change's offset holds for ever
        Rule,    // the closing rule
        NotHeld, // a closing line this reader does not take
    } after = After::Last;
    PosixZone rule;
};

enum class FileRead
{
    Read,
    NotAZone, // the C library would not read it either, and goes on to the text
    Unusable, // a zone, but one whose moments are not held (leap seconds)
};

// A zone file's change moments and its closing POSIX line.
FileRead ReadZoneBytes(const std::vector<unsigned char>& bytes, std::vector<int64_t>& changes,
                       std::string& closing)
{
    struct Counts
    {
        uint64_t ut, std, leap, time, type, chars;
    };
    auto header = [&bytes](size_t at, Counts& c) -> bool
    {
        if (at + 44 > bytes.size() || std::memcmp(bytes.data() + at, "TZif", 4) != 0)
            return false;
        const unsigned char* n = bytes.data() + at + 20;
        c = {BigEndian32(n),      BigEndian32(n + 4),  BigEndian32(n + 8),
             BigEndian32(n + 12), BigEndian32(n + 16), BigEndian32(n + 20)};
        return true;
    };
    Counts c{};
    if (!header(0, c))
        return FileRead::NotAZone;
    const bool wide = bytes[4] != 0;
    size_t at = 44;
    if (wide)
    {
        at += c.time * 5 + c.type * 6 + c.chars + c.leap * 8 + c.std + c.ut;
        if (!header(at, c))
            return FileRead::NotAZone;
        at += 44;
    }
    const size_t width = wide ? 8 : 4;
    const size_t body = c.time * (width + 1) + c.type * 6 + c.chars + c.leap * (width + 4) + c.std + c.ut;
    if (c.time > bytes.size() || at + body > bytes.size())
        return FileRead::NotAZone;
    if (c.leap != 0)
        return FileRead::Unusable;
    changes.resize(c.time);
    for (size_t i = 0; i < c.time; ++i)
    {
        const unsigned char* p = bytes.data() + at + i * width;
        changes[i] = wide ? int64_t((uint64_t(BigEndian32(p)) << 32) | BigEndian32(p + 4))
                          : int64_t(int32_t(BigEndian32(p)));
    }
    if (!std::is_sorted(changes.begin(), changes.end()))
        return FileRead::Unusable;
    closing.clear();
    at += body;
    if (wide && at < bytes.size() && bytes[at] == '\n')
    {
        const auto end = std::find(bytes.begin() + long(at) + 1, bytes.end(), '\n');
        if (end == bytes.end())
            return FileRead::Unusable;
        closing.assign(bytes.begin() + long(at) + 1, end);
    }
    return FileRead::Read;
}

std::vector<unsigned char> ReadWholeFile(const std::string& path, bool& opened)
{
    std::vector<unsigned char> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    opened = file != nullptr;
    if (file == nullptr)
        return bytes;
    unsigned char block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0 && long(bytes.size()) < kLargestZoneFile)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    return bytes;
}

// A zone file's bytes as a zone; NotAZone leaves the zone as it was.
FileRead ZoneOfFile(const std::vector<unsigned char>& bytes, Zone& zone)
{
    std::string closing;
    const FileRead read = ReadZoneBytes(bytes, zone.changes, closing);
    if (read != FileRead::Read)
        return read;
    if (closing.empty())
        zone.after = Zone::After::Last;
    else if (ReadPosixZone(closing.c_str(), zone.rule))
        zone.after = Zone::After::Rule;
    else
        zone.after = Zone::After::NotHeld;
    // With no changes at all the library keeps one offset and never looks
    // at the closing rule; a closing rule with daylight saving there is a
    // file we do not second-guess.
    if (zone.changes.empty())
        zone.kind = zone.after == Zone::After::Rule && zone.rule.daylight ? Zone::Kind::NotHeld
                                                                          : Zone::Kind::Constant;
    else
        zone.kind = Zone::Kind::Table;
    return read;
}

// Reads the zone the way the C library picks it: TZ unset is the system's
// zone file, TZ empty is UTC's, ":" before a name is dropped, a name is a
// file under TZDIR (or the zone folder), and a name that is no zone file is
// a POSIX text.
Zone ReadZone(const char* tz)
{
    Zone zone;
    const char* name = tz;
    if (name != nullptr && *name == '\0')
        name = "Universal";
    if (name != nullptr && *name == ':')
        ++name;
    std::string path = name == nullptr || *name == '\0' ? kDefaultZoneFile : name;
    if (path[0] != '/')
    {
        const char* folder = std::getenv("TZDIR");
        path = std::string(folder != nullptr && *folder != '\0' ? folder : kDefaultZoneFolder) + "/" + path;
    }
    bool opened = false;
    const std::vector<unsigned char> bytes = ReadWholeFile(path, opened);
    if (opened && ZoneOfFile(bytes, zone) != FileRead::NotAZone)
        return zone;
    if (name == nullptr || *name == '\0' || std::strcmp(name, kDefaultZoneFile) == 0)
    {
        zone.kind = Zone::Kind::Constant; // no zone at all: UTC
        return zone;
    }
    if (ReadPosixZone(name, zone.rule))
        zone.kind = zone.rule.daylight ? Zone::Kind::Rule : Zone::Kind::Constant;
    return zone;
}

// The stretch around a moment over which the zone's offset cannot change,
// and, where the rules give it, that offset.
bool StretchOf(const Zone& zone, int64_t t, int64_t& from, int64_t& to, bool& predicted, int64_t& offset)
{
    predicted = false;
    switch (zone.kind)
    {
    case Zone::Kind::NotHeld:
        return false;
    case Zone::Kind::Constant:
        from = kFirstHeld;
        to = kLastHeld + 1;
        return true;
    case Zone::Kind::Rule:
        RuleStretch(zone.rule, t, from, to, offset);
        predicted = true;
        return true;
    case Zone::Kind::Table:
        break;
    }
    const std::vector<int64_t>& changes = zone.changes;
    if (t < changes.front())
    {
        from = kFirstHeld;
        to = changes.front();
        return true;
    }
    if (t >= changes.back())
    {
        switch (zone.after)
        {
        case Zone::After::NotHeld:
            return false;
        case Zone::After::Last:
            from = changes.back();
            to = kLastHeld + 1;
            return true;
        case Zone::After::Rule:
            RuleStretch(zone.rule, t, from, to, offset);
            from = std::max(from, changes.back());
            predicted = true;
            return true;
        }
    }
    const auto next = std::upper_bound(changes.begin(), changes.end(), t);
    from = *(next - 1);
    to = *next;
    return true;
}

// What each thread holds: where the TZ variable stood in the environment
// when it last looked, the zone read for it, and the last stretch.
struct Held
{
    bool marked = false;
    char** table = nullptr;
    size_t count = 0;
    const char* last = nullptr;
    std::ptrdiff_t tzAt = -1;
    const char* tzEntry = nullptr;
    std::string tzText; // "TZ=..." as it stood

    bool read = false;
    bool hadTz = false;
    std::string tzValue;
    Zone zone;

    int64_t from = 0, to = 0, offset = 0; // [from, to), empty at first
};

thread_local Held t_Held;

// The environment changes by setenv, putenv and unsetenv: a new table, a
// count that moved, another last entry (an added variable goes at the end),
// or another TZ entry. Cheaper than looking the variable up on every call.
bool EnvironmentUnchanged(const Held& held)
{
    char** table = environ;
    if (table != held.table)
        return false;
    if (table == nullptr)
        return true;
    if (table[held.count] != nullptr || (held.count > 0 && table[held.count - 1] != held.last))
        return false;
    if (held.tzAt < 0)
        return true;
    const char* entry = table[held.tzAt];
    return entry == held.tzEntry && held.tzText.compare(entry) == 0;
}

void Refresh(Held& held)
{
    char** table = environ;
    held.table = table;
    held.count = 0;
    held.last = nullptr;
    held.tzAt = -1;
    held.tzEntry = nullptr;
    if (table != nullptr)
    {
        for (; table[held.count] != nullptr; ++held.count)
            if (held.tzAt < 0 && std::strncmp(table[held.count], "TZ=", 3) == 0)
                held.tzAt = std::ptrdiff_t(held.count);
        if (held.count > 0)
            held.last = table[held.count - 1];
    }
    if (held.tzAt >= 0)
    {
        held.tzEntry = table[held.tzAt];
        held.tzText = held.tzEntry;
    }
    held.marked = true;

    const bool hasTz = held.tzAt >= 0;
    const char* value = hasTz ? held.tzEntry + 3 : nullptr;
    if (held.read && hasTz == held.hadTz && (!hasTz || held.tzValue == value))
        return;
    // The C library reads TZ again only at tzset; a conversion here follows
    // what the variable names now.
    tzset();
    held.hadTz = hasTz;
    held.tzValue = hasTz ? value : "";
    held.zone = ReadZone(value);
    held.read = true;
    held.from = held.to = 0;
}

int64_t Miss(Held& held, int64_t t)
{
    const int64_t offset = AskLibrary(t);
    if (t < kFirstHeld || t > kLastHeld)
        return offset;
    int64_t from = 0, to = 0, predictedOffset = 0;
    bool predicted = false;
    if (!StretchOf(held.zone, t, from, to, predicted, predictedOffset))
        return offset;
    from = std::max(from, kFirstHeld);
    to = std::min(to, kLastHeld + 1);
    // The library has the last word: the stretch is kept only when it
    // agrees at both ends (and with the rule's own offset); a zone where it
    // does not is not held at all from then on.
    if ((predicted && predictedOffset != offset) || AskLibrary(from) != offset ||
        AskLibrary(to - 1) != offset)
    {
        held.zone.kind = Zone::Kind::NotHeld;
        held.from = held.to = 0;
        return offset;
    }
    held.from = from;
    held.to = to;
    held.offset = offset;
    return offset;
}

} // namespace

int64_t LocalZoneOffsetSeconds(int64_t unixSeconds)
{
    Held& held = t_Held;
    if (!held.marked || !EnvironmentUnchanged(held))
        Refresh(held);
    if (unixSeconds >= held.from && unixSeconds < held.to)
        return held.offset;
    return Miss(held, unixSeconds);
}

bool LocalZoneFileStretch(const unsigned char* bytes, size_t size, int64_t unixSeconds, int64_t* from,
                          int64_t* to)
{
    Zone zone;
    if (ZoneOfFile(std::vector<unsigned char>(bytes, bytes + size), zone) != FileRead::Read ||
        unixSeconds < kFirstHeld || unixSeconds > kLastHeld)
        return false;
    bool predicted = false;
    int64_t offset = 0;
    if (!StretchOf(zone, unixSeconds, *from, *to, predicted, offset))
        return false;
    *from = std::max(*from, kFirstHeld);
    *to = std::min(*to, kLastHeld + 1);
    return true;
}

bool LocalZoneHeldStretch(int64_t unixSeconds, int64_t* from, int64_t* to)
{
    LocalZoneOffsetSeconds(unixSeconds);
    const Held& held = t_Held;
    if (unixSeconds < held.from || unixSeconds >= held.to)
        return false;
    *from = held.from;
    *to = held.to;
    return true;
}

} // namespace pravik
