/*
 * Answers the engine's questions about the device by asking the shell and the platform, turning
 * their C strings into engine strings and their units into the engine's. Language and memory size
 * are remembered in two atomics after the first useful answer; the rest is asked anew on each
 * call. The language goes through a code table that is searched twice, first exactly and then by
 * prefix.
 */
#include "platform-ios/SystemInfo.h"

#include <atomic>
#include <cstring>

#include "platform-ios/DeviceInfo.h"
#include "platform/uikit/DeviceFacts.h"

namespace
{
// One above the table's largest number, 41, so it cannot be mistaken for a listed language.
constexpr int kSystemLanguageUnknown = 42;

struct LanguageRow
{
    const char* code;
    int language;
};

// ISO 639-1 codes (with the old "iw" and "in" and the forms of Chinese), in
// the order they are tried.
const LanguageRow kLanguageRows[] = {
    {"af", 0},       {"ar", 1},       {"eu", 2},     {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},
    {"zh-Hans", 40}, {"zh-Hant", 41}, {"zh-HK", 41}, {"hr", 31}, {"cs", 7},  {"da", 8},  {"nl", 9},
    {"en", 10},      {"et", 11},      {"fo", 12},    {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
    {"he", 17},      {"iw", 17},      {"hu", 18},    {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21},
    {"ja", 22},      {"ko", 23},      {"lv", 24},    {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27},
    {"pt", 28},      {"ro", 29},      {"ru", 30},    {"sr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34},
    {"sv", 35},      {"th", 36},      {"tr", 37},    {"uk", 38}, {"vi", 39},
};

// -1 means not asked yet; 0 would not do, as it is the number of "af". An unknown result, 42, is
// cached as well.
std::atomic<int> g_SystemLanguage{-1};
// 0 means not known yet.
std::atomic<int> g_PhysicalMemoryMB{0};

// Turns a null answer into an empty string, so the getters below need no null checks.
EngineString Text(const char* text)
{
    return EngineString(text != nullptr ? text : "");
}
} // namespace

int SystemLanguageFromCode(const char* code)
{
    if (code == nullptr)
        return kSystemLanguageUnknown;
    // The exact pass must come first: "zh-Hans" gives 40 here, while the prefix pass would stop at
    // the earlier "zh" row with 6.
    for (const LanguageRow& row : kLanguageRows)
        if (std::strcmp(code, row.code) == 0)
            return row.language;
    // Drops a region suffix: "en-GB" equals no row, but its "en" matches and gives 10. Codes
    // shorter than two characters match nothing.
    for (const LanguageRow& row : kLanguageRows)
        if (std::strncmp(code, row.code, 2) == 0)
            return row.language;
    return kSystemLanguageUnknown;
}

int GetSystemLanguage()
{
    int language = g_SystemLanguage.load();
    if (language < 0)
    {
        const char* preferred = TavroGetPreferredLanguage();
        language = preferred != nullptr ? SystemLanguageFromCode(preferred) : kSystemLanguageUnknown;
        g_SystemLanguage.store(language);
    }
    return language;
}

int GetInternetReachability()
{
    return UIKitInternetReachability();
}

// The platform keeps the opposite flag, so getter and setter both negate it.
bool GetIdleTimerEnabled()
{
    return !UIKitIdleTimerDisabled();
}

void SetIdleTimerEnabled(bool enabled)
{
    UIKitSetIdleTimerDisabled(!enabled);
}

// "iOS" and "9.0" give "iOS 9.0"; the space stays even if both parts are empty.
EngineString GetOperatingSystemName()
{
    return GetSystemName() + " " + GetSystemVersion();
}

EngineString GetProcessorTypeName()
{
    std::string name = UIKitMachineArchitecture();
    return name.empty() ? EngineString("UNKNOWN") : EngineString(name);
}

int GetProcessorFrequencyMHz()
{
    return 0;
}

int GetPhysicalMemoryMB()
{
    int megabytes = g_PhysicalMemoryMB.load();
    if (megabytes == 0)
    {
        // Whole MiB, rounded down: 3221225472 bytes give 3072.
        megabytes = int(UIKitPhysicalMemoryBytes() / 1048576u);
        // A zero is not stored, so the next call asks again.
        if (megabytes != 0)
            g_PhysicalMemoryMB.store(megabytes);
    }
    return megabytes;
}

int GetProcessorCount()
{
    return TavroGetCPUCount();
}

EngineString GetDeviceModel()
{
    return Text(TavroGetDeviceModel());
}

EngineString GetDeviceUniqueIdentifier()
{
    return Text(TavroGetDeviceUniqueIdentifier());
}

EngineString GetSystemName()
{
    return Text(TavroGetSystemName());
}

EngineString GetSystemVersion()
{
    return Text(TavroGetSystemVersion());
}

EngineString GetDocumentsPath()
{
    return Text(TavroGetDocumentsPath());
}
