#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"

// A level file a test wrote in memory, stored at path and loaded as a scene
// loads it: threaded, then integrated on this thread. Answers the instance IDs
// of its objects in file order (empty when the file could not be stored).
inline std::vector<int32_t> StoreAndLoadLevel(const std::string& path, const dynamic_array<uint8_t>& file)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return {};
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !written)
        return {};
    LoadProgress progress;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    GetPersistentManager().LoadFileCompletelyThreaded(path.c_str(), nullptr, &ids, -1,
                                                      kLoadFilePreallocateAndNonPersistent, progress);
    GetPersistentManager().IntegrateAllThreadedObjects();
    return std::vector<int32_t>(ids.begin(), ids.end());
}
