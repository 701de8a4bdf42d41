/*
 * Answers questions about the machine by asking uname, sysconf, getifaddrs and the environment at
 * each call, so those answers are not cached. A model set by override takes precedence over uname
 * and also decides the interface idiom. The vendor and advertising identifiers share one routine
 * that returns the text kept in the config folder, or generates a new one and renames it into
 * place. The override, the idle timer flag and the advertising switches live in process memory and
 * are gone after a restart.
 */
#include "platform/uikit/DeviceFacts.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/random.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "platform/uikit/ApplicationFolders.h"
#include "platform/uikit/UIKitReport.h"
#include <mutex>

namespace
{
// The flag is separate from the text, so an empty override still counts as set and hides the uname
// answer. The mutex guards both together.
struct ModelOverride
{
    std::mutex mutex;
    bool set = false;
    std::string model;
};

ModelOverride& Model()
{
    static ModelOverride model;
    return model;
}

std::atomic<bool> g_IdleTimerDisabled{false};

// Accepts upper-case hex digits only, matching what NewUUIDText prints; changing the case in one
// of them alone would make kept files look damaged and be replaced.
bool IsUUIDText(const char* text, size_t length)
{
    if (length != 36)
        return false;
    for (size_t i = 0; i < 36; ++i)
    {
        char c = text[i];
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

std::string NewUUIDText()
{
    unsigned char bytes[16] = {};
    if (getrandom(bytes, sizeof(bytes), 0) != ssize_t(sizeof(bytes)))
        UIKitReport("%s", "Vendor identifier: the system random source failed");
    // These two lines stamp the version 4 and variant bits over the random ones: 0xFF in byte 6
    // becomes 0x4F, and 0xFF in byte 8 becomes 0xBF.
    bytes[6] = (unsigned char)((bytes[6] & 0x0F) | 0x40);
    bytes[8] = (unsigned char)((bytes[8] & 0x3F) | 0x80);
    // Sixteen bytes give 32 digits, four dashes make 36, and the terminator needs the last place.
    char text[37];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return std::string(text, 36);
}

// Turns a locale name ("en_GB.UTF-8", "de", "sr@latin") into a language tag.
std::string LanguageTag(std::string_view locale)
{
    // Cuts the encoding and the modifier at whichever comes first: "en_GB.UTF-8" leaves "en_GB",
    // which becomes "en-GB", while "sr@latin" leaves "sr".
    size_t end = locale.find_first_of(".@");
    if (end != std::string_view::npos)
        locale = locale.substr(0, end);
    std::string tag(locale);
    for (char& c : tag)
        if (c == '_')
            c = '-';
    return tag;
}
} // namespace

std::string UIKitMachineModel()
{
    {
        ModelOverride& model = Model();
        std::lock_guard<std::mutex> lock(model.mutex);
        // The text is copied into the result while the lock is still held, so a concurrent
        // override cannot change it midway.
        if (model.set)
            return model.model;
    }
    return UIKitMachineArchitecture();
}

int UIKitUserInterfaceIdiom()
{
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test: "iPad4,1" gives 1, "iPhone5,3" gives 0.
    return UIKitMachineModel().rfind("iPad", 0) == 0 ? 1 : 0;
}

void UIKitSetMachineModelOverride(const char* model)
{
    ModelOverride& state = Model();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.set = model != nullptr;
    state.model.assign(model != nullptr ? model : "");
}

std::string UIKitSystemName()
{
    struct utsname names;
    return uname(&names) == 0 ? std::string(names.sysname) : std::string();
}

std::string UIKitSystemVersion()
{
    struct utsname names;
    return uname(&names) == 0 ? std::string(names.release) : std::string();
}

std::string UIKitMachineArchitecture()
{
    struct utsname names;
    return uname(&names) == 0 ? std::string(names.machine) : std::string();
}

int UIKitProcessorCount()
{
    return int(sysconf(_SC_NPROCESSORS_ONLN));
}

uint64_t UIKitPhysicalMemoryBytes()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf answers -1 for a value it cannot tell, which would turn into a huge number once cast
    // to unsigned.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return uint64_t(pages) * uint64_t(pageSize);
}

namespace
{
// An identifier in the textual UUID form kept in the config folder's file of
// that name; what (the identifier's name) goes into the reports.
std::string KeptIdentifier(const char* fileName, const char* what, bool renew)
{
    std::string folder = UIKitGetFolder(kUIKitFolderConfig);
    std::string path = folder.empty() ? folder : folder + "/" + fileName;
    if (!path.empty() && !renew)
    {
        char text[64] = {};
        int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor >= 0)
        {
            ssize_t length = read(descriptor, text, sizeof(text) - 1);
            close(descriptor);
            // Only the first 36 bytes matter, so a trailing newline in the file does no harm; a
            // shorter or malformed text falls through to a new identifier.
            if (length >= 36 && IsUUIDText(text, 36))
                return std::string(text, 36);
            UIKitReport("The %s file '%s' is unreadable or damaged; a new identifier replaces it", what,
                        path.c_str());
        }
    }
    std::string identifier = NewUUIDText();
    if (path.empty())
        return identifier;
    // Written to a temporary file and renamed, so no reader sees half of it.
    std::string temporary = path + ".tmp";
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The chain stops at the first failure. Flushing before the rename keeps the final name from
    // pointing at contents that have not reached the disk.
    bool ok = descriptor >= 0 && write(descriptor, identifier.c_str(), 36) == 36 && fsync(descriptor) == 0;
    if (descriptor >= 0)
        ok = close(descriptor) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        unlink(temporary.c_str());
        UIKitReport("Could not keep the %s in '%s'", what, path.c_str());
    }
    return identifier;
}

