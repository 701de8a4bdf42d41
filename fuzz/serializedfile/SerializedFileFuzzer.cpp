// Feeds arbitrary bytes to the serialized-file reader: open, then read every
// object into the stored layout and into a changed one (the tolerant path).

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "runtime/persistence/serializedfile/SerializedObjectTarget.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SampleObjects.h"

namespace
{
struct ChangedRecord
{
    std::vector<std::string> m_Name;
    dynamic_array<int32_t> m_Indices;
    double m_Layer = 0;
    static const char* GetTypeString() { return "SampleRecord"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Indices);
        TRANSFER(m_Layer);
        TRANSFER(m_Name);
    }
};

int Quiet(int, const char*, va_list)
{
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = [] {
        SetConsoleOutputHook(&Quiet);
        RegisterAllowedTypeConversions();
        return true;
    }();
    (void)initialized;

    int32_t result = 0;
    SerializedFile* file = OpenSerializedFileFromMemory(data, size, 0, result, 256);
    if (file == nullptr)
        return 0;
    for (const SerializedObjectInfo& info : file->GetObjects())
    {
        SampleRecord record;
        ValueReadTarget<SampleRecord> target(record, int32_t(info.typeID), "SampleRecord");
        file->ReadObject(info.localIdentifier, true, 1, nullptr, nullptr, target);
        ChangedRecord changed;
        ValueReadTarget<ChangedRecord> other(changed, int32_t(info.typeID), "SampleRecord");
        file->ReadObject(info.localIdentifier, true, 1, nullptr, nullptr, other);
    }
    file->Release();
    return 0;
}
