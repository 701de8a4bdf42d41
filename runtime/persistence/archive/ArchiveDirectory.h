#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include <vector>

#include "runtime/foundation/memory/LabelAllocator.h"

class ArchiveRecordReader;
class FileAccessor;
struct ArchiveStorageHeader;

enum ArchiveNodeFlags : uint32_t
{
    kArchiveNodeDirectory = 1,
    kArchiveNodeSerializedFile = 4, // a scene or asset file
};

// A named file of the archive: a range of the uncompressed data space.
struct ArchiveNode
{
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;
    uint32_t m_Flags = 0;
    EngineString m_Path;
};

// Nodes hold strings, which the engine's dynamic array cannot move bytewise,
// so node lists are standard vectors over the labelled allocator.
using ArchiveNodeArray = std::vector<ArchiveNode, LabelAllocator<ArchiveNode, kMemFile>>;

struct ArchiveDirectory
{
    ArchiveNodeArray m_Nodes;

    uint64_t GetSerializedSize() const;
    // The legacy directory for "TavroRaw" and "TavroWeb", invalid for
    // "TavroArchive", the current directory otherwise (ArchiveReadResult).
    int Read(ArchiveRecordReader& reader, const ArchiveStorageHeader& header);
    bool Write(FileAccessor& accessor) const;
};

// The current directory (count, then offset, size, flags and path per node).
int ReadArchiveNodes(ArchiveRecordReader& reader, ArchiveNodeArray& nodes);
// The legacy directory (count, then path, offset and size per node).
int ReadLegacyArchiveNodes(ArchiveRecordReader& reader, ArchiveNodeArray& nodes);
// Node flags a legacy directory implies: serialized file when the extension
// of the path's last component is empty, "assets" or "sharedAssets".
uint32_t LegacyNodeFlags(const char* path);