constexpr const char* kAdSupportFrameworkPath = "/System/Library/Frameworks/AdSupport.framework";
bool g_AdSupportInstalled = true;
bool g_AdvertisingTracking = true;
} // namespace

std::string UIKitVendorIdentifier()
{
    return KeptIdentifier("VendorIdentifier", "vendor identifier", false);
}

std::string UIKitASIdentifierManager::AdvertisingIdentifier() const
{
    return KeptIdentifier("AdvertisingIdentifier", "advertising identifier", false);
}

bool UIKitASIdentifierManager::IsAdvertisingTrackingEnabled() const
{
    return g_AdvertisingTracking;
}

UIKitASIdentifierManager* UIKitLoadAdSupportManager(const char* frameworkPath, const char* className)
{
    // One object serves every successful load, so callers must not delete the pointer. Both names
    // have to match exactly.
    static UIKitASIdentifierManager s_Shared;
    if (!g_AdSupportInstalled || frameworkPath == nullptr || className == nullptr ||
        std::strcmp(frameworkPath, kAdSupportFrameworkPath) != 0 ||
        std::strcmp(className, "ASIdentifierManager") != 0)
        return nullptr;
    return &s_Shared;
}

void UIKitSetAdSupportInstalled(bool installed)
{
    g_AdSupportInstalled = installed;
}

void UIKitSetAdvertisingTrackingEnabled(bool enabled)
{
    g_AdvertisingTracking = enabled;
}

void UIKitResetAdvertisingIdentifier()
{
    KeptIdentifier("AdvertisingIdentifier", "advertising identifier", true);
}

std::vector<std::string> UIKitPreferredLanguages()
{
    std::vector<std::string> languages;
    const char* list = std::getenv("LANGUAGE");
    if (list != nullptr && list[0] != '\0')
    {
        std::string_view text(list);
        while (!text.empty())
        {
            // "de::en_GB" gives "de", then an empty piece that is skipped, then "en-GB". Without a
            // colon, substr takes the rest and the loop ends.
            size_t colon = text.find(':');
            std::string_view piece = text.substr(0, colon);
            if (!piece.empty())
                languages.push_back(LanguageTag(piece));
            if (colon == std::string_view::npos)
                break;
            text.remove_prefix(colon + 1);
        }
    }
    if (languages.empty())
    {
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        {
            const char* value = std::getenv(variable);
            if (value == nullptr || value[0] == '\0')
                continue;
            if (std::strcmp(value, "C") != 0 && std::strcmp(value, "POSIX") != 0 &&
                std::strncmp(value, "C.", 2) != 0)
                languages.push_back(LanguageTag(value));
            // The first variable that is not empty decides, even when it names no language:
            // LC_ALL=C with LANG=de_DE gives an empty list rather than "de-DE".
            break;
        }
    }
    return languages;
}

int UIKitInternetReachability()
{
    struct ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return 0;
    int reachability = 0;
    for (struct ifaddrs* item = interfaces; item != nullptr; item = item->ifa_next)
    {
        // getifaddrs may list an interface without an address, so the null check is needed.
        if (item->ifa_addr == nullptr || (item->ifa_flags & IFF_UP) == 0 ||
            (item->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        reachability = 2;
        break;
    }
    freeifaddrs(interfaces);
    return reachability;
}

bool UIKitIdleTimerDisabled()
{
    return g_IdleTimerDisabled.load();
}

void UIKitSetIdleTimerDisabled(bool disabled)
{
    g_IdleTimerDisabled.store(disabled);
}
