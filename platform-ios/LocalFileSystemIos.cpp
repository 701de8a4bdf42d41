#include "platform-ios/LocalFileSystemIos.h"

#include "platform-ios/DeviceInfo.h"
#include "runtime/persistence/files/FileSystemEntry.h"

bool LocalFileSystemiPhone::SetFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values)
{
    LocalFileSystemPosix::SetFileFlags(entry, mask, values);
    return SetFileBackupFlags(entry.m_Path, mask, values);
}

EngineString LocalFileSystemiPhone::GetLocalApplicationPath()
{
    const char* bundle = TavroGetBundlePath();
    return EngineString(bundle != nullptr ? bundle : "");
}

EngineString LocalFileSystemiPhone::GetLocalContentsPath()
{
    return GetLocalApplicationPath();
}

EngineString LocalFileSystemiPhone::GetLocalCachePath()
{
    const char* caches = TavroGetCachesPath();
    return EngineString(caches != nullptr ? caches : "");
}
