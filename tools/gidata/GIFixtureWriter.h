#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gikit/GeoBase.h"

// Writes precomputed GI data the way a precompute would, for tests, fuzz seeds
// and benchmarks: the kit's framed blocks, and a scene's whole "GI" folder for
// a described system (a floor and a wall facing each other, with probes).

// A kit stream over a growing byte vector (reads and writes at the position).
class MemoryGeoStream : public Geo::IGeoStream
{
public:
    MemoryGeoStream() = default;
    explicit MemoryGeoStream(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    size_t Write(const void* source, size_t elementSize, size_t count) override;
    size_t Read(void* destination, size_t elementSize, size_t count) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t position) override;
    bool IsEof() const override { return m_Position >= m_Bytes.size(); }
    bool IsOk() const override { return m_Good; }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
    uint64_t m_Position = 0;
    bool m_Good = true;
};

struct GIFixtureSection
{
    uint16_t m_Type = 0;
    uint16_t m_Flags = 0;
    std::vector<uint8_t> m_Bytes;
};

// magic, version, header, then each section as {u16, u16, i32 length, bytes}.
std::vector<uint8_t> WriteFramedBlock(int32_t version, const std::vector<uint8_t>& header,
                                      const std::vector<GIFixtureSection>& sections);

// The files of one system and one probe set.
struct GIFixtureBlocks
{
    std::vector<uint8_t> iws, vis, rsc, caw, rgb, ecm, rpc, pos;
    int32_t m_EntryCount = 0;
    int32_t m_OutputWidth = 0, m_OutputHeight = 0;
    int32_t m_AlbedoWidth = 0, m_AlbedoHeight = 0;
    int32_t m_ProbeCount = 0;
    Geo::GeoGuid m_SystemGuid, m_ProbeSetGuid, m_InstanceGuid;
};

// A floor (y = 0, normal +y, cells along x and z) and a wall (z = 0, normal +z,
// cells along x and y), each cells x cells of size 1, in one system; the
// output is cells wide and 2 x cells high (floor rows first, row z = 0 at the
// top, next to the wall), one texel an entry; every entry fully sees the
// environment; three probes above the floor. Form factors are the point-to-
// area estimate between facing cells, each row kept to its strongest
// maxPairs. One renderer instance owns every entry.
// systemGuidB is the second word of the system GUID, so that several systems
// can be registered side by side.
GIFixtureBlocks BuildFloorAndWall(int32_t cells, int32_t maxPairs = 1 << 30, uint64_t systemGuidB = 1);

// A system of entryCount entries with pairsPerRow form factors each (a fixed
// pseudo-random pattern, rows summing below 1), for benchmarks.
GIFixtureBlocks BuildRandomSystem(int32_t entryCount, int32_t pairsPerRow, uint32_t seed);

// Writes every file of the blocks under folder as the data store names them:
// iws, vis, rsc, rgb, ecm, caw by systemHash, rpc and pos by probeSetHash.
bool WriteGIFolder(const std::string& folder, const GIFixtureBlocks& blocks, const uint8_t systemHash[16],
                   const uint8_t probeSetHash[16]);
