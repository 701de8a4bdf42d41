/*
 * Makes predictable sample records and drives the object read paths of an open file. Return values
 * are dropped on purpose of coverage: a failed read does not stop the loops.
 */
#include "tools/serializedfile/SampleObjects.h"

#include "runtime/foundation/object/Object.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "runtime/persistence/serializedfile/SerializedObjectTarget.h"

// The result depends on the index alone. Index 7 gives "record_7", enabled, layer 7, position (7,
// 3.5, -7) and indices {7, 8}; index 0 is disabled with no indices.
SampleRecord MakeSampleRecord(int64_t index)
{
    SampleRecord record;
    record.m_Name = "record_" + std::to_string(index);
    record.m_Enabled = (index % 3) != 0;
    record.m_Layer = int32_t(index % 32);
    record.m_Position[0] = float(index);
    record.m_Position[1] = float(index) * 0.5f;
    record.m_Position[2] = -float(index);
    for (int64_t i = 0; i < index % 5; ++i)
        record.m_Indices.push_back(uint16_t(index + i));
    return record;
}

void ReadEveryObjectAsSampleRecords(SerializedFile& file)
{
    for (const SerializedObjectInfo& info : file.GetObjects())
    {
        // Fresh records for each object, so nothing read from one carries over to the next.
        SampleRecord record;
        ValueReadTarget<SampleRecord> target(record, int32_t(info.typeID), "SampleRecord");
        file.ReadObject(info.localIdentifier, true, 1, nullptr, nullptr, target);
        ChangedSampleRecord changed;
        ValueReadTarget<ChangedSampleRecord> other(changed, int32_t(info.typeID), "SampleRecord");
        file.ReadObject(info.localIdentifier, true, 1, nullptr, nullptr, other);
    }
}

void ReadEveryObjectInto(SerializedFile& file, Object* const* objects, int count)
{
    // The same targets are reused for every stored object, so they keep state from earlier reads.
    for (const SerializedObjectInfo& info : file.GetObjects())
        for (int i = 0; i < count; ++i)
            file.ReadObject(info.localIdentifier, true, 1, nullptr, nullptr, *objects[i]);
}
