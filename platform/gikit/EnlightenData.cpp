/*
 * Loads precomputed lighting blocks from a stream, checks them, and works on per-entry colour
 * buffers that the caller allocates. Each framed block passes through one shared reader, then a
 * check of its own kind that compares the section sizes and indices with the header; a block that
 * fails is released and comes back as null. The later functions index the sections without
 * checking again, so they rely on those checks. A buffer is sized, created, filled from an image
 * and then ended. Emissive colours take a side path: find an instance by GUID, set its colour in
 * the dynamic workspace, then end the emissive buffer, which adds it in.
 */
#include "platform/gikit/EnlightenData.h"

#include <cmath>
#include <cstring>

#include "platform/gikit/EnlightenFormat.h"

namespace Enlighten
{
namespace
{
// How a reader treats each section in file order: always loaded, always
// skipped, or loaded when the caller's mask shares a bit with the value.
enum SectionRule : uint32_t
{
    kLoad = 0xFFFFFFFFu,
    kSkip = 0,
};

// One rule per section, in file order. With mask 6 the first section loads regardless, the second
// and third load because 6 shares bits with 2 and 4, and the last two are skipped.
constexpr uint32_t kInputWorkspaceSections[] = {kLoad, 2, 4, 8, 16};
constexpr uint32_t kMaterialDataSections[] = {kSkip, kLoad, kLoad};
constexpr uint32_t kSystemCoreSections[] = {kLoad, kSkip, 4, 1};
// No section here loads unconditionally. With mask 0 nothing is loaded, and the finishing check
// then rejects the set, because the link section needs at least its one closing offset of 4 bytes.
constexpr uint32_t kProbeSetCoreSections[] = {1, kSkip, 8, 2, 4, 16};

// Resetting each entry after freeing its data leaves no stale pointer behind in the array.
void FreeSections(DataBlock* sections, int count)
{
    for (int i = 0; i < count; ++i)
    {
        Geo::GeoFree(sections[i].m_Data);
        sections[i] = DataBlock();
    }
}

// A section is an 8-byte head, two 16-bit tags and a signed 32-bit length, followed by that many
// bytes. A skipped section leaves its DataBlock zeroed, so later checks see it as having length 0.
// An empty section succeeds with null data.
bool ReadSection(Geo::IGeoStream& stream, DataBlock& section, bool load)
{
    uint16_t tags[2] = {};
    int32_t length = 0;
    if (stream.Read(tags, 2, 2) != 2 || stream.Read(&length, 4, 1) != 1 || length < 0)
        return false;
    // Even a skipped section must be present in full; otherwise the position would move past the
    // end and the next head would be read from nowhere.
    if (!load)
        return Geo::StreamHasBytes(stream, uint64_t(length)) &&
               stream.SetPosition(stream.GetPosition() + length);
    section.m_Type = tags[0];
    section.m_Flags = tags[1];
    section.m_Length = length;
    if (length < 1)
        return true;
    // Asking the stream before allocating means that a damaged length, which can reach almost 2
    // GB, fails here without claiming that much memory.
    if (!Geo::StreamHasBytes(stream, uint64_t(length)))
        return false;
    section.m_Data = Geo::GeoAlloc(size_t(length), 16, "DataBlock");
    return section.m_Data && stream.Read(section.m_Data, 1, size_t(length)) == size_t(length);
}

// The common frame: magic, version, header, sections. A failed section read
// leaves the rest unread; the caller's stream check or finishing call rejects
// the block.
template <class Block>
Block* ReadFramedBlock(Geo::IGeoStream& stream, const uint32_t* rules, uint32_t mask, const char* label)
{
    uint32_t magic = 0;
    int32_t version = 0;
    if (stream.Read(&magic, 4, 1) != 1 || stream.Read(&version, 4, 1) != 1)
        return nullptr;
    // The version must match exactly; older and newer data are both refused, since the header is
    // later viewed as a fixed struct.
    if (magic != kDataBlockMagic || version != Block::kVersion)
        return nullptr;
    Block* block = static_cast<Block*>(Geo::GeoAlloc(sizeof(Block), 16, label));
    if (!block)
        return nullptr;
    // The allocation is raw memory. Zeroing it gives every section null data and length 0, which
    // the checks and the release functions depend on when reading stops part way.
    std::memset(static_cast<void*>(block), 0, sizeof(Block));
    // A short header is a short read for every kind: the header's counts are
    // what the finishing checks judge the sections by.
    if (stream.Read(block->m_Header, 1, Block::kHeaderBytes) != Block::kHeaderBytes)
    {
        Geo::GeoFree(block);
        return nullptr;
    }
    for (int i = 0; i < Block::kSectionCount; ++i)
    {
        // The separate test for kLoad matters when the mask is 0: 0xFFFFFFFF & 0 is 0, yet the
        // section must still load. The material data reader passes exactly that mask.
        const bool load = rules[i] == kLoad || (rules[i] & mask) != 0;
        if (!ReadSection(stream, block->m_Sections[i], load))
            break;
    }
    return block;
}

// Views the raw header bytes as the struct of the block's kind. The assertion keeps a struct that
// has grown from reaching beyond the stored bytes.
template <class Header, class Block> const Header& HeaderOf(const Block* block)
{
    static_assert(sizeof(Header) <= Block::kHeaderBytes);
    return *reinterpret_cast<const Header*>(block->m_Header);
}

template <class T> const T* SectionData(const DataBlock& section)
{
    return static_cast<const T*>(section.m_Data);
}

// The exact length is required, not a minimum. A section whose allocation failed keeps its length
// but has null data, so the second test catches it; null is accepted only when nothing was
// expected.
bool HasLength(const DataBlock& section, uint64_t length)
{
    return uint64_t(section.m_Length) == length && (length == 0 || section.m_Data);
}

// Offsets of a row table: start at 0, never fall, end at total.
bool ValidOffsets(const uint32_t* offsets, uint32_t rows, uint32_t total)
{
    // The table has rows + 1 values, and row i covers offsets[i] up to but not including offsets[i
    // + 1]. For 3 rows and a total of 5, {0, 2, 2, 5} is valid and its middle row is empty. The
    // two end tests and the rising order together keep every offset within the total.
    if (offsets[0] != 0 || offsets[rows] != total)
        return false;
    for (uint32_t i = 0; i < rows; ++i)
        if (offsets[i + 1] < offsets[i])
            return false;
    return true;
}

bool FinishInputWorkspace(const InputWorkspace* workspace)
{
    const InputWorkspaceHeader& header = HeaderOf<InputWorkspaceHeader>(workspace);
    if (header.m_EntryCount > kMaxEntries || header.m_AlbedoWidth > kMaxOutputSide ||
        header.m_AlbedoHeight > kMaxOutputSide)
        return false;
    const DataBlock& section = workspace->m_Sections[kInputEntriesSection];
    if (!HasLength(section, uint64_t(header.m_EntryCount) * sizeof(InputEntry)))
        return false;
    const InputEntry* entries = SectionData<InputEntry>(section);
    for (uint32_t i = 0; i < header.m_EntryCount; ++i)
    {
        const InputEntry& entry = entries[i];
        // AverageImage walks these rectangles without bounds tests of its own, so each must lie
        // wholly inside the albedo image. An empty rectangle is allowed.
        if (uint32_t(entry.m_AlbedoX) + entry.m_AlbedoWidth > header.m_AlbedoWidth ||
            uint32_t(entry.m_AlbedoY) + entry.m_AlbedoHeight > header.m_AlbedoHeight)
            return false;
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(entry.m_Position[k]) || !std::isfinite(entry.m_Normal[k]))
                return false;
    }
    return true;
}

bool FinishSystemCore(const RadSystemCore* core)
{
    const SystemCoreHeader& header = HeaderOf<SystemCoreHeader>(core);
    const uint32_t n = header.m_EntryCount;
    if (n > kMaxEntries || header.m_OutputWidth > kMaxOutputSide || header.m_OutputHeight > kMaxOutputSide ||
        header.m_AlbedoWidth > kMaxOutputSide || header.m_AlbedoHeight > kMaxOutputSide ||
        header.m_FormFactorCount > kMaxEntries * 64u)
        return false;
    const DataBlock& rows = core->m_Sections[kCoreFormFactorSection];
    // The section holds n + 1 offsets and then the pairs: 2 entries with 3 form factors take 12
    // bytes of offsets followed by 3 pairs. The sum is done in 64 bits so that large counts cannot
    // wrap to a small length that matches. A section left out by the mask has length 0 and always
    // fails here.
    if (!HasLength(rows, (uint64_t(n) + 1) * 4 + uint64_t(header.m_FormFactorCount) * sizeof(FormFactor)))
        return false;
    const uint32_t* offsets = SectionData<uint32_t>(rows);
    if (!ValidOffsets(offsets, n, header.m_FormFactorCount))
        return false;
    const FormFactor* pairs = reinterpret_cast<const FormFactor*>(offsets + n + 1);
    for (uint32_t k = 0; k < header.m_FormFactorCount; ++k)
        if (pairs[k].m_Index >= n || !std::isfinite(pairs[k].m_Value))
            return false;
    const DataBlock& map = core->m_Sections[kCoreOutputMapSection];
    const uint64_t texels = uint64_t(header.m_OutputWidth) * header.m_OutputHeight;
    if (!HasLength(map, texels * 4))
        return false;
    const uint32_t* entries = SectionData<uint32_t>(map);
    // Each output texel names an entry below n, or kNoEntry when it has none. Code that follows
    // the map must test for that value before indexing.
    for (uint64_t t = 0; t < texels; ++t)
        if (entries[t] >= n && entries[t] != kNoEntry)
            return false;
    return true;
}

bool FinishMaterialData(const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    const MaterialDataHeader& header = HeaderOf<MaterialDataHeader>(materialData);
    if (header.m_InstanceCount > kMaxEntries || header.m_EntryCount > kMaxEntries)
        return false;
    if (!HasLength(materialData->m_Sections[kMaterialInstanceSection],
                   uint64_t(header.m_InstanceCount) * 16) ||
        !HasLength(materialData->m_Sections[kMaterialEntrySection], uint64_t(header.m_EntryCount) * 4))
        return false;
    const uint32_t* instances = SectionData<uint32_t>(materialData->m_Sections[kMaterialEntrySection]);
    // EndEmissiveBuffer uses these values directly as indices into the instance colours, so one
    // that is out of range must stop the load.
    for (uint32_t i = 0; i < header.m_EntryCount; ++i)
        if (instances[i] >= header.m_InstanceCount)
            return false;
    return true;
}

bool FinishProbeSetCore(const RadProbeSetCore* core)
{
    const ProbeSetCoreHeader& header = HeaderOf<ProbeSetCoreHeader>(core);
    const uint32_t probes = header.m_ProbeCount;
    if (probes > kMaxEntries || header.m_SystemCount > kMaxEntries || header.m_LinkCount > kMaxEntries * 64u)
        return false;
    const DataBlock& links = core->m_Sections[kProbeLinkSection];
    // Links are laid out like the form factors, offsets first and then the records. The other two
    // sections are plain arrays of 16 bytes per system and 4 bytes per probe, and all three must
    // be loaded for the set to pass unless their expected length is 0.
    if (!HasLength(links, (uint64_t(probes) + 1) * 4 + uint64_t(header.m_LinkCount) * sizeof(ProbeLink)) ||
        !HasLength(core->m_Sections[kProbeSystemSection], uint64_t(header.m_SystemCount) * 16) ||
        !HasLength(core->m_Sections[kProbeVisibilitySection], uint64_t(probes) * 4))
        return false;
    const uint32_t* offsets = SectionData<uint32_t>(links);
    if (!ValidOffsets(offsets, probes, header.m_LinkCount))
        return false;
    const ProbeLink* link = reinterpret_cast<const ProbeLink*>(offsets + probes + 1);
    for (uint32_t k = 0; k < header.m_LinkCount; ++k)
        if (link[k].m_SystemIndex >= header.m_SystemCount || !std::isfinite(link[k].m_Weight))
            return false;
    return true;
}

template <class Block>
Block* Finished(Block* block, bool checkStream, Geo::IGeoStream& stream, bool (*finish)(const Block*),
                void (*release)(Block*))
{
    if (!block)
        return nullptr;
    // The stream is asked first, so the content check does not run on a block whose stream has
    // failed. On either failure the block is released here, and callers never receive one that is
    // half read.
    if ((checkStream && !stream.IsOk()) || !finish(block))
    {
        release(block);
        return nullptr;
    }
    return block;
}

// The 16 bytes in front of each colour buffer, followed by four floats per element.
// FindMaterialGuids uses the same record for its result: m_Count then holds the index of the
// instance and m_Reserved[0] is 1.
struct BufferHeader
{
    uint32_t m_Count;
    uint32_t m_Reserved[3];
};

float* BufferValues(void* buffer)
{
    return reinterpret_cast<float*>(static_cast<uint8_t*>(buffer) + sizeof(BufferHeader));
}

const float* BufferValues(const void* buffer)
{
    return reinterpret_cast<const float*>(static_cast<const uint8_t*>(buffer) + sizeof(BufferHeader));
}

uint32_t BufferCount(const void* buffer)
{
    return static_cast<const BufferHeader*>(buffer)->m_Count;
}

// Writes 16 + count * 16 bytes, the same sum as the size functions return, so the caller's memory
// must be at least that large.
void InitialiseBuffer(void* buffer, uint32_t count)
{
    BufferHeader header = {count, {0, 0, 0}};
    std::memcpy(buffer, &header, sizeof(header));
    std::memset(BufferValues(buffer), 0, size_t(count) * 16);
}

// Per entry the mean of its albedo rectangle's RGB, and of alpha, in 0..1.
bool AverageImage(const InputWorkspace* workspace, const uint8_t* pixels, int32_t rowPitch, int32_t width,
                  int32_t height, bool weightByAlpha, float scale, void* buffer)
{
    if (!workspace || !pixels || !buffer)
        return false;
    const InputWorkspaceHeader& header = HeaderOf<InputWorkspaceHeader>(workspace);
    // The image must have exactly the size the rectangles were checked against. The row pitch may
    // exceed width * 4 to allow padding, and the buffer must have been created for the same number
    // of entries, since its count is compared here.
    if (uint32_t(width) != header.m_AlbedoWidth || uint32_t(height) != header.m_AlbedoHeight ||
        rowPitch < width * 4 || BufferCount(buffer) != header.m_EntryCount)
        return false;
    const InputEntry* entries = SectionData<InputEntry>(workspace->m_Sections[kInputEntriesSection]);
    float* values = BufferValues(buffer);
    for (uint32_t i = 0; i < header.m_EntryCount; ++i)
    {
        const InputEntry& entry = entries[i];
        float sum[3] = {0, 0, 0};
        for (uint32_t y = entry.m_AlbedoY; y < uint32_t(entry.m_AlbedoY) + entry.m_AlbedoHeight; ++y)
            for (uint32_t x = entry.m_AlbedoX; x < uint32_t(entry.m_AlbedoX) + entry.m_AlbedoWidth; ++x)
            {
                const uint8_t* texel = pixels + size_t(y) * size_t(rowPitch) + size_t(x) * 4;
                // The weighted sum is later divided by the number of texels, not by the sum of the
                // weights, so transparent texels darken the mean. Two texels of red 255 with alpha
                // 255 and 0 give 0.5, not 1.
                const float weight = weightByAlpha ? float(texel[3]) / 255.0f : 1.0f;
                for (int c = 0; c < 3; ++c)
                    sum[c] += float(texel[c]) / 255.0f * weight;
            }
        const uint32_t texels = uint32_t(entry.m_AlbedoWidth) * entry.m_AlbedoHeight;
        // An empty rectangle has no texels to divide by and gives black. Without weighting, red
        // values of 255 and 51 give (1 + 0.2) / 2 = 0.6 before the scale is applied.
        for (int c = 0; c < 3; ++c)
            values[i * 4 + c] = texels ? sum[c] / float(texels) * scale : 0.0f;
        values[i * 4 + 3] = 1.0f;
    }
    return true;
}

// Sample positions in falling order from 1 to 0, closer together in the middle than at the far
// end. The first two are equal, which SampleFalloffTable has to step around.
constexpr float kFalloffDistances[16] = {
    1.0f,  1.0f,       0.68138516f, 0.5345225f, 0.44320264f, 0.37796447f, 0.32732683f,  0.2857143f,
    0.25f, 0.2182179f, 0.18898223f, 0.1611646f, 0.13363062f, 0.10482848f, 0.071428575f, 0.0f};
} // namespace

InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, uint32_t sectionMask)
{
    return Finished(
        ReadFramedBlock<InputWorkspace>(stream, kInputWorkspaceSections, sectionMask, "InputWorkspace"), true,
        stream, &FinishInputWorkspace, &ReleaseInputWorkspace);
}

ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream)
{
    return Finished(ReadFramedBlock<ClusterAlbedoWorkspaceMaterialData>(stream, kMaterialDataSections, 0,
                                                                        "ClusterAlbedoWorkspaceMaterialData"),
                    false, stream, &FinishMaterialData, &ReleaseClusterAlbedoWorkspaceMaterialData);
}

RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, uint32_t sectionMask)
{
    return Finished(ReadFramedBlock<RadSystemCore>(stream, kSystemCoreSections, sectionMask, "RadSystemCore"),
                    true, stream, &FinishSystemCore, &ReleaseRadSystemCore);
}

RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, uint32_t sectionMask)
{
    return Finished(
        ReadFramedBlock<RadProbeSetCore>(stream, kProbeSetCoreSections, sectionMask, "RadProbeSetCore"), true,
        stream, &FinishProbeSetCore, &ReleaseRadProbeSetCore);
}

// This kind has no magic, version or sections: just a length and that many bytes. The bytes begin
// with a 32-bit count, hence the minimum length of 4.
VisibilityData* ReadVisibilityData(Geo::IGeoStream& stream)
{
    int32_t length = 0;
    if (stream.Read(&length, 4, 1) != 1 || length < 4 || !Geo::StreamHasBytes(stream, uint64_t(length)))
        return nullptr;
    VisibilityData* visibility = Geo::GeoNew<VisibilityData>("VisibilityData");
    if (!visibility)
        return nullptr;
    visibility->m_Length = length;
    visibility->m_Data = Geo::GeoAlloc(size_t(length), 16, "VisibilityData");
    bool good = visibility->m_Data && stream.Read(visibility->m_Data, 1, size_t(length)) == size_t(length) &&
                stream.IsOk();
    if (good)
    {
        uint32_t count = 0;
        std::memcpy(&count, visibility->m_Data, 4);
        // One byte follows the count for each item, so a length of 14 needs a count of 10. The
        // 64-bit sum keeps a count near the 32-bit limit from wrapping into a match.
        good = uint64_t(count) + 4 == uint64_t(length);
    }
    if (!good)
    {
        ReleaseVisibilityData(visibility);
        return nullptr;
    }
    return visibility;
}

