#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"

class ArchiveRecordReader;
class FileAccessor;

// The four signatures an archive can begin with.
enum ArchiveSignature : int
{
    kArchiveSignatureUnknown = -1,
    kArchiveSignatureFS = 0,      // "TavroFS": the current form
    kArchiveSignatureWeb = 1,     // "TavroWeb": legacy LZMA stream, or the current form (version 6)
    kArchiveSignatureRaw = 2,     // "TavroRaw": legacy uncompressed stream
    kArchiveSignatureArchive = 3, // "TavroArchive": legacy tables form
};

constexpr char kArchiveSignatureFSText[] = "TavroFS";
constexpr char kArchiveSignatureWebText[] = "TavroWeb";
constexpr char kArchiveSignatureRawText[] = "TavroRaw";
constexpr char kArchiveSignatureArchiveText[] = "TavroArchive";
constexpr uint64_t kArchiveLongestSignature = sizeof(kArchiveSignatureArchiveText) - 1;

ArchiveSignature ClassifyArchiveSignature(const char* text);

// Header flags.
enum ArchiveHeaderFlags : uint32_t
{
    kArchiveBlocksInfoKindMask = 0x3F, // compression kind of the blocks-info record
    kArchiveHasDirectory = 0x40,       // the directory follows the block list
    kArchiveBlocksInfoAtEnd = 0x80,    // the blocks-info record follows the data
    kArchiveWebSignature = 0x100,      // written under the "TavroWeb" signature
};

constexpr uint32_t kArchiveCurrentVersion = 6;
constexpr uint32_t kArchiveLegacyMaxVersion = 5;
constexpr uint64_t kArchiveInvalidPosition = UINT64_MAX;

// The archive header as held in memory: the current form's fields, onto which
// the legacy forms are mapped when read. Big-endian in the file.
struct ArchiveStorageHeader
{
    EngineString m_Signature;
    uint32_t m_Version = 0;
    EngineString m_VersionFamily;
    EngineString m_EngineRevision;
    uint64_t m_TotalSize = 0; // whole archive in bytes; 0 when a legacy form does not say
    // For "TavroArchive", "TavroWeb" and "TavroRaw" both hold the data position.
    uint32_t m_CompressedBlocksInfoSize = 0;
    uint32_t m_UncompressedBlocksInfoSize = 0;
    uint32_t m_Flags = 0;

    // "TavroFS", version 6, "5.x.x", the engine's revision, sizes 0, flags 0.
    void InitDefault();
    // Reads and classifies the signature (ArchiveReadResult).
    int ReadSignature(ArchiveRecordReader& reader);
    // Reads the current form's fields after the signature (ArchiveReadResult).
    int Read(ArchiveRecordReader& reader);
    bool Write(FileAccessor& accessor) const;

    uint64_t Size() const;
    uint64_t BlocksInfoPosition() const;
    uint64_t DataPosition() const;
    // Leading bytes that must be present before the block list can be read.
    uint64_t BlocksInfoEnd() const;

    ArchiveSignature Signature() const { return ClassifyArchiveSignature(m_Signature.c_str()); }
    bool IsWebOrRaw() const;
    bool IsRawOrArchive() const;
    uint32_t BlocksInfoCompression() const { return m_Flags & kArchiveBlocksInfoKindMask; }
};

// The engine revision written into new archives.
const char* GetArchiveEngineRevision();
