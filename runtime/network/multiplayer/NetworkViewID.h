#pragma once
// The identifier every peer agrees on for one network view: a scene ID,
// qualified by the level prefix of the load that made it, or an ID from a
// batch the server handed a player. Copied by value; the unassigned ID is
// all zeros.
#include <cstdint>
#include <string>
#include <vector>

namespace netkit
{
class BitStream;
}

struct NetworkViewID
{
    uint32_t levelPrefix = 0;
    uint32_t m_ID = 0;
    uint32_t m_Type = 0; // 1 scene ID, 0 allocated

    static NetworkViewID MakeSceneID(uint32_t id) { return NetworkViewID{0, id, 1}; }

    // The stored form: the ID and its type (the level prefix is the load's).
    static const char* GetTypeString() { return "NetworkViewID"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Type, "m_Type");
    }
    void SetLevelPrefix(uint32_t prefix) { levelPrefix = prefix; }
    bool IsSceneID() const { return m_Type == 1; }
    // "SceneID: <id> Level Prefix: <prefix>" or "AllocatedID: <id>".
    std::string ToString() const;
    // Whether one of the packed forms holds it: an ID that none holds is
    // never put on the wire.
    bool IsPackable() const;

    bool operator==(const NetworkViewID& other) const
    {
        return levelPrefix == other.levelPrefix && m_ID == other.m_ID && m_Type == other.m_Type;
    }
    bool operator!=(const NetworkViewID& other) const { return !(*this == other); }
};

// The packed form: 16 bits for small IDs, 32 for larger ones. False (nothing
// written) for an ID no form holds.
bool WriteViewID(const NetworkViewID& id, netkit::BitStream& stream);
// False, with the ID all zeros, for a stream too short for the form its
// first bits announce, and for the reserved 64-bit form (it carries no ID
// this system can read, and reading on would misalign the message).
bool ReadViewID(NetworkViewID& id, netkit::BitStream& stream);

// Records the batches of allocated IDs: on the server who owns each batch,
// on a client the batches it was given.
class NetworkViewIDAllocator
{
public:
    NetworkViewIDAllocator() { Init(50, 100, 0, -1); }

    void Init(uint32_t batchSize, uint32_t minimumFreeIDs, int32_t serverPlayer, int32_t ownPlayer);
    // The new batch's number: batches count from 0 in allocation order.
    uint32_t AllocateBatch(int32_t player);
    // The batches allocated to the player so far.
    uint32_t CountBatchesOf(int32_t player) const;
    void AddBatch(uint32_t batch);
    // The owning player, or -1 when no owner is recorded.
    int32_t FindOwner(const NetworkViewID& id) const;

    uint32_t GetBatchSize() const { return m_BatchSize; }
    uint32_t GetMinimumFreeIDs() const { return m_MinimumFreeIDs; }
    uint32_t GetOutstandingRequests() const { return m_OutstandingRequests; }
    void SetOutstandingRequests(uint32_t count) { m_OutstandingRequests = count; }
    struct FreeRange
    {
        uint32_t first;
        uint32_t count;
    };
    const std::vector<FreeRange>& GetFreeRanges() const { return m_FreeRanges; }

private:
    std::vector<int32_t> m_BatchOwners;
    std::vector<uint32_t> m_OwnBatches;
    std::vector<FreeRange> m_FreeRanges;
    uint32_t m_BatchSize = 0;
    uint32_t m_MinimumFreeIDs = 0;
    uint32_t m_OutstandingRequests = 0;
    int32_t m_OwnPlayer = -1;
    int32_t m_ServerPlayer = 0;
};