void ReleaseInputWorkspace(InputWorkspace* workspace)
{
    if (!workspace)
        return;
    FreeSections(workspace->m_Sections, InputWorkspace::kSectionCount);
    Geo::GeoFree(workspace);
}

void ReleaseClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* materialData)
{
    if (!materialData)
        return;
    FreeSections(materialData->m_Sections, ClusterAlbedoWorkspaceMaterialData::kSectionCount);
    Geo::GeoFree(materialData);
}

void ReleaseRadSystemCore(RadSystemCore* core)
{
    if (!core)
        return;
    FreeSections(core->m_Sections, RadSystemCore::kSectionCount);
    Geo::GeoFree(core);
}

void ReleaseRadProbeSetCore(RadProbeSetCore* core)
{
    if (!core)
        return;
    FreeSections(core->m_Sections, RadProbeSetCore::kSectionCount);
    Geo::GeoFree(core);
}

void ReleaseVisibilityData(VisibilityData* visibility)
{
    if (!visibility)
        return;
    Geo::GeoFree(visibility->m_Data);
    Geo::GeoFree(visibility);
}

Geo::GeoGuid GetSystemGuid(const RadSystemCore* core)
{
    if (!core)
        return {};
    const SystemCoreHeader& header = HeaderOf<SystemCoreHeader>(core);
    return Geo::GeoGuid{header.m_Guid[0], header.m_Guid[1]};
}

