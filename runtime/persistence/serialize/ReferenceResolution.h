#pragma once

#include <cstdint>

// How a reference field turns an instance ID into the (file ID, path ID) pair a
// serialized file stores, and back. The persistent manager installs its
// mapping; until it does, no instance ID has a mapping ({0, 0}) and a path ID
// of 0 gives instance ID 0.
struct FileAndLocalID
{
    int32_t fileID = 0;
    int64_t localID = 0;
};

struct ReferenceResolver
{
    FileAndLocalID (*instanceIDToFileAndLocalID)(int32_t instanceID) = nullptr;
    int32_t (*fileAndLocalIDToInstanceID)(FileAndLocalID reference) = nullptr;
};

void SetReferenceResolver(const ReferenceResolver& resolver);
FileAndLocalID ResolveInstanceIDToFileAndLocalID(int32_t instanceID);
int32_t ResolveFileAndLocalIDToInstanceID(FileAndLocalID reference);
