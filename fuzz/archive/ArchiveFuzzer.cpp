// Any bytes as an archive: opened by the reader, every node and the whole data
// space read, then fed to the converter inline, whose output goes to memory.
#include <cstddef>
#include <cstdint>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/persistence/archive/ArchiveStorageConverter.h"
#include "runtime/persistence/archive/ArchiveStorageReader.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/MemoryFile.h"

namespace
{
// Drops each message without formatting it, so the argument list is never read. Reading damaged
// input can report a great deal, and printing it would slow every run.
int Quiet(int, const char*, va_list)
{
    return 0;
}

class MemoryOutputListener : public IArchiveStorageConverterListener
{
public:
    // The output is opened here, once the header is known; its result goes straight back to the
    // converter, so a refused output is reported as a failed header step.
    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        return converter.BeginOutput("mem:/fuzz/out", 2, 4096);
    }
    bool OnDirectoryRead(ArchiveStorageConverter&, ArchiveStorageReader&) override { return true; }
};

// Only a reader whose ReadHeader returned 0 is read and closed, while the release at the end runs
// on both paths.
void ReadEverything(const uint8_t* data, size_t size)
{
    FileSystemEntry entry;
    // The cast only satisfies the parameter type. libFuzzer forbids changes to its input, so the
    // entry must be used for reading alone.
    CreateMemoryFileEntry(entry, kMemFile, 0, const_cast<uint8_t*>(data), size, false);
    ArchiveStorageReader* reader = TavroNew<ArchiveStorageReader>(kMemFile);
    if (reader->ReadHeader(entry, 0) == 0)
    {
        uint8_t piece[4096];
        uint64_t dataSize = reader->GetDataSpaceSize();
        for (uint64_t position = 0; position < dataSize;)
        {
            uint64_t count = 0;
            // A read may succeed and still deliver nothing; without the count test the position
            // would stand still and the loop would never end.
            if (!reader->Read(position, sizeof(piece), piece, count) || count == 0)
                break;
            position += count;
        }
        if (reader->IsDirectoryReady())
            for (const ArchiveNode& node : reader->GetDirectory())
            {
                uint64_t count = 0;
                // Node sizes come from the input, so they are capped at the buffer: a node
                // claiming 10000 bytes has its first 4096 read. A failed read is ignored and the
                // next node is tried.
                reader->Read(node.m_Offset, node.m_Size < sizeof(piece) ? node.m_Size : sizeof(piece), piece,
                             count);
            }
        reader->Close();
    }
    ThreadSharedObject::Release(reader, kMemFile);
}

void Convert(const uint8_t* data, size_t size)
{
    MemoryOutputListener listener;
    {
        // The inner block destroys the converter before its output file is deleted, and the
        // listener, declared outside, outlives the converter that points to it.
        ArchiveStorageConverter converter(&listener, false);
        // Small slices make the converter keep state between calls: 2500 bytes arrive as 1000,
        // 1000 and 500. Finish runs even after a refused slice or an empty input, so early ends
        // are exercised too.
        for (size_t at = 0; at < size; at += 1000)
            if (converter.Feed(data + at, size - at < 1000 ? size - at : 1000) < 0)
                break;
        uint32_t crc = 0;
        converter.Finish(crc);
    }
    GetFileSystem().Delete("mem:/fuzz/out", false);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A static initializer runs once per process, so the hook and the memory file system are in
    // place before the first input and stay for the later ones.
    static bool ready = []
    {
        SetConsoleOutputHook(&Quiet);
        GetFileSystem().AcquireMemoryFileSystem();
        return true;
    }();
    (void)ready;
    ReadEverything(data, size);
    Convert(data, size);
    return 0;
}
