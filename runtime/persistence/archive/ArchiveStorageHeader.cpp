/*
 * Reads, writes and locates the parts of an archive header. ReadSignature comes first: Read starts
 * right behind the signature and accepts only the current form, while for a legacy signature the
 * flags are prepared and a separate parser fills in the rest. The position methods then derive
 * from the sizes and flags where the block list and the data lie, counted from the start of the
 * archive. The signature is kept as text and classified again on each query, so changing the text
 * changes the layout that later calls compute.
 */
#include "runtime/persistence/archive/ArchiveStorageHeader.h"

#include <cstring>

#include "runtime/persistence/archive/ArchiveRecordIO.h"
#include "runtime/persistence/files/FileAccessor.h"

#ifndef TAVRO_VERSION_STRING
#define TAVRO_VERSION_STRING "1.0.0t1"
#endif

namespace
{
struct SignatureName
{
    const char* text;
    ArchiveSignature signature;
};

constexpr SignatureName kSignatureNames[] = {
    {kArchiveSignatureFSText, kArchiveSignatureFS},
    {kArchiveSignatureWebText, kArchiveSignatureWeb},
    {kArchiveSignatureRawText, kArchiveSignatureRaw},
    {kArchiveSignatureArchiveText, kArchiveSignatureArchive},
};

// The compression kind (0x3F) and the directory bit (0x40). Bits from 0x80 up, the web flag among
// them, survive the clearing.
constexpr uint32_t kSignatureClearedBits = 0x7F;
// Eight characters and the terminator, the same for "TavroWeb" and "TavroRaw".
constexpr uint64_t kLegacyStreamedSignatureSize = 9;
} // namespace

ArchiveSignature ClassifyArchiveSignature(const char* text)
{
    // The whole text must match, case included: "TavroFS2" is unknown, not the current form.
    for (const SignatureName& name : kSignatureNames)
        if (std::strcmp(text, name.text) == 0)
            return name.signature;
    return kArchiveSignatureUnknown;
}

const char* GetArchiveEngineRevision()
{
    return TAVRO_VERSION_STRING;
}

void ArchiveStorageHeader::InitDefault()
{
    m_Signature = kArchiveSignatureFSText;
    m_Version = kArchiveCurrentVersion;
    m_VersionFamily = "5.x.x";
    m_EngineRevision = GetArchiveEngineRevision();
    m_TotalSize = 0;
    m_CompressedBlocksInfoSize = 0;
    m_UncompressedBlocksInfoSize = 0;
    m_Flags = 0;
}

// On success the reader stands just behind the signature's terminator, where both Read and the
// legacy parsers begin.
int ArchiveStorageHeader::ReadSignature(ArchiveRecordReader& reader)
{
    // A signature cut off by the end of the source matches none of the four.
    if (!reader.ReadCString(m_Signature))
        return kArchiveReadInvalid;
    switch (Signature())
    {
    case kArchiveSignatureFS:
        return kArchiveReadOK;
    case kArchiveSignatureArchive:
    case kArchiveSignatureRaw:
        m_Flags = (m_Flags & ~kSignatureClearedBits) | kArchiveHasDirectory;
        return kArchiveReadOK;
    case kArchiveSignatureWeb:
    {
        uint64_t afterSignature = reader.Position();
        uint32_t version = 0;
        // Two forms share this signature, so the version behind it decides. Version 6 is renamed
        // to the current form, and the flag keeps the trace of the text really read, which Size
        // needs.
        if (reader.ReadU32(version) && version == kArchiveCurrentVersion)
        {
            m_Signature = kArchiveSignatureFSText;
            m_Flags |= kArchiveWebSignature;
        }
        // The version was only peeked at; whoever parses the fields next reads it again.
        reader.Seek(afterSignature);
        m_Flags &= ~kSignatureClearedBits;
        return kArchiveReadOK;
    }
    default:
        return kArchiveReadInvalid;
    }
}

