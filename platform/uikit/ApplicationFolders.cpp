#include "platform/uikit/ApplicationFolders.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "runtime/foundation/threads/Mutex.h"

namespace
{
const char kApplicationFolderName[] = "tavro3d";
const char kBackupAttribute[] = "user.com.apple.MobileBackup";

struct FolderOverrides
{
    Mutex mutex;
    EngineString paths[kUIKitFolderCount];
    bool set[kUIKitFolderCount] = {};
};

FolderOverrides& Overrides()
{
    static FolderOverrides overrides;
    return overrides;
}

EngineString HomeFolder()
{
    const char* home = std::getenv("HOME");
    return EngineString(home != nullptr ? home : "");
}

// $variable when set and absolute, else the home folder joined with fallback.
EngineString BaseDirectory(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/')
        return EngineString(value);
    EngineString home = HomeFolder();
    if (home.empty())
        return EngineString();
    return home + "/" + fallback;
}

EngineString ExecutableFolder()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return EngineString();
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr)
        return EngineString();
    if (slash == path)
        return EngineString("/");
    *slash = '\0';
    return EngineString(path);
}

EngineString DefaultFolder(UIKitFolder folder)
{
    switch (folder)
    {
    case kUIKitFolderBundle:
        return ExecutableFolder();
    case kUIKitFolderDocuments:
    {
        EngineString base = BaseDirectory("XDG_DATA_HOME", ".local/share");
        return base.empty() ? base : base + "/" + kApplicationFolderName + "/Documents";
    }
    case kUIKitFolderLibrary:
    {
        EngineString base = BaseDirectory("XDG_DATA_HOME", ".local/share");
        return base.empty() ? base : base + "/" + kApplicationFolderName + "/Library";
    }
    case kUIKitFolderCaches:
    {
        EngineString base = BaseDirectory("XDG_CACHE_HOME", ".cache");
        return base.empty() ? base : base + "/" + kApplicationFolderName;
    }
    case kUIKitFolderTemporary:
    {
        const char* tmp = std::getenv("TMPDIR");
        EngineString base(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp");
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        char suffix[32];
        std::snprintf(suffix, sizeof(suffix), "-%u", unsigned(getuid()));
        return base + "/" + kApplicationFolderName + suffix;
    }
    case kUIKitFolderConfig:
    {
        EngineString base = BaseDirectory("XDG_CONFIG_HOME", ".config");
        return base.empty() ? base : base + "/" + kApplicationFolderName;
    }
    default:
        return EngineString();
    }
}
} // namespace

bool UIKitMakeFolders(const char* path, unsigned mode)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    EngineString partial;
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

EngineString UIKitGetFolder(UIKitFolder folder)
{
    if (folder < 0 || folder >= kUIKitFolderCount)
        return EngineString();
    EngineString path;
    {
        FolderOverrides& overrides = Overrides();
        AutoLock lock(overrides.mutex);
        if (overrides.set[folder])
            path = overrides.paths[folder];
    }
    if (path.empty())
        path = DefaultFolder(folder);
    if (!path.empty() && folder != kUIKitFolderBundle)
        UIKitMakeFolders(path.c_str(), 0700);
    return path;
}

void UIKitSetFolderOverride(UIKitFolder folder, const char* path)
{
    if (folder < 0 || folder >= kUIKitFolderCount)
        return;
    FolderOverrides& overrides = Overrides();
    AutoLock lock(overrides.mutex);
    overrides.set[folder] = path != nullptr;
    overrides.paths[folder].assign(path != nullptr ? path : "");
}

bool UIKitSetExcludedFromBackup(const char* path, bool exclude)
{
    if (exclude)
    {
        const unsigned char value = 1;
        return setxattr(path, kBackupAttribute, &value, 1, 0) == 0;
    }
    return removexattr(path, kBackupAttribute) == 0;
}

bool UIKitIsExcludedFromBackup(const char* path)
{
    unsigned char value = 0;
    return getxattr(path, kBackupAttribute, &value, 1) == 1 && value == 1;
}

const char* UIKitBackupAttributeName()
{
    return kBackupAttribute;
}
