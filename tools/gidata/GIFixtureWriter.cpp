/*
 * Builds small synthetic lighting systems in memory as the data blocks of a GI system and writes
 * them out as a folder of files. BuildFloorAndWall derives its form factors and probe links from
 * geometry, while BuildRandomSystem draws its form factors from a seeded generator and has no
 * probes. Both hand their entries, rows and output map to Assemble, which serialises them into the
 * blocks. The index of an entry is the key shared by all of these tables, so they have to be built
 * in the same order. WriteGIFolder then saves the blocks under names made from two hashes.
 */
#include "tools/gidata/GIFixtureWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/gikit/EnlightenData.h"
#include "platform/gikit/EnlightenFormat.h"
#include "platform/gikit/GeoRGBXTexture.h"
#include "runtime/gi/realtime/GIDataFile.h"

namespace
{
using namespace Enlighten;

// Copies the value's memory as it is, in native byte order and with any padding, so T must be
// trivially copyable. The argument's type decides how many bytes land in the block, hence the
// explicit integer casts at the calls.
template <class T> void Append(std::vector<uint8_t>& bytes, const T& value)
{
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

// Built from the value's bytes in one step: g++ 12 at -O1 takes an insert into
// an empty vector for a write past its end.
template <class T> std::vector<uint8_t> BytesOf(const T& value)
{
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
    return std::vector<uint8_t>(raw, raw + sizeof(T));
}

// Overload resolution prefers this more specialised template for vectors, so the elements are
// copied and not the vector object with its pointers.
template <class T> std::vector<uint8_t> BytesOf(const std::vector<T>& values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    // An empty vector may return a null data(), which memcpy must not be given even for zero
    // bytes.
    if (!values.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// One surface sample, its centre and its unit normal. Assemble copies each array as 12 raw bytes,
// so both must stay three packed floats.
struct Entry
{
    float p[3];
    float n[3];
};

float Dot3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Everything but the geometry-derived rows: the same for every fixture.
GIFixtureBlocks Assemble(const std::vector<Entry>& entries, const std::vector<std::vector<FormFactor>>& rows,
                         int32_t outputWidth, int32_t outputHeight, const std::vector<uint32_t>& outputMap,
                         const std::vector<uint32_t>& chartOfEntry,
                         const std::vector<std::vector<float>>& probes,
                         const std::vector<std::vector<ProbeLink>>& probeLinks, uint64_t systemGuidB = 1)
{
    GIFixtureBlocks blocks;
    const uint32_t n = uint32_t(entries.size());
    blocks.m_EntryCount = int32_t(n);
    blocks.m_OutputWidth = outputWidth;
    blocks.m_OutputHeight = outputHeight;
    // Two albedo texels a side per entry, entries laid out like the output.
    blocks.m_AlbedoWidth = outputWidth * 2;
    blocks.m_AlbedoHeight = outputHeight * 2;
    // The second half varies by caller, so that several fixtures can have distinct system GUIDs.
    // The probe set and instance GUIDs are the same in each fixture.
    blocks.m_SystemGuid = Geo::GeoGuid{0x5157E3A11F10A000ull, systemGuidB};
    blocks.m_ProbeSetGuid = Geo::GeoGuid{0x9B0BE5E7F10A0000ull, 0x0000000000000002ull};
    blocks.m_InstanceGuid = Geo::GeoGuid{0x1A57A4CE00000000ull, 0x0000000000000003ull};

    std::vector<InputEntry> inputs(n);
    // Inverts the output map into an x, y texel pair per entry. Map values must be kNoEntry or
    // below n, as they index this array unchecked. If an entry covers several texels the last one
    // wins, and an entry missing from the map stays at 0, 0.
    std::vector<uint16_t> where(n * 2, 0);
    for (uint32_t t = 0; t < outputMap.size(); ++t)
        if (outputMap[t] != kNoEntry)
        {
            where[outputMap[t] * 2] = uint16_t(t % uint32_t(outputWidth));
            where[outputMap[t] * 2 + 1] = uint16_t(t / uint32_t(outputWidth));
        }
    for (uint32_t i = 0; i < n; ++i)
    {
        std::memcpy(inputs[i].m_Position, entries[i].p, 12);
        std::memcpy(inputs[i].m_Normal, entries[i].n, 12);
        // Output width 4 and texel 6 give texel (2, 1), so the entry's 2 x 2 albedo block starts
        // at (4, 2).
        inputs[i].m_AlbedoX = uint16_t(where[i * 2] * 2);
        inputs[i].m_AlbedoY = uint16_t(where[i * 2 + 1] * 2);
        inputs[i].m_AlbedoWidth = 2;
        inputs[i].m_AlbedoHeight = 2;
    }
    InputWorkspaceHeader iwsHeader = {n, uint32_t(blocks.m_AlbedoWidth), uint32_t(blocks.m_AlbedoHeight), 0};
    blocks.iws = WriteFramedBlock(InputWorkspace::kVersion, BytesOf(iwsHeader),
                                  {{1, 0, BytesOf(inputs)}, {2, 0, {}}, {3, 0, {}}, {4, 0, {}}, {5, 0, {}}});

    // The block starts with the byte length of what follows, and that length includes the inner
    // entry count: 32 entries give 4 + 32 = 36.
    std::vector<uint8_t> visibility;
    Append(visibility, n);
    visibility.insert(visibility.end(), n, uint8_t(255));
    Append(blocks.vis, int32_t(visibility.size()));
    blocks.vis.insert(blocks.vis.end(), visibility.begin(), visibility.end());

    std::vector<uint8_t> rowBytes;
    uint32_t total = 0;
    // Writes n + 1 running offsets, counted in pairs and not bytes, with the pairs of all rows
    // after them. Row i spans offset i to offset i + 1, so rows of 2, 0 and 3 pairs give 0, 2, 2,
    // 5. The last offset equals the form factor count in the header. There must be exactly one row
    // per entry, empty or not.
    for (uint32_t i = 0; i <= n; ++i)
    {
        Append(rowBytes, total);
        if (i < n)
            total += uint32_t(rows[i].size());
    }
    for (const std::vector<FormFactor>& row : rows)
        for (const FormFactor& pair : row)
            Append(rowBytes, pair);
    SystemCoreHeader coreHeader = {};
    coreHeader.m_Guid[0] = blocks.m_SystemGuid.A;
    coreHeader.m_Guid[1] = blocks.m_SystemGuid.B;
    coreHeader.m_EntryCount = n;
    coreHeader.m_OutputWidth = uint32_t(outputWidth);
    coreHeader.m_OutputHeight = uint32_t(outputHeight);
    coreHeader.m_AlbedoWidth = uint32_t(blocks.m_AlbedoWidth);
    coreHeader.m_AlbedoHeight = uint32_t(blocks.m_AlbedoHeight);
    coreHeader.m_FormFactorCount = total;
    // Sections 1 and 3 carry reference data the runtime never reads.
    blocks.rsc = WriteFramedBlock(RadSystemCore::kVersion, BytesOf(coreHeader),
                                  {{1, 0, rowBytes},
                                   {2, 0, std::vector<uint8_t>(24, 0xEE)},
                                   {3, 0, BytesOf(outputMap)},
                                   {4, 0, std::vector<uint8_t>(40, 0xDD)}});

    MaterialDataHeader materialHeader = {1, n, {0, 0}};
    // All entries refer to index 0, the single instance GUID stored in section 2.
    std::vector<uint32_t> instanceOfEntry(n, 0);
    blocks.caw = WriteFramedBlock(ClusterAlbedoWorkspaceMaterialData::kVersion, BytesOf(materialHeader),
                                  {{1, 0, std::vector<uint8_t>(8, 0xCC)},
                                   {2, 0, BytesOf(blocks.m_InstanceGuid)},
                                   {3, 0, BytesOf(instanceOfEntry)}});

    Geo::GeoRGBXTexture* image = Geo::GeoRGBXTexture::Create();
    image->Resize(outputWidth, outputHeight);
    for (int32_t t = 0; t < outputWidth * outputHeight; ++t)
        image->GetPixels()[t] = 0xFF808080u;
    MemoryGeoStream rgb;
    image->Save(rgb);
    image->Release();
    blocks.rgb = rgb.Bytes();

    // The chart map covers the albedo as it is rendered: at twice the albedo size.
    Append(blocks.ecm, blocks.m_AlbedoWidth * 2);
    Append(blocks.ecm, blocks.m_AlbedoHeight * 2);
    for (int32_t y = 0; y < blocks.m_AlbedoHeight * 2; ++y)
        for (int32_t x = 0; x < blocks.m_AlbedoWidth * 2; ++x)
        {
            // The map has four pixels a side per output texel, two for the albedo and two for the
            // doubling. With an output width of 4, pixel (9, 5) falls in texel (2, 1) and reads
            // outputMap[6]. Charts are stored plus one, because 0 marks a texel with no entry.
            const uint32_t entry = outputMap[size_t(y / 4) * size_t(outputWidth) + size_t(x / 4)];
            Append(blocks.ecm, entry == kNoEntry ? uint32_t(0) : chartOfEntry[entry] + 1);
        }

    const uint32_t probeCount = uint32_t(probes.size());
    blocks.m_ProbeCount = int32_t(probeCount);
    std::vector<uint8_t> linkBytes;
    uint32_t links = 0;
    // Same offset scheme as the form factor rows. With no probes a single 0 is still written.
    for (uint32_t p = 0; p <= probeCount; ++p)
    {
        Append(linkBytes, links);
        if (p < probeCount)
            links += uint32_t(probeLinks[p].size());
    }
    for (const std::vector<ProbeLink>& probe : probeLinks)
        for (const ProbeLink& link : probe)
            Append(linkBytes, link);
    ProbeSetCoreHeader probeHeader = {};
    probeHeader.m_Guid[0] = blocks.m_ProbeSetGuid.A;
    probeHeader.m_Guid[1] = blocks.m_ProbeSetGuid.B;
    probeHeader.m_ProbeCount = probeCount;
    probeHeader.m_SystemCount = 1;
    probeHeader.m_LinkCount = links;
    blocks.rpc = WriteFramedBlock(RadProbeSetCore::kVersion, BytesOf(probeHeader),
                                  {{1, 0, linkBytes},
                                   {2, 0, std::vector<uint8_t>(12, 0xBB)},
                                   {3, 0, BytesOf(blocks.m_SystemGuid)},
                                   {4, 0, BytesOf(std::vector<float>(probeCount, 1.0f))},
                                   {5, 0, {}},
                                   {6, 0, {}}});

    // A probe count, then four floats per probe, the fourth fixed at 1.
    Append(blocks.pos, probeCount);
    for (const std::vector<float>& probe : probes)
    {
        const float position[4] = {probe[0], probe[1], probe[2], 1.0f};
        for (float v : position)
            Append(blocks.pos, v);
    }
    return blocks;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // A failure to create the directory is not reported here but shows when the file can't be
    // opened, which makes the result false.
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}
} // namespace

size_t MemoryGeoStream::Write(const void* source, size_t elementSize, size_t count)
{
    const size_t length = elementSize * count;
    // After a seek past the end, the resize fills the gap with zeros.
    if (m_Position + length > m_Bytes.size())
        m_Bytes.resize(size_t(m_Position + length));
    if (length)
        std::memcpy(m_Bytes.data() + m_Position, source, length);
    m_Position += length;
    return count;
}

// Reads whole elements only. With 10 bytes left, a request for 3 elements of 4 bytes copies 2,
// moves the position by 8 and clears m_Good; the 2 odd bytes stay unread. A request for nothing
// returns 0 and leaves m_Good alone.
size_t MemoryGeoStream::Read(void* destination, size_t elementSize, size_t count)
{
    if (elementSize == 0 || count == 0)
        return 0;
    // The position may lie past the end after a seek, where the unsigned subtraction would wrap to
    // a huge count.
    const uint64_t available = m_Position < m_Bytes.size() ? m_Bytes.size() - m_Position : 0;
    const size_t whole = std::min<uint64_t>(count, available / elementSize);
    if (whole != 0)
        std::memcpy(destination, m_Bytes.data() + m_Position, whole * elementSize);
    m_Position += whole * elementSize;
    if (whole != count)
        m_Good = false;
    return whole;
}

// Accepts any position and leaves the size and m_Good unchanged. Past the end, a later Write grows
// the buffer and a later Read comes up short.
bool MemoryGeoStream::SetPosition(uint64_t position)
{
    m_Position = position;
    return true;
}

// The header has no length of its own, so a reader must know its size beforehand. Each section
// carries type, flags and byte length ahead of its data, and an empty section still writes those
// three with a length of 0.
std::vector<uint8_t> WriteFramedBlock(int32_t version, const std::vector<uint8_t>& header,
                                      const std::vector<GIFixtureSection>& sections)
{
    std::vector<uint8_t> bytes;
    Append(bytes, kDataBlockMagic);
    Append(bytes, version);
    bytes.insert(bytes.end(), header.begin(), header.end());
    for (const GIFixtureSection& section : sections)
    {
        Append(bytes, section.m_Type);
        Append(bytes, section.m_Flags);
        Append(bytes, int32_t(section.m_Bytes.size()));
        bytes.insert(bytes.end(), section.m_Bytes.begin(), section.m_Bytes.end());
    }
    return bytes;
}

GIFixtureBlocks BuildFloorAndWall(int32_t cells, int32_t maxPairs, uint64_t systemGuidB)
{
    std::vector<Entry> entries;
    std::vector<uint32_t> chart;
    std::vector<uint32_t> outputMap(size_t(cells) * size_t(cells) * 2);
    // Floor: entry (x, z) at texel (x, z); wall: entry (x, y) at texel (x, cells + y).
    // The wall's entries come first, so that a single sweep already carries
    // the light the wall receives onto the floor.
    for (int32_t patch : {1, 0})
        for (int32_t b = 0; b < cells; ++b)
            for (int32_t a = 0; a < cells; ++a)
            {
                Entry entry = patch == 0 ? Entry{{a + 0.5f, 0.0f, b + 0.5f}, {0, 1, 0}}
                                         : Entry{{a + 0.5f, b + 0.5f, 0.0f}, {0, 0, 1}};
                // With 4 cells the wall takes entries 0 to 15 and the floor 16 to 31, while the
                // floor holds the upper-numbered entries but the first 16 texels. Wall cell (1, 2)
                // is entry 9 at texel 25, and floor cell (1, 2) is entry 25 at texel 9.
                outputMap[size_t(patch * cells + b) * size_t(cells) + size_t(a)] = uint32_t(entries.size());
                entries.push_back(entry);
                chart.push_back(uint32_t(patch));
            }
    const float pi = 3.14159265f;
    std::vector<std::vector<FormFactor>> rows(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        for (size_t j = 0; j < entries.size(); ++j)
        {
            float d[3] = {entries[j].p[0] - entries[i].p[0], entries[j].p[1] - entries[i].p[1],
                          entries[j].p[2] - entries[i].p[2]};
            const float r2 = Dot3(d, d);
            const float r = std::sqrt(r2);
            if (i == j || r <= 0.0f)
                continue;
            // Cosines at the receiver i and the sender j. The vector d runs from i to j, so the
            // sender's needs the minus sign. Entries on the same plane give exactly 0 and are
            // skipped, which leaves floor rows with wall entries only and the reverse.
            const float ci = Dot3(entries[i].n, d) / r;
            const float cj = -Dot3(entries[j].n, d) / r;
            if (ci <= 0.0f || cj <= 0.0f)
                continue;
            // The added 1 keeps the value bounded at short range. For a floor and a wall cell
            // meeting at the corner r2 is 0.5 and both cosines are about 0.707, giving 0.5 /
            // 2.571, or about 0.194.
            rows[i].push_back(FormFactor{uint32_t(j), ci * cj / (pi * r2 + 1.0f)});
        }
        // Sorted by value first so that the cut to maxPairs drops the weakest pairs, then put back
        // in index order.
        std::sort(rows[i].begin(), rows[i].end(),
                  [](const FormFactor& a, const FormFactor& b) { return a.m_Value > b.m_Value; });
        if (rows[i].size() > size_t(maxPairs))
            rows[i].resize(size_t(maxPairs));
        std::sort(rows[i].begin(), rows[i].end(),
                  [](const FormFactor& a, const FormFactor& b) { return a.m_Index < b.m_Index; });
    }
    std::vector<std::vector<float>> probes = {
        {cells * 0.5f, 1.0f, 1.0f}, {cells * 0.5f, 1.0f, cells * 0.5f}, {cells * 0.5f, 2.0f, cells - 1.0f}};
    std::vector<std::vector<ProbeLink>> links(probes.size());
    for (size_t p = 0; p < probes.size(); ++p)
        for (size_t j = 0; j < entries.size(); ++j)
        {
            float d[3] = {entries[j].p[0] - probes[p][0], entries[j].p[1] - probes[p][1],
                          entries[j].p[2] - probes[p][2]};
            const float r2 = Dot3(d, d);
            const float r = std::sqrt(r2);
            // A probe has no normal, so only the entry's cosine counts. The distance can't be 0:
            // the probes are at least 1 above the floor, and the one that reaches the wall's
            // plane, with a single cell, is above the wall entry's centre.
            const float c = -Dot3(entries[j].n, d) / r;
            if (c <= 0.0f)
                continue;
            links[p].push_back(ProbeLink{0, uint32_t(j), c / (r2 + 1.0f), {d[0] / r, d[1] / r, d[2] / r}});
        }
    return Assemble(entries, rows, cells, cells * 2, outputMap, chart, probes, links, systemGuidB);
}

GIFixtureBlocks BuildRandomSystem(int32_t entryCount, int32_t pairsPerRow, uint32_t seed)
{
    // The xorshift steps below would keep a state of 0 at 0 forever, and the picking loop would
    // then never finish. Seeds 0 and 1 therefore give the same system.
    uint32_t state = seed ? seed : 1u;
    auto next = [&state]()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    // The smallest square that holds the entries: 10 entries give a side of 4, with the last 6
    // texels left at kNoEntry.
    int32_t side = 1;
    while (side * side < entryCount)
        ++side;
    std::vector<Entry> entries(static_cast<size_t>(entryCount));
    std::vector<uint32_t> chart(static_cast<size_t>(entryCount), 0);
    std::vector<uint32_t> outputMap(size_t(side) * size_t(side), kNoEntry);
    std::vector<std::vector<FormFactor>> rows(static_cast<size_t>(entryCount));
    for (int32_t i = 0; i < entryCount; ++i)
    {
        entries[size_t(i)] = Entry{{float(i % side), 0.0f, float(i / side)}, {0, 1, 0}};
        outputMap[size_t(i)] = uint32_t(i);
        std::vector<uint32_t> picked;
        // Draws distinct partners other than the entry itself, retrying on a repeat. The limit of
        // entryCount - 1 is what ends the loop when more pairs are asked for than there are other
        // entries.
        while (int32_t(picked.size()) < pairsPerRow && int32_t(picked.size()) < entryCount - 1)
        {
            const uint32_t j = next() % uint32_t(entryCount);
            if (j != uint32_t(i) && std::find(picked.begin(), picked.end(), j) == picked.end())
                picked.push_back(j);
        }
        std::sort(picked.begin(), picked.end());
        // Each value is below 0.9 / pairsPerRow, so a row sums to less than 0.9. Values are drawn
        // after the sort, in index order; changing the order of the draws changes the system a
        // seed produces.
        for (uint32_t j : picked)
            rows[size_t(i)].push_back(
                FormFactor{j, 0.9f / float(pairsPerRow) * float(next() % 1000) / 1000.0f});
    }
    return Assemble(entries, rows, side, side, outputMap, chart, {}, {});
}

// Both hash pointers must give 16 readable bytes. System blocks are named by the first hash and
// probe blocks by the second.
bool WriteGIFolder(const std::string& folder, const GIFixtureBlocks& blocks, const uint8_t systemHash[16],
                   const uint8_t probeSetHash[16])
{
    Hash128 system, probeSet;
    std::memcpy(system.bytes, systemHash, 16);
    std::memcpy(probeSet.bytes, probeSetHash, 16);
    const std::string tag = GIPlatformTag(-1);
    // The hashes and blocks are held by reference and outlive the table, while the extensions are
    // temporaries and so are held by value.
    const struct
    {
        const Hash128& hash;
        std::string extension;
        const std::vector<uint8_t>& bytes;
    } files[] = {
        {system, "iws." + tag, blocks.iws},   {system, "vis", blocks.vis},
        {system, "rsc." + tag, blocks.rsc},   {system, "rgb", blocks.rgb},
        {system, "ecm", blocks.ecm},          {system, "caw", blocks.caw},
        {probeSet, "rpc." + tag, blocks.rpc}, {probeSet, "pos", blocks.pos},
    };
    // Stops at the first failure; files written before it stay in the folder.
    for (const auto& file : files)
        if (!WriteFile(std::filesystem::path(folder) /
                           GIDataFileName(file.hash, file.extension.c_str()).c_str(),
                       file.bytes))
            return false;
    return true;
}
