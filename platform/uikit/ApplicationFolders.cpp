/*
 * Works out per-user application folders from environment variables, creates them on request and
 * marks paths as excluded from backup. UIKitGetFolder takes a stored override if there is one,
 * else a default, and makes the folder before returning its path. Overrides are shared by the
 * whole process and guarded by a mutex. An empty string means that no folder could be determined.
 */
#include "platform/uikit/ApplicationFolders.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <mutex>

namespace
{
const char kApplicationFolderName[] = "tavro3d";
// Linux lets ordinary processes set their own extended attributes only under the "user." prefix.
const char kBackupAttribute[] = "user.com.apple.MobileBackup";

struct FolderOverrides
{
    std::mutex mutex;
    std::string paths[kUIKitFolderCount];
    bool set[kUIKitFolderCount] = {};
};

FolderOverrides& Overrides()
{
    // Built on first use, so it is ready even for calls made during static initialisation.
    static FolderOverrides overrides;
    return overrides;
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "");
}

// $variable when set and absolute, else the home folder joined with fallback.
std::string BaseDirectory(const char* variable, const char* fallback)
{
    // A relative value is ignored. With HOME=/home/u and XDG_CACHE_HOME=cache, the result is
    // /home/u/.cache.
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/')
        return std::string(value);
    std::string home = HomeFolder();
    if (home.empty())
        return std::string();
    return home + "/" + fallback;
}

std::string ExecutableFolder()
{
    char path[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for it.
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr)
        return std::string();
    // For a program directly under the root, cutting at the slash would leave an empty string.
    if (slash == path)
        return std::string("/");
    *slash = '\0';
    return std::string(path);
}

std::string DefaultFolder(UIKitFolder folder)
{
    switch (folder)
    {
    case kUIKitFolderBundle:
        return ExecutableFolder();
    case kUIKitFolderDocuments:
    {
        std::string base = BaseDirectory("XDG_DATA_HOME", ".local/share");
        return base.empty() ? base : base + "/" + kApplicationFolderName + "/Documents";
    }
    case kUIKitFolderLibrary:
    {
        std::string base = BaseDirectory("XDG_DATA_HOME", ".local/share");
        return base.empty() ? base : base + "/" + kApplicationFolderName + "/Library";
    }
    case kUIKitFolderCaches:
    {
        std::string base = BaseDirectory("XDG_CACHE_HOME", ".cache");
        return base.empty() ? base : base + "/" + kApplicationFolderName;
    }
    case kUIKitFolderTemporary:
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string base(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp");
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        char suffix[32];
        // The temporary folder is usually shared between users, so the user id keeps their folders
        // apart, as in /tmp/tavro3d-1000.
        std::snprintf(suffix, sizeof(suffix), "-%u", unsigned(getuid()));
        return base + "/" + kApplicationFolderName + suffix;
    }
    case kUIKitFolderConfig:
    {
        std::string base = BaseDirectory("XDG_CONFIG_HOME", ".config");
        return base.empty() ? base : base + "/" + kApplicationFolderName;
    }
    default:
        return std::string();
    }
}
} // namespace

// Creates each missing parent in turn: "/a/b" makes "/a", then "/a/b". Searching from p + 1 steps
// over the slash already handled. EEXIST is accepted on the way, even for a plain file, so the
// closing stat decides whether path really is a directory.
bool UIKitMakeFolders(const char* path, unsigned mode)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    std::string partial;
    const char* p = path;
    while (*p != '\0')
    {
        const char* slash = std::strchr(p + 1, '/');
        size_t length = slash != nullptr ? size_t(slash - path) : std::strlen(path);
        partial.assign(path, length);
        if (!partial.empty() && partial != "/" && mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
            return false;
        if (slash == nullptr)
            break;
        p = slash;
    }
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

std::string UIKitGetFolder(UIKitFolder folder)
{
    if (folder < 0 || folder >= kUIKitFolderCount)
        return std::string();
    std::string path;
    {
        FolderOverrides& overrides = Overrides();
        // The lock covers only the copy of the override, not the file system work that follows.
        std::lock_guard<std::mutex> lock(overrides.mutex);
        if (overrides.set[folder])
            path = overrides.paths[folder];
    }
    // An override set to an empty string also ends up at the default.
    if (path.empty())
        path = DefaultFolder(folder);
    // The bundle folder is where the executable lies, so it is never created here, even when
    // overridden.
    if (!path.empty() && folder != kUIKitFolderBundle)
        UIKitMakeFolders(path.c_str(), 0700);
    return path;
}

void UIKitSetFolderOverride(UIKitFolder folder, const char* path)
{
    if (folder < 0 || folder >= kUIKitFolderCount)
        return;
    FolderOverrides& overrides = Overrides();
    std::lock_guard<std::mutex> lock(overrides.mutex);
    // A null path removes the override.
    overrides.set[folder] = path != nullptr;
    overrides.paths[folder].assign(path != nullptr ? path : "");
}

bool UIKitSetExcludedFromBackup(const char* path, bool exclude)
{
    if (exclude)
    {
        const unsigned char value = 1;
        // Flags of 0 create the attribute or replace an existing one, so repeated calls succeed
        // alike.
        return setxattr(path, kBackupAttribute, &value, 1, 0) == 0;
    }
    return removexattr(path, kBackupAttribute) == 0;
}

bool UIKitIsExcludedFromBackup(const char* path)
{
    unsigned char value = 0;
    // A missing attribute or a value longer than one byte makes getxattr fail, which reads as not
    // excluded.
    return getxattr(path, kBackupAttribute, &value, 1) == 1 && value == 1;
}

const char* UIKitBackupAttributeName()
{
    return kBackupAttribute;
}
