/*
 * Packs network view IDs into 16 or 32 bits and back, and records which player holds which batch
 * of allocated IDs. The first bits announce the form: 0 for 16 bits or 10 for 32, then one bit for
 * scene (0) or allocated (1), then the fields. WriteViewID takes the smallest form that fits, and
 * ReadViewID has to take the fields in the same order and widths. The allocator finds an ID's
 * batch by division, so an ID maps to its batch only under the batch size it was made with.
 */
#include "runtime/network/multiplayer/NetworkViewID.h"

#include <algorithm>
#include <cstdio>

#include "platform/netkit/BitStream.h"

namespace
{
constexpr uint32_t kShortSceneID = 1023;
constexpr uint32_t kShortPrefix = 15;
constexpr uint32_t kLongSceneID = 16383;
constexpr uint32_t kLongPrefix = 32767;
constexpr uint32_t kShortAllocatedID = 16383;
constexpr uint32_t kLongAllocatedID = 536870911;
} // namespace

std::string NetworkViewID::ToString() const
{
    char text[128];
    if (m_Type == 1)
        std::snprintf(text, sizeof text, "SceneID: %u Level Prefix: %u", m_ID, levelPrefix);
    else
        std::snprintf(text, sizeof text, "AllocatedID: %u", m_ID);
    return text;
}

bool NetworkViewID::IsPackable() const
{
    if (m_Type == 1)
        return m_ID <= kLongSceneID && levelPrefix <= kLongPrefix;
    return m_ID <= kLongAllocatedID;
}

namespace
{
// A field as the stream's n-bit rule lays it out (its whole low-order bytes,
// then the low bits of the next byte), read most significant bit first: the
// packed forms are then whole 16- or 32-bit numbers, written at once.
uint32_t InStreamOrder(uint32_t value, uint32_t bits)
{
    // 1000 (0x3E8) in 10 bits: the low byte 0xE8 goes first, then the two bits left over, 11,
    // which gives 0xE8 << 2 | 3 = 931.
    uint32_t out = 0;
    for (; bits >= 8; bits -= 8, value >>= 8)
        out = out << 8 | (value & 0xFFu);
    if (bits > 0)
        out = out << bits | (value & ((1u << bits) - 1));
    return out;
}
} // namespace

bool WriteViewID(const NetworkViewID& id, netkit::BitStream& stream)
{
    // The bounds are IsPackable's, tested on the way to the form.
    if (id.m_Type == 1)
    {
        // Scene ID 5 with prefix 2 becomes 2 << 10 | 20 = 2068, its top two bits 00 for short and
        // scene. An ID of 1024 or a prefix of 16 is enough to need the 32-bit form.
        if (id.m_ID <= kShortSceneID && id.levelPrefix <= kShortPrefix)
            stream.Write(uint16_t(InStreamOrder(id.levelPrefix, 4) << 10 | InStreamOrder(id.m_ID, 10)));
        else if (id.m_ID <= kLongSceneID && id.levelPrefix <= kLongPrefix)
            stream.Write(uint32_t(0b100u << 29 | InStreamOrder(id.levelPrefix, 15) << 14 |
                                  InStreamOrder(id.m_ID, 14)));
        else
            return false;
        return true;
    }
    if (id.m_ID <= kShortAllocatedID)
        stream.Write(uint16_t(0b01u << 14 | InStreamOrder(id.m_ID, 14)));
    else if (id.m_ID <= kLongAllocatedID)
        stream.Write(uint32_t(0b101u << 29 | InStreamOrder(id.m_ID, 29)));
    else
        return false;
    return true;
}

bool ReadViewID(NetworkViewID& id, netkit::BitStream& stream)
{
    id = NetworkViewID();
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    bool bit = false;
    uint32_t size = 16;
    stream.ReadBit(bit);
    if (bit)
    {
        stream.ReadBit(bit);
        size = bit ? 64 : 32;
        // Two bits are already consumed, so the 32-bit form still needs 30.
        if (stream.GetNumberOfUnreadBits() < size - 2)
            return false;
        // No sender of this system writes the 64-bit form.
        if (size == 64)
            return false;
    }
    bool allocated = false;
    stream.ReadBit(allocated);
    NetworkViewID read;
    read.m_Type = allocated ? 0 : 1;
    if (allocated)
        stream.ReadBits(read.m_ID, size == 16 ? 14 : 29);
    else if (size == 16)
    {
        stream.ReadBits(read.levelPrefix, 4);
        stream.ReadBits(read.m_ID, 10);
    }
    else
    {
        stream.ReadBits(read.levelPrefix, 15);
        stream.ReadBits(read.m_ID, 14);
    }
    id = read;
    return true;
}

void NetworkViewIDAllocator::Init(uint32_t batchSize, uint32_t minimumFreeIDs, int32_t serverPlayer,
                                  int32_t ownPlayer)
{
    m_BatchSize = batchSize;
    m_MinimumFreeIDs = minimumFreeIDs;
    m_ServerPlayer = serverPlayer;
    m_OwnPlayer = ownPlayer;
    m_BatchOwners.clear();
    m_OwnBatches.clear();
    m_FreeRanges.clear();
    m_OutstandingRequests = 0;
}

uint32_t NetworkViewIDAllocator::AllocateBatch(int32_t player)
{
    // The index is the batch's number, so entries may only be appended: taking one out would shift
    // the owner of each later batch.
    m_BatchOwners.push_back(player);
    return static_cast<uint32_t>(m_BatchOwners.size() - 1);
}

uint32_t NetworkViewIDAllocator::CountBatchesOf(int32_t player) const
{
    return static_cast<uint32_t>(std::count(m_BatchOwners.begin(), m_BatchOwners.end(), player));
}

void NetworkViewIDAllocator::AddBatch(uint32_t batch)
{
    m_OwnBatches.push_back(batch);
    // Batch 2 of 50 IDs covers 100 to 149.
    m_FreeRanges.push_back(FreeRange{batch * m_BatchSize, m_BatchSize});
}

int32_t NetworkViewIDAllocator::FindOwner(const NetworkViewID& id) const
{
    if (id.m_Type == 1)
        return m_ServerPlayer;
    // With batches of 50, ID 120 falls in batch 2. The test for 0 keeps the division defined.
    const uint32_t batch = m_BatchSize == 0 ? 0 : id.m_ID / m_BatchSize;
    // Without batches of its own, the peer answers from the owner table; once it has been given
    // one, an ID outside its batches is put down to the server player.
    if (m_OwnBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    if (std::find(m_OwnBatches.begin(), m_OwnBatches.end(), batch) != m_OwnBatches.end())
        return m_OwnPlayer;
    return m_ServerPlayer;
}
