/*
 * Keeps one version text and a table of flags derived from it. Setting the text leaves the flags
 * as they were: they follow only when they are computed again, and before the first computation
 * they all read false.
 */
#include "platform/uikit/UIKitDeviceVersion.h"

#include <cstdlib>

namespace
{
struct VersionFlag
{
    int major;
    int minor;
    const char* text;
    bool set;
};

std::string g_Version = "9.3";
VersionFlag g_Flags[] = {
    {7, 0, "7.0", false}, {8, 0, "8.0", false}, {8, 1, "8.1", false},
    {9, 0, "9.0", false}, {9, 1, "9.1", false},
};

// The next number of a dotted version, 0 past its end.
long NextComponent(const std::string& text, size_t& at)
{
    if (at >= text.size())
        return 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str() + at, &end, 10);
    // strtol stops at the dot and the loop moves on to the next digit: "8.10" gives 8 and leaves
    // the position at the "1".
    at = size_t(end - text.c_str());
    while (at < text.size() && (text[at] < '0' || text[at] > '9'))
        ++at;
    return value;
}
} // namespace

const std::string& UIKitDeviceSystemVersion()
{
    return g_Version;
}

void UIKitSetDeviceSystemVersion(const char* version)
{
    g_Version = version != nullptr ? version : "";
}

int UIKitCompareVersions(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    // A text that has run out keeps giving 0, so "9" equals "9.0" but is below "9.0.1".
    while (i < a.size() || j < b.size())
    {
        long x = NextComponent(a, i), y = NextComponent(b, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

void UIKitComputeSystemVersionFlags()
{
    for (VersionFlag& flag : g_Flags)
        flag.set = UIKitCompareVersions(g_Version, flag.text) >= 0;
}

bool UIKitSystemVersionAtLeast(int major, int minor)
{
    for (const VersionFlag& flag : g_Flags)
        if (flag.major == major && flag.minor == minor)
            return flag.set;
    return false;
}
