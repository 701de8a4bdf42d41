#pragma once

#include <cstdint>

// A modification time as the file systems report it: bits 32-47 of the seconds
// since 1970, 16 bits of zero, then bits 0-31 of the seconds. All zero when
// unknown.
struct FileTime
{
    uint16_t secondsHigh = 0;
    uint16_t fraction = 0;
    uint32_t secondsLow = 0;

    int64_t Seconds() const { return int64_t(uint64_t(secondsHigh) << 32 | secondsLow); }
    bool operator==(const FileTime& other) const
    {
        return secondsHigh == other.secondsHigh && fraction == other.fraction &&
               secondsLow == other.secondsLow;
    }
};

inline FileTime FileTimeFromSeconds(int64_t seconds)
{
    FileTime time;
    time.secondsHigh = uint16_t(uint64_t(seconds) >> 32);
    time.secondsLow = uint32_t(uint64_t(seconds));
    return time;
}
