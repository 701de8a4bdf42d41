#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/system/GUID.h"
#include "runtime/foundation/system/Hash128.h"

class TypeTree;

// The 20 bytes at the start of a serialized file, always big-endian.
struct SerializedFileHeader
{
    uint32_t metadataSize;
    uint32_t fileSize;
    uint32_t version;
    uint32_t dataOffset; // from version 9
    uint8_t endianness;  // from version 9: 0 little-endian, 1 big-endian
    uint8_t reserved[3];
};
static_assert(sizeof(SerializedFileHeader) == 20, "the header is stored as laid out");

enum SerializedFileConstants : int32_t
{
    kSerializedFileHeaderSize = 20,
    kOldestSerializedFileVersion = 2,
    kNewestSerializedFileVersion = 15,
    kSerializedFileTargetPlatform = 9,
    kSerializedFileCacheBlockSize = 7168,
    // Blocks of a serialized file's cache filled by one read request (two
    // such pieces per open file, 896 KiB): a loading thread parsing one piece
    // while the next is read waits for the read thread a few times per
    // megabyte rather than once per block.
    kSerializedFileBlocksPerRead = 64,
};

// Options of an open file.
enum SerializedFileOptions : uint32_t
{
    kSerializedFileOptionAlwaysSet = 0x100,
    kSerializedFileOptionSwapped = 0x200,
    // Built-in resource files: no engine-version check, every object read gets all hide flags.
    kSerializedFileOptionBuiltinResources = 0x1000000,
};

// The identity of a persistent object within one file: which file (0 = this one,
// n = external n - 1) and its local identifier there.
struct LocalSerializedObjectIdentifier
{
    int32_t localFileIndex = 0;
    int64_t localIdentifier = 0;
    bool operator==(const LocalSerializedObjectIdentifier&) const = default;
};

// One entry of the object table; byte start is already absolute within the stretch.
struct SerializedObjectInfo
{
    int64_t localIdentifier = 0;
    uint32_t byteStart = 0;
    uint32_t byteSize = 0;
    uint32_t typeID = 0;
    uint16_t classID = 0;
    int16_t scriptTypeIndex = -1;
    uint8_t stripped = 0;
};

// A file this one refers to.
struct FileIdentifier
{
    EngineString pathName;
    TavroGUID guid;
    int32_t type = 0;
};

// What the file says about one type key.
struct SerializedType
{
    Hash128 scriptID;
    Hash128 oldTypeHash;
    TypeTree* typeTree = nullptr; // owned; null when the file has none
    int32_t compareState = -1;    // -1 not compared, 0 equal to the current layout, 1 different
};

// The engine's version text as stored in the files it writes and compared when
// a file has no type trees.
const char* GetTavroVersionString();
