#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <lz4.h>
#include <lz4hc.h>
#include <lzma.h>

#include <gtest/gtest.h>

#include "runtime/persistence/archive/ArchiveStorageReader.h"
#include "runtime/persistence/archive/ArchiveStorageWriter.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/MemoryFile.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

using Bytes = std::vector<uint8_t>;

// Bytes that compress well but are not trivial: runs of a slowly changing
// pattern with a few seeded random bytes.
inline Bytes PatternBytes(size_t size, uint32_t seed)
{
    Bytes bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1103515245u + 12345u;
        bytes[i] = (i % 97 == 0) ? uint8_t(state >> 24) : uint8_t((i / 64) + seed);
    }
    return bytes;
}

// Bytes LZ4 cannot shrink.
inline Bytes NoiseBytes(size_t size, uint32_t seed)
{
    Bytes bytes(size);
    uint64_t state = seed + 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < size; ++i)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bytes[i] = uint8_t(state);
    }
    return bytes;
}

// Builds big-endian records byte by byte.
class ByteBuilder
{
public:
    ByteBuilder& U8(uint8_t value)
    {
        m_Bytes.push_back(value);
        return *this;
    }
    ByteBuilder& U16(uint16_t value) { return Big(value, 2); }
    ByteBuilder& U32(uint32_t value) { return Big(value, 4); }
    ByteBuilder& U64(uint64_t value) { return Big(value, 8); }
    ByteBuilder& Str(const std::string& text)
    {
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        m_Bytes.push_back(0);
        return *this;
    }
    ByteBuilder& Raw(const Bytes& bytes)
    {
        m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    ByteBuilder& Zeros(size_t count)
    {
        m_Bytes.insert(m_Bytes.end(), count, 0);
        return *this;
    }
    // Overwrites a u32 already written at offset.
    void PatchU32(size_t offset, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes[offset + i] = uint8_t(value >> (8 * (3 - i)));
    }
    size_t Size() const { return m_Bytes.size(); }
    const Bytes& Get() const { return m_Bytes; }

private:
    ByteBuilder& Big(uint64_t value, int width)
    {
        for (int i = width - 1; i >= 0; --i)
            m_Bytes.push_back(uint8_t(value >> (8 * i)));
        return *this;
    }
    Bytes m_Bytes;
};

// Raw LZMA block as the archive stores it: 5 property bytes and the stream.
// The LZMA block of the data, compressed once per process: the tests feed
// the same inputs on every repeat (the stress runs repeat the converter's
// threaded tests many times over), and compressing them again was three
// quarters of each run, none of it what a test checks.
inline Bytes LzmaBlock(const Bytes& data)
{
    static std::mutex mutex;
    static std::map<Bytes, Bytes> compressed;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = compressed.find(data);
        if (found != compressed.end())
            return found->second;
    }
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    options.dict_size = 1 << 20;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    uint8_t properties[5];
    const lzma_ret encoded = lzma_properties_encode(&filters[0], properties);
    EXPECT_EQ(encoded, LZMA_OK);
    Bytes out(data.size() + data.size() / 2 + 1024);
    size_t position = 0;
    const lzma_ret written =
        lzma_raw_buffer_encode(filters, nullptr, data.data(), data.size(), out.data(), &position, out.size());
    EXPECT_EQ(written, LZMA_OK);
    out.resize(position);
    Bytes block;
    block.reserve(5 + out.size());
    for (uint8_t property : properties)
        block.push_back(property);
    block.insert(block.end(), out.begin(), out.end());
    // A failed compression is not kept: each test that asks for it fails.
    if (encoded == LZMA_OK && written == LZMA_OK)
    {
        std::lock_guard<std::mutex> lock(mutex);
        compressed.emplace(data, block);
    }
    return block;
}

// The LZMA-alone layout of a legacy web stream: properties, an 8-byte size
// (little-endian, as the alone layout has it) and the stream.
inline Bytes LzmaAloneStream(const Bytes& data)
{
    Bytes block = LzmaBlock(data);
    Bytes alone;
    for (size_t i = 0; i < 5; ++i)
        alone.push_back(block[i]);
    for (int i = 0; i < 8; ++i)
        alone.push_back(uint8_t(uint64_t(data.size()) >> (8 * i)));
    alone.insert(alone.end(), block.begin() + 5, block.end());
    return alone;
}

inline Bytes Lz4HCBlock(const Bytes& data)
{
    Bytes out(LZ4_compressBound(int(data.size())));
    int size = LZ4_compress_HC(reinterpret_cast<const char*>(data.data()),
                               reinterpret_cast<char*>(out.data()), int(data.size()), int(out.size()), 9);
    out.resize(size > 0 ? size_t(size) : 0);
    return out;
}

