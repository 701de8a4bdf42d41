/*
 * Answers the engine's questions about the device, the system and the application's folders by
 * asking UIKit and keeping the results. Texts go through one lock-free cache type, numbers through
 * atomics with a reserved value for "not known yet". The machine model leads to a generation code
 * through an ordered table, and that code leads to a DPI through a second one. The advertising
 * identifier and the launch storyboard name have caches of their own, which are plain statics
 * without synchronisation.
 */
#include "platform-ios/DeviceInfo.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/uikit/ApplicationFolders.h"
#include "platform/uikit/DeviceFacts.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "runtime/foundation/threads/Mutex.h"

namespace
{
// One cached text: a strdup copy, filled by the first query that found one.
struct CachedText
{
    std::atomic<char*> text{nullptr};

    // Threads may race through the query: each makes its own copy and the first exchange wins. An
    // empty answer is not stored and gives null, so the next call queries again.
    template <class Query> const char* Get(Query query)
    {
        char* value = text.load(std::memory_order_acquire);
        if (value != nullptr)
            return value;
        std::string answer = query();
        if (answer.empty())
            return nullptr;
        char* copy = strdup(answer.c_str());
        char* expected = nullptr;
        if (!text.compare_exchange_strong(expected, copy))
        {
            std::free(copy);
            // The failed exchange has put the winner's pointer into expected, so every racing
            // caller returns the same text.
            return expected;
        }
        return copy;
    }
    // Frees the text, so pointers handed out earlier are invalid afterwards.
    void Reset() { std::free(text.exchange(nullptr)); }
};

CachedText g_BundlePath, g_DocumentsPath, g_LibraryPath, g_CachesPath, g_VendorIdentifier, g_UniqueIdentifier,
    g_SystemName, g_SystemVersion, g_DeviceModel, g_PreferredLanguage;
// 0 means not known yet for the count and the generation. The DPI needs -1 for that, because 0 is
// an answer it keeps.
std::atomic<int> g_CPUCount{0};
std::atomic<int> g_Generation{0};
std::atomic<float> g_DPI{-1.0f};

// Generation codes by machine model, tried in table order. A prefix row with
// a chooser picks the code from the number after the comma (0: no code, the
// next rows are tried).
int ChooseIPhone5(int n)
{
    return n > 2 ? 17 : 13;
}
int ChooseIPad2(int n)
{
    return n > 4 ? 15 : 10;
}
int ChooseIPad3(int n)
{
    return n > 3 ? 16 : 12;
}
int ChooseIPad4(int n)
{
    return n < 4 ? 19 : (n <= 6 ? 20 : 23);
}
int ChooseIPad5(int n)
{
    return (n == 1 || n == 2) ? 28 : (n >= 3 ? 24 : 0);
}
int ChooseIPad6(int n)
{
    // Other numbers give 0 and fall through to the general row: "iPad6,11" matches "iPad6,", gets
    // 0 here, and then matches "iPad" for 10002.
    return (n == 7 || n == 8) ? 27 : ((n == 3 || n == 4) ? 30 : 0);
}

struct GenerationRow
{
    const char* text;
    // True compares the whole model, false only its beginning. "iPhone2,10" therefore misses the
    // exact "iPhone2,1" row and ends at the "iPhone" row.
    bool exact;
    int code;
    int (*choose)(int n); // null: code
};
// Order matters: the bare "iPhone", "iPad" and "iPod" rows match every model of their family, so
// they must stay behind the specific ones.
const GenerationRow kGenerationRows[] = {
    {"iPhone2,1", true, 3, nullptr},   {"iPhone3,", false, 8, nullptr},
    {"iPhone4,", false, 11, nullptr},  {"iPhone5,", false, 0, ChooseIPhone5},
    {"iPhone6,", false, 18, nullptr},  {"iPhone7,2", false, 21, nullptr},
    {"iPhone7,1", false, 22, nullptr}, {"iPhone8,1", false, 25, nullptr},
    {"iPhone8,2", false, 26, nullptr}, {"iPhone8,4", false, 29, nullptr},
    {"iPod4,1", true, 9, nullptr},     {"iPod5,", false, 14, nullptr},
    {"iPad2,", false, 0, ChooseIPad2}, {"iPad3,", false, 0, ChooseIPad3},
    {"iPad4,", false, 0, ChooseIPad4}, {"iPad5,", false, 0, ChooseIPad5},
    {"iPad6,", false, 0, ChooseIPad6}, {"iPhone", false, 10001, nullptr},
    {"iPad", false, 10002, nullptr},   {"iPod", false, 10003, nullptr},
};

struct DPIRow
{
    float dpi;
    // Unused places are zero, which ends the list. The longest row has 15 codes, so one place is
    // left.
    int codes[16]; // ends at 0
};
const DPIRow kDPIRows[] = {
    {163.0f, {3, 15}},  {326.0f, {8, 9, 11, 13, 14, 17, 18, 20, 21, 23, 25, 28, 29, 10001, 10003}},
    {132.0f, {10}},     {264.0f, {12, 16, 19, 24, 27, 30, 10002}},
    {401.0f, {22, 26}},
};

const char* kFallbackFontNames[] = {
    "Hiragino Kaku Gothic ProN",
    "Heiti TC",
    "Heiti SC",
    "AppleSDGothic Neo",
    "Apple SD Gothic Neo",
    ".Sukhumvit Set UI",
    "AppleGothic",
    "Noto Sans Yi",
    "Helvetica",
    "Helvetica Neue",
    "Arial Hebrew",
    "Kohinoor Devanagari",
    "Kohinoor Bangla",
    "Kohinoor Telugu",
    "Lao Sangam MN",
    ".LastResort",
    nullptr,
};

bool Matches(const char* model, const GenerationRow& row)
{
    return row.exact ? std::strcmp(model, row.text) == 0
                     : std::strncmp(model, row.text, std::strlen(row.text)) == 0;
}

// The number after the comma.
int ModelMinor(const char* model)
{
    const char* comma = std::strchr(model, ',');
    return comma != nullptr ? std::atoi(comma + 1) : 0;
}
} // namespace