Geo::GeoGuid GetProbeSetGuid(const RadProbeSetCore* core)
{
    if (!core)
        return {};
    const ProbeSetCoreHeader& header = HeaderOf<ProbeSetCoreHeader>(core);
    return Geo::GeoGuid{header.m_Guid[0], header.m_Guid[1]};
}

int32_t GetEntryCount(const RadSystemCore* core)
{
    return core ? int32_t(HeaderOf<SystemCoreHeader>(core).m_EntryCount) : 0;
}

bool GetAlbedoSize(const RadSystemCore* core, int32_t& width, int32_t& height)
{
    // Both outputs are cleared before the null test, so they hold 0 rather than old values when
    // the call returns false.
    width = height = 0;
    if (!core)
        return false;
    width = int32_t(HeaderOf<SystemCoreHeader>(core).m_AlbedoWidth);
    height = int32_t(HeaderOf<SystemCoreHeader>(core).m_AlbedoHeight);
    return true;
}

bool GetOutputSize(const RadSystemCore* core, int32_t& width, int32_t& height)
{
    width = height = 0;
    if (!core)
        return false;
    width = int32_t(HeaderOf<SystemCoreHeader>(core).m_OutputWidth);
    height = int32_t(HeaderOf<SystemCoreHeader>(core).m_OutputHeight);
    return true;
}

