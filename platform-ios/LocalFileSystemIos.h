#pragma once

#include "runtime/persistence/files/LocalFileSystemPosix.h"

// The local handler with the application shell's folder roots: the bundle is
// the application folder, the shell names the caches folder, and file flags
// 1 and 8 keep a path out of device backups.
class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    ~LocalFileSystemiPhone() override = default;

    bool SetFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values) override;
    EngineString GetLocalApplicationPath() override;
    EngineString GetLocalContentsPath() override;
    EngineString GetLocalCachePath() override;
};
