#pragma once

#include <string>
#include <vector>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/serialize/SerializeTraits.h"

// A small record of the shapes engine objects have (a name, scalars that need
// alignment, an array and a reference), for sample files and benchmarks.
struct SampleRecord
{
    std::string m_Name;
    bool m_Enabled = true;
    int32_t m_Layer = 0;
    float m_Position[3] = {0, 0, 0};
    dynamic_array<uint16_t> m_Indices;
    int32_t m_Target = 0; // instance ID of a referenced object

    static const char* GetTypeString() { return "SampleRecord"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_Name);
        TRANSFER(m_Enabled);
        transfer.Align();
        TRANSFER(m_Layer);
        transfer.Transfer(m_Position[0], "x");
        transfer.Transfer(m_Position[1], "y");
        transfer.Transfer(m_Position[2], "z");
        TRANSFER(m_Indices);
        transfer.Align();
        transfer.TransferPPtr(m_Target);
    }
};

// SampleRecord's fields in another order and with other types, so that reading
// stored sample records into it goes through the tolerant reader.
struct ChangedSampleRecord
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

// A value stored behind one field its class does not know: reading the stored
// data back into the value's own class then takes the tolerant path (the
// stored tree differs from the class's), while every field is still there.
template <class T> struct PrefixedRecord
{
    T& value;
    int32_t m_UnknownPrefix = 7;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_UnknownPrefix);
        value.Transfer(transfer);
    }
};

class Object;
class SerializedFile;

// Reads every object of the file into SampleRecord and into ChangedSampleRecord,
// ignoring the results: drives both read paths over untrusted bytes.
void ReadEveryObjectAsSampleRecords(SerializedFile& file);
// Reads every object of the file into each of the engine objects given, through
// their own transfers, ignoring the results: drives the classes' read paths
// (the stored one where the class matches, the tolerant one otherwise).
void ReadEveryObjectInto(SerializedFile& file, Object* const* objects, int count);

// Class ID the sample records are stored under.
constexpr int32_t kSampleRecordClassID = 1;

SampleRecord MakeSampleRecord(int64_t index);