int32_t GetInputWorkspaceEntryCount(const InputWorkspace* workspace)
{
    return workspace ? int32_t(HeaderOf<InputWorkspaceHeader>(workspace).m_EntryCount) : 0;
}

int32_t GetProbeCount(const RadProbeSetCore* core)
{
    return core ? int32_t(HeaderOf<ProbeSetCoreHeader>(core).m_ProbeCount) : 0;
}

size_t GetAlbedoBufferSize(const InputWorkspace* workspace)
{
    // The header plus four floats per entry: 10 entries need 16 + 160 = 176 bytes.
    return workspace ? sizeof(BufferHeader) + size_t(GetInputWorkspaceEntryCount(workspace)) * 16 : 0;
}

size_t GetEmissiveBufferSize(const InputWorkspace* workspace)
{
    return GetAlbedoBufferSize(workspace);
}

size_t GetDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    return materialData ? sizeof(BufferHeader) +
                              size_t(HeaderOf<MaterialDataHeader>(materialData).m_InstanceCount) * 16
                        : 0;
}

bool CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData, void* workspace)
{
    if (!materialData || !workspace)
        return false;
    // All instance colours start at zero, so an instance that is never given a colour adds nothing
    // in EndEmissiveBuffer.
    InitialiseBuffer(workspace, HeaderOf<MaterialDataHeader>(materialData).m_InstanceCount);
    return true;
}

