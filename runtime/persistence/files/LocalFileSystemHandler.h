#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/persistence/files/FileSystemHandler.h"

// The handler of the device's own files; it also supplies the application's
// folder roots.
class LocalFileSystemHandler : public FileSystemHandler
{
public:
    ~LocalFileSystemHandler() override = default;

    virtual EngineString GetLocalApplicationPath() = 0;
    virtual EngineString GetLocalContentsPath() = 0;
    virtual EngineString GetLocalManagedPath() = 0;
    virtual EngineString GetLocalDataPath() = 0;
    virtual EngineString GetLocalCachePath() = 0;
    virtual EngineString GetLocalPersistentPath() = 0;
    virtual EngineString GetLocalUserConfigPath() = 0;
    virtual EngineString GetLocalAuxiliaryPath() = 0;
    virtual bool GetLocalAuxiliaryFlag() = 0;
    // Bytes available to the user on the volume of path.
    virtual bool GetLocalFreeSpace(const char* path, uint64_t& bytes) = 0;
};
