// Writes sample serialized files and prints what the engine's reader finds in one.
//
//   tavro_serialized_file sample <path> [--version N] [--big-endian] [--no-type-trees] [--count N]
//   tavro_serialized_file info <path>
//   tavro_serialized_file --help (or -h)
//
// Errors go to standard error with what is wrong; the exit status is 0 on
// success, 1 when the work failed and 2 for a wrong command line.

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/persistence/PersistenceLibrary.h"

#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "runtime/persistence/typetree/TypeTree.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace
{
// Printed to standard output for --help and to standard error by Usage(), so both show the same
// text.
const char kUsage[] =
    "usage: tavro_serialized_file sample <path> [--version N] [--big-endian] [--no-type-trees] [--count N]\n"
    "       tavro_serialized_file info <path>\n"
    "sample writes a serialized file of sample records; info prints what the engine's reader finds in one.\n"
    "  --version N      the file format's version (the newest this engine reads)\n"
    "  --big-endian     write in the big-endian byte order\n"
    "  --no-type-trees  leave the type trees out\n"
    "  --count N        how many records (4)\n"
    "  -h, --help       print this and exit\n";

// Returns the exit status for a wrong command line, so a caller can end with `return Usage()`.
int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// Declared apart from its definition because GCC takes the format attribute only on a declaration.
// With it the compiler matches each call's arguments to the format: the string is parameter 1, the
// values start at 2.
int Refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Adds the tool's name in front and a line end after, so a format carries neither. The result is
// the exit status for failed work; a caller with a command line error drops it and returns Usage()
// instead.
int Refuse(const char* format, ...)
{
    std::fputs("tavro_serialized_file: ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    return 1;
}

// A whole decimal number, nothing else.
bool ParseNumber(const char* text, long& value)
{
    // An empty string has to be turned away here: strtol would give 0 for it with `end` on the
    // terminator, which the last line takes as success.
    if (text == nullptr || *text == '\0')
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise look like
    // a failure. `end` must reach the terminator: "12" passes, "12x" stops at the x and fails. A
    // sign is accepted, so "-3" passes and the caller has to judge the range.
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && *end == '\0';
}

// The engine's own reports (generic for a file that is no serialized file at
// all) stay out of the tool's output: the tool says what is wrong itself.
int QuietConsole(int, const char*, va_list)
{
    return 0;
}

// The least a serialized file holds: its header.
constexpr long long kSerializedFileHeaderSize = 20;
// Versions past this are no version at all but bytes of something else.
constexpr int32_t kHighestPlausibleVersion = 64;

// Expects main to have made sure that argv[2], the path, is there; options start at argv[3]. The
// path is used only once all options have been accepted, so a wrong option leaves no file behind.
int Sample(int argc, char** argv)
{
    SerializedFileWriter::Settings settings;
    long count = 4;
    for (int i = 3; i < argc; ++i)
    {
        std::string option = argv[i];
        long number = 0;
        if (option == "--version" || option == "--count")
        {
            // The bounds test comes first, so argv[i + 1] is read only when it exists. The message
            // repeats that test and shows '' when the option came last.
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], number))
            {
                Refuse("%s needs a whole number, not '%s'", option.c_str(), i + 1 < argc ? argv[i + 1] : "");
                return Usage();
            }
            // Steps over the value, which would otherwise be taken for an unknown option on the
            // next turn.
            ++i;
            if (option == "--version")
                settings.version = int32_t(number);
            else
                count = number;
        }
        else if (option == "--big-endian")
            settings.bigEndian = true;
        else if (option == "--no-type-trees")
            settings.typeTrees = false;
        else
            return Usage();
    }
    // Tested after the loop, so when --count is given twice only the last value matters. Zero
    // passes and gives a file without records.
    if (count < 0)
    {
        Refuse("--count must not be negative");
        return Usage();
    }
    SerializedFileWriter writer(settings);
    for (long i = 0; i < count; ++i)
    {
        // Records are made from a zero-based index but stored under identifiers from 1: the
        // default count of 4 gives identifiers 1, 2, 3 and 4.
        SampleRecord record = MakeSampleRecord(i);
        writer.AddValue(i + 1, kSampleRecordClassID, "SampleRecord", record);
    }
    if (!writer.WriteToFile(argv[2]))
        return Refuse("could not write '%s'", argv[2]);
    return 0;
}