inline bool WriteWholeFile(const std::string& path, const Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

inline Bytes ReadWholeFile(const std::string& path)
{
    Bytes bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

// One node of a test archive and the bytes it holds.
struct TestNode
{
    std::string path;
    Bytes data;
    uint32_t flags = 0;
};

// The legacy directory at the start of a "TavroWeb"/"TavroRaw" stream,
// followed by the nodes' bytes.
inline Bytes LegacyStream(const std::vector<TestNode>& nodes)
{
    size_t directorySize = 4;
    for (const TestNode& node : nodes)
        directorySize += node.path.size() + 1 + 8;
    ByteBuilder builder;
    builder.U32(uint32_t(nodes.size()));
    size_t offset = directorySize;
    for (const TestNode& node : nodes)
    {
        builder.Str(node.path).U32(uint32_t(offset)).U32(uint32_t(node.data.size()));
        offset += node.data.size();
    }
    for (const TestNode& node : nodes)
        builder.Raw(node.data);
    return builder.Get();
}

// A legacy streamed archive ("TavroWeb" with an LZMA-alone stream, or
// "TavroRaw" stored) of the given version.
inline Bytes LegacyStreamedArchive(const std::string& signature, uint32_t version,
                                   const std::vector<TestNode>& nodes)
{
    Bytes stream = LegacyStream(nodes);
    Bytes stored = signature == "TavroWeb" ? LzmaAloneStream(stream) : stream;
    ByteBuilder builder;
    builder.Str(signature).U32(version).Str("5.x.x").Str("legacy");
    if (version >= 4)
        builder.Zeros(16).U32(0);
    builder.U32(0);
    size_t headerSizeAt = builder.Size();
    builder.U32(0).U32(1).U32(1).U32(uint32_t(stored.size())).U32(uint32_t(stream.size()));
    size_t fileSizeAt = builder.Size();
    if (version >= 2)
        builder.U32(0);
    if (version >= 3)
        builder.U32(0);
    size_t headerSize = builder.Size();
    builder.PatchU32(headerSizeAt, uint32_t(headerSize));
    if (version >= 2)
        builder.PatchU32(fileSizeAt, uint32_t(headerSize + stored.size()));
    builder.Raw(stored);
    return builder.Get();
}

// Writes nodes one after another into one archive through the engine's
// writer: chunked blocks of kind (LZ4 or stored) or one streamed stored block.
struct WriterLayout
{
    bool blocksInfoAtStart = false;
    bool webSignature = false;
    bool streamed = false;
    uint32_t kind = 2;
    uint32_t chunkSize = 4096;
};

inline bool WriteTestArchive(const std::string& path, const std::vector<TestNode>& nodes,
                             const WriterLayout& layout, uint32_t* crcOut = nullptr)
{
    ArchiveStorageWriter writer;
    if (!writer.Initialize(path.c_str(), layout.blocksInfoAtStart, layout.webSignature))
        return false;
    bool begun = layout.streamed ? writer.BeginStreamedBlock(layout.kind, 1)
                                 : writer.BeginBlock(layout.kind, 1, layout.chunkSize);
    if (!begun)
        return false;
    uint64_t offset = 0;
    for (const TestNode& node : nodes)
    {
        if (!writer.Write(node.data.data(), node.data.size()) ||
            !writer.AddNode(node.path.c_str(), node.flags, offset, node.data.size()))
            return false;
        offset += node.data.size();
    }
    uint32_t crc = 0;
    if (!writer.Finish(crc))
        return false;
    if (crcOut != nullptr)
        *crcOut = crc;
    return true;
}

// An archive held in memory, readable through an entry without a path. The
// entry must outlive every reader opened on it.
class MemoryArchive
{
public:
    explicit MemoryArchive(const Bytes& bytes) : m_Bytes(bytes)
    {
        CreateMemoryFileEntry(m_Entry, kMemFile, kFileOpenRead, m_Bytes.empty() ? nullptr : m_Bytes.data(),
                              m_Bytes.size(), false);
    }
    const FileSystemEntry& Entry() const { return m_Entry; }

private:
    Bytes m_Bytes;
    FileSystemEntry m_Entry;
};

// Reader made the way the engine makes one; released on scope exit.
class ReaderHandle
{
public:
    ReaderHandle() : m_Reader(TavroNew<ArchiveStorageReader>(kMemFile)) {}
    ~ReaderHandle() { ThreadSharedObject::Release(m_Reader, kMemFile); }
    ReaderHandle(const ReaderHandle&) = delete;
    ReaderHandle& operator=(const ReaderHandle&) = delete;
    ArchiveStorageReader* operator->() const { return m_Reader; }
    ArchiveStorageReader& operator*() const { return *m_Reader; }
    ArchiveStorageReader* Get() const { return m_Reader; }

private:
    ArchiveStorageReader* m_Reader;
};

// Reads a whole node of a reader's directory; false when the read fails or
// falls short.
inline bool ReadNode(ArchiveStorageReader& reader, const ArchiveNode& node, Bytes& out)
{
    out.assign(node.m_Size, 0);
    uint64_t done = 0;
    while (done < node.m_Size)
    {
        uint64_t got = 0;
        if (!reader.Read(node.m_Offset + done, node.m_Size - done, out.data() + done, got) || got == 0)
            return false;
        done += got;
    }
    return true;
}

inline const ArchiveNode* FindNode(const ArchiveStorageReader& reader, const std::string& path)
{
    for (const ArchiveNode& node : reader.GetDirectory())
        if (node.m_Path.c_str() == path)
            return &node;
    return nullptr;
}

// A block as it is to be stored in a hand-made archive.
struct RawBlock
{
    uint16_t flags;
    Bytes stored;
    uint32_t uncompressedSize;
};

struct RawNode
{
    std::string path;
    uint64_t offset;
    uint64_t size;
    uint32_t flags;
};

// A current-form archive with the blocks info (stored) after the header.
inline Bytes CurrentFormArchive(const std::vector<RawBlock>& blocks, const std::vector<RawNode>& nodes)
{
    ByteBuilder record;
    record.Zeros(16).U32(uint32_t(blocks.size()));
    for (const RawBlock& block : blocks)
        record.U32(block.uncompressedSize).U32(uint32_t(block.stored.size())).U16(block.flags);
    record.U32(uint32_t(nodes.size()));
    for (const RawNode& node : nodes)
        record.U64(node.offset).U64(node.size).U32(node.flags).Str(node.path);
    size_t dataSize = 0;
    for (const RawBlock& block : blocks)
        dataSize += block.stored.size();
    ByteBuilder archive;
    size_t headerSize = 8 + 4 + 6 + 2 + 8 + 12;
    archive.Str("TavroFS").U32(6).Str("5.x.x").Str("t").U64(headerSize + record.Size() + dataSize);
    archive.U32(uint32_t(record.Size())).U32(uint32_t(record.Size())).U32(0x40);
    archive.Raw(record.Get());
    for (const RawBlock& block : blocks)
        archive.Raw(block.stored);
    return archive.Get();
}

// A "TavroArchive" (tables form) with the given blocks and nodes.
inline Bytes TablesFormArchive(const std::vector<RawBlock>& blocks, const std::vector<RawNode>& nodes)
{
    ByteBuilder archive;
    archive.Str("TavroArchive").U64(21);
    size_t headerAt = archive.Size();
    archive.U32(5).Str("5.x.x").Str("t").Zeros(16).U32(0).U32(0);
    size_t tablesAt = archive.Size() + 4;
    archive.U32(uint32_t(tablesAt - headerAt));
    size_t dataPositionAt = archive.Size();
    archive.U32(0).U32(uint32_t(nodes.size()));
    for (const RawNode& node : nodes)
        archive.U64(node.offset).U64(node.size).U32(node.flags).Str(node.path);
    archive.U32(uint32_t(blocks.size()));
    if (!blocks.empty())
    {
        uint64_t boundary = 0;
        archive.U64(0);
        for (const RawBlock& block : blocks)
            archive.U64(boundary += block.uncompressedSize);
        uint64_t offset = 0;
        for (const RawBlock& block : blocks)
        {
            archive.U64(offset).U32(block.flags & 0x3F).U32((block.flags & 0x40) != 0 ? 1 : 0);
            offset += block.stored.size();
        }
        archive.U64(offset).U32(0).U32(0);
    }
    archive.PatchU32(dataPositionAt, uint32_t(archive.Size()));
    for (const RawBlock& block : blocks)
        archive.Raw(block.stored);
    return archive.Get();
}

inline Bytes Lz4Block(const Bytes& data)
{
    Bytes out(LZ4_compressBound(int(data.size())));
    int size = LZ4_compress_default(reinterpret_cast<const char*>(data.data()),
                                    reinterpret_cast<char*>(out.data()), int(data.size()), int(out.size()));
    out.resize(size > 0 ? size_t(size) : 0);
    return out;
}

inline Bytes Concat(const std::vector<Bytes>& parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