int ArchiveStorageHeader::Read(ArchiveRecordReader& reader)
{
    if (Signature() != kArchiveSignatureFS)
        return kArchiveReadInvalid;
    // Reading m_Flags below overwrites what ReadSignature set, so the web flag is put aside first.
    uint32_t webFlag = m_Flags & kArchiveWebSignature;
    // The chain stops at the first field that is cut off, with the earlier ones already changed,
    // so a new attempt has to begin at the signature again.
    if (!reader.ReadU32(m_Version) || !reader.ReadCString(m_VersionFamily) ||
        !reader.ReadCString(m_EngineRevision) || !reader.ReadU64(m_TotalSize) ||
        !reader.ReadU32(m_CompressedBlocksInfoSize) || !reader.ReadU32(m_UncompressedBlocksInfoSize) ||
        !reader.ReadU32(m_Flags))
        return kArchiveReadShort;
    // A header read under the "TavroWeb" signature keeps its layout whatever
    // its stored flags say.
    m_Flags |= webFlag;
    if (m_Version > kArchiveCurrentVersion || m_CompressedBlocksInfoSize > m_UncompressedBlocksInfoSize)
        return kArchiveReadInvalid;
    return kArchiveReadOK;
}

bool ArchiveStorageHeader::Write(FileAccessor& accessor) const
{
    // Same field order as Read. The chain ends at the first write that fails, so false can leave
    // part of a header in the file.
    return WriteCString(accessor, m_Signature.c_str()) && WriteBigEndianU32(accessor, m_Version) &&
           WriteCString(accessor, m_VersionFamily.c_str()) &&
           WriteCString(accessor, m_EngineRevision.c_str()) && WriteBigEndianU64(accessor, m_TotalSize) &&
           WriteBigEndianU32(accessor, m_CompressedBlocksInfoSize) &&
           WriteBigEndianU32(accessor, m_UncompressedBlocksInfoSize) && WriteBigEndianU32(accessor, m_Flags);
}

uint64_t ArchiveStorageHeader::Size() const
{
    // Three terminators and 4 + 8 + 4 + 4 + 4 bytes of integers; under the web
    // signature the layout is that of the 8-character signature plus one
    // further zero byte, whatever the signature held in memory.
    if ((m_Flags & kArchiveWebSignature) != 0)
        return m_VersionFamily.size() + m_EngineRevision.size() + 36;
    // With "TavroFS", "5.x.x" and "1.0.0t1" this is 7 + 5 + 7 + 27 = 46; under the web signature
    // the same strings give 5 + 7 + 36 = 48.
    return m_Signature.size() + m_VersionFamily.size() + m_EngineRevision.size() + 27;
}

uint64_t ArchiveStorageHeader::BlocksInfoPosition() const
{
    if ((m_Flags & kArchiveBlocksInfoAtEnd) != 0)
    {
        // The record ends where the archive ends: a total of 1000 with 100 stored bytes puts it at
        // 900. With a total smaller than the record the subtraction would wrap.
        if (m_TotalSize == 0 || m_TotalSize < m_CompressedBlocksInfoSize)
            return kArchiveInvalidPosition;
        return m_TotalSize - m_CompressedBlocksInfoSize;
    }
    if (IsWebOrRaw())
        return kLegacyStreamedSignatureSize;
    return Size();
}

uint64_t ArchiveStorageHeader::DataPosition() const
{
    switch (Signature())
    {
    case kArchiveSignatureArchive:
    case kArchiveSignatureWeb:
    case kArchiveSignatureRaw:
        return m_CompressedBlocksInfoSize;
    default:
        if ((m_Flags & kArchiveBlocksInfoAtEnd) != 0)
            return Size();
        return Size() + m_CompressedBlocksInfoSize;
    }
}

uint64_t ArchiveStorageHeader::BlocksInfoEnd() const
{
    // Zero means that no count can be named, not that no bytes are needed.
    if ((m_Flags & kArchiveBlocksInfoAtEnd) != 0 && m_TotalSize == 0)
        return 0;
    if (IsWebOrRaw())
        return m_CompressedBlocksInfoSize;
    // For a record at the end the sum is the total size (900 + 100 = 1000), so the whole archive
    // must be present.
    uint64_t position = BlocksInfoPosition();
    if (position == kArchiveInvalidPosition)
        return 0;
    return position + m_CompressedBlocksInfoSize;
}

bool ArchiveStorageHeader::IsWebOrRaw() const
{
    ArchiveSignature signature = Signature();
    return signature == kArchiveSignatureWeb || signature == kArchiveSignatureRaw;
}

bool ArchiveStorageHeader::IsRawOrArchive() const
{
    ArchiveSignature signature = Signature();
    return signature == kArchiveSignatureRaw || signature == kArchiveSignatureArchive;
}