// The version field of the header (big-endian, bytes 8 to 11); -1 unreadable.
int64_t StoredVersion(const char* path)
{
    // Twelve bytes reach just to the end of the version field; a file that is shorter or does not
    // open gives -1.
    unsigned char header[12];
    FILE* stream = std::fopen(path, "rb");
    bool read = stream != nullptr && std::fread(header, 1, sizeof(header), stream) == sizeof(header);
    if (stream != nullptr)
        std::fclose(stream);
    if (!read)
        return -1;
    // Each byte is widened to unsigned before its shift, since a high byte of 0x80 or more would
    // not fit a signed int at 24 bits. The 64-bit result keeps -1 apart from every 32-bit version.
    return int64_t(uint32_t(header[8]) << 24 | uint32_t(header[9]) << 16 | uint32_t(header[10]) << 8 |
                   header[11]);
}

// Goes from the cheapest test to the dearest, so a missing path, a folder, an empty file and one
// of 1 to 19 bytes each get their own message. From 20 bytes on, the reader decides.
int Info(const char* path)
{
    struct stat status;
    if (stat(path, &status) != 0)
        return Refuse("'%s': %s", path, std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        return Refuse("'%s' is a folder, not a serialized file", path);
    if (status.st_size == 0)
        return Refuse("'%s' is empty: a serialized file holds at least its %lld-byte header", path,
                      kSerializedFileHeaderSize);
    if (status.st_size < kSerializedFileHeaderSize)
        return Refuse("'%s' is too short to be a serialized file (%lld bytes; its header alone takes %lld)",
                      path, (long long)status.st_size, kSerializedFileHeaderSize);

    // Every return below this line has to call Release() first.
    SerializedFile* file = TavroNew<SerializedFile>(kMemSerialization);
    ConsoleOutputHook previous = GetConsoleOutputHook();
    // The hook is replaced for the Open call alone and put back before the result is looked at, so
    // reports from later calls go where they went before.
    SetConsoleOutputHook(&QuietConsole);
    int32_t result = file->Open(path, nullptr, kSerializedFileCacheBlockSize, 0, 0);
    SetConsoleOutputHook(previous);
    if (result != SerializedFile::kOpenSucceeded)
    {
        file->Release();
        // Read from the path again, as the reader's object has already been released.
        int64_t version = StoredVersion(path);
        // A reader's "too new" is believed only up to version 64. Other data whose bytes 8 to 11
        // happen to give 5000 is reported as no serialized file.
        if (result == SerializedFile::kOpenVersionTooNew && version <= kHighestPlausibleVersion)
            return Refuse("'%s' is a serialized file of version %lld, newer than this tool reads", path,
                          (long long)version);
        return Refuse("'%s' is not a serialized file: its header or metadata is not valid", path);
    }
    std::printf("version %d, %s, %s type trees, engine \"%s\"\n", file->GetFormatVersion(),
                file->IsSwapped() ? "big-endian" : "little-endian", file->HasTypeTrees() ? "with" : "without",
                file->GetEngineVersion().c_str());
    for (const SerializedObjectInfo& info : file->GetObjects())
    {
        // Without a type tree the pointer is null; both trailing strings are then empty and the
        // line ends after the offset.
        TypeTree* tree = file->GetTypeTree(info.localIdentifier);
        std::printf("  object %lld: class %u, %u bytes at %u%s%s\n", (long long)info.localIdentifier,
                    info.classID, info.byteSize, info.byteStart, tree != nullptr ? ", type " : "",
                    tree != nullptr ? tree->Root().GetTypeName() : "");
    }
    for (const FileIdentifier& external : file->GetExternals())
        std::printf("  external \"%s\"\n", external.pathName.c_str());
    file->Release();
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // Looks through all arguments before anything else, so `sample out --help` writes no file and
    // does not start the engine.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
    // sample may be followed by options, which Sample() parses itself; info takes exactly one
    // path.
    const bool sample = argc >= 3 && std::strcmp(argv[1], "sample") == 0;
    const bool info = argc == 3 && std::strcmp(argv[1], "info") == 0;
    if (!sample && !info)
        return Usage();
    const EngineLibraryStartUp libraries[] = {PersistenceStartUp()};
    EngineStartUpOptions options;
    options.libraries = libraries;
    if (!StartEngine(options))
        return Refuse("the engine did not start");
    // The status is kept in a variable so that the engine shuts down after success and failure
    // alike, once Sample or Info has released what it used.
    const int status = sample ? Sample(argc, argv) : Info(argv[2]);
    ShutdownEngine();
    return status;
}
