/*
 * Writes the raw-block and reference fields, whose stored form differs from their form in memory.
 */
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"

void BinaryWriteTransfer::TransferTypeless(uint32_t* byteCount, const char*, uint32_t)
{
    int32_t count = int32_t(*byteCount);
    WriteBasic(count);
}

void BinaryWriteTransfer::TransferTypelessData(uint32_t byteCount, const void* data, uint32_t)
{
    if (byteCount != 0 && data != nullptr)
        m_Writer.Write(data, byteCount);
    Align();
}

void BinaryWriteTransfer::TransferPPtr(int32_t& instanceID)
{
    FileAndPathID reference;
    if (NeedsInstanceIDRemapping())
        reference = InstanceIDToFileAndLocalID(instanceID);
    else
        reference.fileID = instanceID;
    // Both fields are written whether or not the ID was remapped, so the layout stays the same.
    WriteBasic(reference.fileID);
    WriteBasic(reference.pathID);
}
