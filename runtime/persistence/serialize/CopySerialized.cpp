/*
 * Turns an object into bytes and back, and chains the two steps to copy state between objects of
 * one class. Both directions run the object's own VirtualRedirectTransfer, once with a writing and
 * once with a reading transfer, so the class's transfer code decides what is copied. Class and,
 * where needed, layout are compared before the destination is touched.
 */
#include "runtime/persistence/serialize/CopySerialized.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ObjectSerialization.h"
#include "runtime/persistence/streams/MemoryCacheReader.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"
#include "runtime/persistence/typetree/TypeTree.h"

namespace
{
constexpr uint32_t kLayoutFlags = 0x4000;
}

bool WriteObjectToVector(Object& object, dynamic_array<uint8_t>& bytes, uint32_t flags)
{
    bytes.clear_dealloc();
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer transfer(flags);
    transfer.SetupWrite(cache);
    object.VirtualRedirectTransfer(transfer);
    uint64_t position = transfer.GetWriter().GetPosition();
    // The position was taken before the call to EndWriting and must match the vector's final size:
    // 40 bytes counted need 40 bytes in the vector.
    if (!transfer.EndWriting() || position != bytes.size())
    {
        ErrorString("Error while writing serialized data.");
        return false;
    }
    return true;
}

bool ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& bytes, uint32_t flags)
{
    MemoryCacheReader cache(bytes);
    BinaryReadTransfer transfer(flags, object.GetMemoryLabel());
    transfer.GetReader().InitRead(cache, 0, bytes.size());
    object.VirtualRedirectTransfer(transfer);
    bool corrupted = transfer.GetReader().IsOutOfBounds();
    uint64_t end = transfer.GetReader().EndRead();
    // Stopping short of the end is accepted: of 16 bytes, an end of 12 passes and 20 fails. The
    // object has already been through the transfer, so false does not mean it is unchanged.
    if (end > bytes.size() || corrupted)
    {
        ErrorString("Error while reading serialized data.");
        return false;
    }
    return true;
}

void CopySerialized(Object& source, Object& destination)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (source.GetClassID() != destination.GetClassID())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    // With a type tree per object, equal class IDs do not prove equal layouts, so both trees are
    // built and compared first.
    if (source.NeedsPerObjectTypeTree())
    {
        TypeTree sourceTree(kMemTempAlloc);
        TypeTree destinationTree(kMemTempAlloc);
        GenerateTypeTree(source, sourceTree, kLayoutFlags);
        GenerateTypeTree(destination, destinationTree, kLayoutFlags);
        if (!TypeTree::Equals(sourceTree.Root(), destinationTree.Root()))
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }
    WriteObjectToVector(source, bytes, kLayoutFlags);
    ReadObjectFromVector(destination, bytes, kLayoutFlags);
    destination.OnLoaded(kAwakeFromLoadCopied);
}
