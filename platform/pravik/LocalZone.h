#pragma once
// The process's local time zone as the C library sees it (the TZ variable,
// or /etc/localtime when it is unset), asked for its offset from UTC at a
// moment. Dates convert to local time by the thousand (every game-services
// answer carries some), and the C library takes a lock and works the whole
// conversion out again for each; the offset holds unchanged between two of
// the zone's changes, so each thread keeps the stretch its last moment fell
// in and asks the C library again only for a moment outside it, or once the
// TZ variable changes.
#include <cstddef>
#include <cstdint>

namespace pravik
{

// Seconds east of UTC at a moment given as Unix seconds: what localtime_r
// reports as tm_gmtoff for it.
int64_t LocalZoneOffsetSeconds(int64_t unixSeconds);

// The stretch [from, to) of Unix seconds around a moment whose offset this
// thread holds, once a conversion has asked for that moment; false when the
// moment's offset is not held (the zone could not be read, or its rules are
// ones this reader does not take apart, and every moment goes to the C
// library). For tests: the conversions give the same offsets either way.
bool LocalZoneHeldStretch(int64_t unixSeconds, int64_t* from, int64_t* to);

// The stretch [from, to) around a moment that a zone file's bytes alone give
// (its listed changes, then its closing rule), read as the local zone's file
// is read; false when the bytes are no zone file the reader takes apart or
// the moment is one it does not hold. Bytes of any kind are read safely.
bool LocalZoneFileStretch(const unsigned char* bytes, size_t size, int64_t unixSeconds, int64_t* from,
                          int64_t* to);

} // namespace pravik