int DeviceGenerationFromModel(const char* model)
{
    if (model == nullptr)
        return 0;
    for (const GenerationRow& row : kGenerationRows)
    {
        if (!Matches(model, row))
            continue;
        // For "iPad4,5" the chooser gets 5 and returns 20. A model that no row matches, or a null
        // one, gives 0.
        int code = row.choose != nullptr ? row.choose(ModelMinor(model)) : row.code;
        if (code != 0)
            return code;
    }
    return 0;
}

float DeviceDPIFromGeneration(int generation)
{
    for (const DPIRow& row : kDPIRows)
        for (int code : row.codes)
        {
            // Stopping at 0 also keeps an unknown generation, itself 0, from matching the padding;
            // it gets a DPI of 0.
            if (code == 0)
                break;
            if (code == generation)
                return row.dpi;
        }
    return 0.0f;
}

const char* TavroGetBundlePath()
{
    return g_BundlePath.Get([] { return UIKitGetFolder(kUIKitFolderBundle); });
}

const char* TavroGetDocumentsPath()
{
    return g_DocumentsPath.Get([] { return UIKitGetFolder(kUIKitFolderDocuments); });
}

const char* TavroGetLibraryPath()
{
    return g_LibraryPath.Get([] { return UIKitGetFolder(kUIKitFolderLibrary); });
}

const char* TavroGetCachesPath()
{
    return g_CachesPath.Get([] { return UIKitGetFolder(kUIKitFolderCaches); });
}

bool TavroSetExcludedFromBackup(const char* path, bool exclude)
{
    return UIKitSetExcludedFromBackup(path, exclude);
}

bool SetFileBackupFlags(const char* path, uint32_t mask, uint32_t values)
{
    const uint32_t kExcludeBits = 1u | 8u;
    if ((mask & kExcludeBits) == 0)
        return true;
    // Bit 3 in the mask applies the values either way, while bit 0 alone can only set the
    // attribute. Mask 8 with values 0 removes it; mask 1 with values 0 changes nothing and still
    // returns true; mask 1 with values 1 sets it.
    if ((mask & 8u) != 0 || (values & kExcludeBits) != 0)
        return TavroSetExcludedFromBackup(path, (values & kExcludeBits) != 0);
    return true;
}

void* TavroGetAdSupportManager()
{
    // Loaded at every call, so a framework that appears later is found.
    return UIKitLoadAdSupportManager("/System/Library/Frameworks/AdSupport.framework", "ASIdentifierManager");
}