bool CreateAlbedoBuffer(const InputWorkspace* workspace, void* albedoBuffer)
{
    if (!workspace || !albedoBuffer)
        return false;
    InitialiseBuffer(albedoBuffer, uint32_t(GetInputWorkspaceEntryCount(workspace)));
    return true;
}

bool CreateEmissiveBuffer(const InputWorkspace* workspace, void* emissiveBuffer)
{
    return CreateAlbedoBuffer(workspace, emissiveBuffer);
}

bool ConvertAlbedoImage(const InputWorkspace* workspace, const uint8_t* pixels, int32_t rowPitch,
                        int32_t width, int32_t height, void* albedoBuffer)
{
    return AverageImage(workspace, pixels, rowPitch, width, height, false, 1.0f, albedoBuffer);
}

bool ConvertEmissiveImage(const InputWorkspace* workspace, const uint8_t* pixels, int32_t rowPitch,
                          int32_t width, int32_t height, float emissiveScale, void* emissiveBuffer)
{
    return AverageImage(workspace, pixels, rowPitch, width, height, true, emissiveScale, emissiveBuffer);
}

// Limits all four values of each entry to 0..1 in place, so repeating the call changes nothing.
// The other two arguments take no part.
bool EndAlbedoBuffer(void* albedoBuffer, const void*, const ClusterAlbedoWorkspaceMaterialData*)
{
    if (!albedoBuffer)
        return false;
    float* values = BufferValues(albedoBuffer);
    for (uint32_t i = 0; i < BufferCount(albedoBuffer) * 4; ++i)
        values[i] = values[i] < 0.0f ? 0.0f : (values[i] > 1.0f ? 1.0f : values[i]);
    return true;
}

