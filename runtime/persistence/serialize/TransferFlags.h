#pragma once

#include <cstdint>

// Flags of one transfer (carried by the transfer object).
enum TransferInstructionFlags : uint32_t
{
    kNoTransferInstructionFlags = 0,
    // The data belongs to a serialized file: references convert between
    // instance IDs and (file ID, path ID). The serialized-file reader always sets it.
    kReadWriteFromSerializedFile = 0x1,
    // Type-tree generation leaves nodes marked kNotIndexedNode out of the numbering.
    kSkipNotIndexedNodes = 0x20,
    // The stream holds the other byte order.
    kSwapEndianess = 0x200,
    // Game objects leave out their component list and components their game object.
    kIgnoreGameObjectLinks = 0x4000,
    // The reader runs on the loading thread.
    kLoadingOnLoadingThread = 0x800000,
};

// Flags of one field (given by the class, stored in the type tree).
enum TransferMetaFlags : uint32_t
{
    kNoTransferMetaFlags = 0,
    kNotIndexedNode = 0x1000,
    // The stream is aligned to a multiple of 4 after this field.
    kAlignBytesFlag = 0x4000,
    // Some field inside this one is followed by alignment, so its byte size
    // cannot be used to skip it.
    kAnyChildUsesAlignBytesFlag = 0x8000,
};
