// Writes sample serialized files and prints what the engine's reader finds in one.
//
//   tavro_serialized_file sample <path> [--version N] [--big-endian] [--no-type-trees] [--count N]
//   tavro_serialized_file info <path>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "runtime/persistence/typetree/TypeTree.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace
{
int Usage()
{
    std::fprintf(stderr,
                 "usage: tavro_serialized_file sample <path> [--version N] [--big-endian] [--no-type-trees] "
                 "[--count N]\n       tavro_serialized_file info <path>\n");
    return 2;
}

int Sample(int argc, char** argv)
{
    SerializedFileWriter::Settings settings;
    long count = 4;
    for (int i = 3; i < argc; ++i)
    {
        std::string option = argv[i];
        if (option == "--version" && i + 1 < argc)
            settings.version = int32_t(std::strtol(argv[++i], nullptr, 10));
        else if (option == "--count" && i + 1 < argc)
            count = std::strtol(argv[++i], nullptr, 10);
        else if (option == "--big-endian")
            settings.bigEndian = true;
        else if (option == "--no-type-trees")
            settings.typeTrees = false;
        else
            return Usage();
    }
    if (count < 0)
        return Usage();
    SerializedFileWriter writer(settings);
    for (long i = 0; i < count; ++i)
    {
        SampleRecord record = MakeSampleRecord(i);
        writer.AddValue(i + 1, kSampleRecordClassID, "SampleRecord", record);
    }
    return writer.WriteToFile(argv[2]) ? 0 : 1;
}

int Info(const char* path)
{
    SerializedFile* file = TavroNew<SerializedFile>(kMemSerialization);
    int32_t result = file->Open(path, nullptr, kSerializedFileCacheBlockSize, 0, 0);
    if (result != SerializedFile::kOpenSucceeded)
    {
        ReportSerializedFileOpenFailure(result, path);
        file->Release();
        return 1;
    }
    std::printf("version %d, %s, %s type trees, engine \"%s\"\n", file->GetFormatVersion(),
                file->IsSwapped() ? "big-endian" : "little-endian", file->HasTypeTrees() ? "with" : "without",
                file->GetEngineVersion().c_str());
    for (const SerializedObjectInfo& info : file->GetObjects())
    {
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
    if (argc >= 3 && std::strcmp(argv[1], "sample") == 0)
        return Sample(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "info") == 0)
        return Info(argv[2]);
    return Usage();
}