bool EndEmissiveBuffer(void* emissiveBuffer, const void* dynamicWorkspace,
                       const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    if (!emissiveBuffer || !dynamicWorkspace || !materialData)
        return false;
    const MaterialDataHeader& header = HeaderOf<MaterialDataHeader>(materialData);
    if (BufferCount(emissiveBuffer) != header.m_EntryCount ||
        BufferCount(dynamicWorkspace) != header.m_InstanceCount)
        return false;
    const uint32_t* instanceOf = SectionData<uint32_t>(materialData->m_Sections[kMaterialEntrySection]);
    const float* colours = BufferValues(dynamicWorkspace);
    float* values = BufferValues(emissiveBuffer);
    for (uint32_t i = 0; i < header.m_EntryCount; ++i)
        for (int c = 0; c < 3; ++c)
            values[i * 4 + c] += colours[instanceOf[i] * 4 + c];
    return true;
}

size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    return materialData ? 16 : 0;
}

bool FindMaterialGuids(const ClusterAlbedoWorkspaceMaterialData* materialData, void* lookupWorkspace,
                       Geo::GeoGuid instanceGuid, Geo::GeoGuid, Geo::GeoGuid)
{
    if (!materialData || !lookupWorkspace)
        return false;
    const MaterialDataHeader& header = HeaderOf<MaterialDataHeader>(materialData);
    const uint8_t* guids = SectionData<uint8_t>(materialData->m_Sections[kMaterialInstanceSection]);
    // Only the instance GUID is compared, and the first match wins if there are duplicates. When
    // none matches, the lookup workspace is left as it was, so the caller must heed the false
    // result.
    for (uint32_t i = 0; i < header.m_InstanceCount; ++i)
    {
        Geo::GeoGuid guid;
        std::memcpy(&guid, guids + size_t(i) * 16, 16);
        if (guid == instanceGuid)
        {
            BufferHeader found = {i, {1, 0, 0}};
            std::memcpy(lookupWorkspace, &found, sizeof(found));
            return true;
        }
    }
    return false;
}

bool SetMaterialEmissiveColour(const ClusterAlbedoWorkspaceMaterialData* materialData, void* dynamicWorkspace,
                               const void* lookupWorkspace, const float colour[4])
{
    if (!materialData || !dynamicWorkspace || !lookupWorkspace || !colour)
        return false;
    BufferHeader found;
    std::memcpy(&found, lookupWorkspace, sizeof(found));
    // The marker shows that a search succeeded, and the index must fit the workspace being
    // written, which may have been created from other material data than the one searched.
    if (found.m_Reserved[0] != 1 || found.m_Count >= BufferCount(dynamicWorkspace))
        return false;
    std::memcpy(BufferValues(dynamicWorkspace) + size_t(found.m_Count) * 4, colour, 16);
    return true;
}

void InitialiseFalloffTable(float table[16])
{
    for (int i = 0; i < 16; ++i)
    {
        const float d2 = kFalloffDistances[i] * kFalloffDistances[i];
        // The curve is (1 - d^2)^2: 0 at distance 1, 1 at distance 0, and at 0.25 it is 0.9375
        // squared, about 0.879.
        table[i] = (1.0f - d2) * (1.0f - d2);
    }
}

const float* GetFalloffTableDistances()
{
    return kFalloffDistances;
}

float SampleFalloffTable(const float table[16], float x)
{
    // Written as a negated test so that NaN, which fails every comparison, also gives 0 instead of
    // reaching the search.
    if (!(x < 1.0f))
        return 0.0f;
    if (x <= 0.0f)
        return table[15];
    // Finds the first interval whose lower end is not above x and blends between its two ends. It
    // starts at 1 because distances 0 and 1 are equal and would make the divisor zero. For x = 0.3
    // it stops at i = 6, between 0.3273 and 0.2857, with t about 0.657; a table from
    // InitialiseFalloffTable then gives about 0.8275, against 0.8281 from the formula itself.
    for (int i = 1; i < 15; ++i)
        if (x >= kFalloffDistances[i + 1])
        {
            const float t = (kFalloffDistances[i] - x) / (kFalloffDistances[i] - kFalloffDistances[i + 1]);
            return table[i] + (table[i + 1] - table[i]) * t;
        }
    return table[15];
}
} // namespace Enlighten