const char* TavroGetAdvertisingIdentifier()
{
    static std::string s_Kept;
    static char* s_Copy = nullptr;
    auto* manager = static_cast<UIKitASIdentifierManager*>(TavroGetAdSupportManager());
    // Without the framework the last identifier seen is returned, or null if there never was one.
    if (manager == nullptr)
        return s_Copy;
    std::string identifier = manager->AdvertisingIdentifier();
    // The user can reset this identifier, so it is asked for at each call. The copy is replaced
    // only when the text differs; a returned pointer holds until such a change.
    if (s_Copy == nullptr || identifier != s_Kept)
    {
        s_Kept = identifier;
        std::free(s_Copy);
        s_Copy = strdup(identifier.c_str());
    }
    return s_Copy;
}

bool TavroIsAdvertisingTrackingEnabled()
{
    auto* manager = static_cast<UIKitASIdentifierManager*>(TavroGetAdSupportManager());
    return manager != nullptr && manager->IsAdvertisingTrackingEnabled();
}

bool TavroGetAdvertisingInfo(TavroAdvertisingInfo* info)
{
    info->identifier = TavroGetAdvertisingIdentifier();
    info->trackingEnabled = TavroIsAdvertisingTrackingEnabled();
    return true;
}

const char* TavroGetVendorIdentifier()
{
    return g_VendorIdentifier.Get([] { return UIKitVendorIdentifier(); });
}

const char* TavroGetDeviceUniqueIdentifier()
{
    return g_UniqueIdentifier.Get(
        []
        {
            // Has the same text as the vendor identifier but a copy of its own. A missing vendor
            // identifier becomes an empty text, which the cache does not keep.
            const char* vendor = TavroGetVendorIdentifier();
            return std::string(vendor != nullptr ? vendor : "");
        });
}

const char* TavroGetSystemName()
{
    return g_SystemName.Get([] { return UIKitSystemName(); });
}

const char* TavroGetSystemVersion()
{
    return g_SystemVersion.Get([] { return UIKitSystemVersion(); });
}

const char* TavroGetDeviceModel()
{
    return g_DeviceModel.Get([] { return UIKitMachineModel(); });
}

int TavroGetCPUCount()
{
    int count = g_CPUCount.load();
    if (count > 0)
        return count;
    count = UIKitProcessorCount();
    if (count > 0)
        g_CPUCount.store(count);
    return count;
}

const char* TavroGetPreferredLanguage()
{
    return g_PreferredLanguage.Get(
        []
        {
            std::vector<std::string> languages = UIKitPreferredLanguages();
            return languages.empty() ? std::string() : languages.front();
        });
}

int TavroGetDeviceGeneration()
{
    int generation = g_Generation.load();
    if (generation != 0)
        return generation;
    // An unrecognised model gives 0, which is not stored, so the lookup is repeated at the next
    // call.
    generation = DeviceGenerationFromModel(TavroGetDeviceModel());
    if (generation != 0)
        g_Generation.store(generation);
    return generation;
}

bool TavroDeviceIsIPadPro()
{
    int generation = TavroGetDeviceGeneration();
    return generation == 27 || generation == 30;
}

float TavroGetDeviceDPI()
{
    float dpi = g_DPI.load();
    if (dpi >= 0.0f)
        return dpi;
    dpi = DeviceDPIFromGeneration(TavroGetDeviceGeneration());
    // Stored even when it is 0, so an unknown generation is looked up once and not at every call.
    g_DPI.store(dpi);
    return dpi;
}

const char** TavroGetFallbackFontNames()
{
    return kFallbackFontNames;
}

namespace
{
// Copied once from the information property list and kept.
struct LaunchStoryboard
{
    bool read = false;
    bool present = false;
    std::string name;
};
LaunchStoryboard g_LaunchStoryboard;
} // namespace

const char* TavroGetLaunchStoryboardName()
{
    LaunchStoryboard& s = g_LaunchStoryboard;
    if (!s.read)
    {
        // The separate read flag makes a missing key a kept answer as well: the property list is
        // asked once, whatever it says.
        s.present = UIKitInfoPlistGetString("UILaunchStoryboardName", s.name);
        s.read = true;
    }
    return s.present ? s.name.c_str() : nullptr;
}

void ResetDeviceInfoCachesForTesting()
{
    for (CachedText* cache :
         {&g_BundlePath, &g_DocumentsPath, &g_LibraryPath, &g_CachesPath, &g_VendorIdentifier,
          &g_UniqueIdentifier, &g_SystemName, &g_SystemVersion, &g_DeviceModel, &g_PreferredLanguage})
        cache->Reset();
    g_CPUCount.store(0);
    g_Generation.store(0);
    g_DPI.store(-1.0f);
    g_LaunchStoryboard = LaunchStoryboard{};
}
