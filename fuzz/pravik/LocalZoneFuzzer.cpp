// Arbitrary bytes as the local time zone: the first byte picks whether the
// rest is a zone file's bytes or the TZ text itself. A file's stretches must
// hold their moments; a text's offsets must be the ones the C library gives
// for the same moments, whatever the reader made of it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/pravik/LocalZone.h"

namespace
{

int64_t LibraryOffset(int64_t unixSeconds)
{
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

// A zone folder that does not exist: a TZ text never names a file.
void NoZoneFiles()
{
    static const bool set = setenv("TZDIR", "/nonexistent/tavro-zone-folder", 1) == 0;
    (void)set;
}

// Moments over the whole range a date has, the years either side of 1970
// and a zone file's usual last change, and a year month by month.
const std::vector<int64_t>& Moments()
{
    static const std::vector<int64_t> moments = []
    {
        std::vector<int64_t> made = {
            -62135596800, -2208988800, -31536000,  -1,         0,          1,
            946684800,    2145916800,  2147483647, 2147483648, 4102444800, 253402300799};
        for (int64_t month = 0; month < 14; ++month)
            made.push_back(1767225600 + month * 2629746 + 3600 * (month % 5));
        return made;
    }();
    return moments;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0)
    {
        // A zone file's bytes: every stretch they give holds its moment. The
        // C library is kept away from such bytes, as it does not read every
        // damaged file safely (a wrong count is gigabytes allocated, a wrong
        // name index a crash in its own conversion).
        for (int64_t moment : Moments())
        {
            int64_t from = 0, to = 0;
            if (pravik::LocalZoneFileStretch(data + 1, size - 1, moment, &from, &to) &&
                !(from <= moment && moment < to))
                std::abort();
        }
        return 0;
    }
    // A TZ text, with no zone folder: the library reads it as a POSIX text,
    // as the reader does, and every offset must be its own. A text naming a
    // path is a file somewhere else, left out.
    NoZoneFiles();
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string tz = rest.substr(0, rest.find('\0'));
    if (tz.find('/') != std::string::npos)
        return 0;
    setenv("TZ", tz.c_str(), 1);
    for (int64_t moment : Moments())
    {
        // Ours first: it notices the new TZ and has the library read it too.
        const int64_t held = pravik::LocalZoneOffsetSeconds(moment);
        if (held != LibraryOffset(moment))
            std::abort();
    }
    return 0;
}
