#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gikit/GeoBase.h"

// The kit's precomputed data blocks, as read from GI data files: a common
// frame (magic, version, a fixed header, length-prefixed sections), and the
// inner layouts the solver reads (EnlightenFormat.h). A reader returns a block
// only after its finishing call has checked every count and index in it, so
// the solver never indexes past what was read.
namespace Enlighten
{
constexpr uint32_t kDataBlockMagic = 0xAD105174u;

// One loaded section: its two tag words, its length and a 16-byte-aligned copy
// of its bytes (null below one byte).
struct DataBlock
{
    uint16_t m_Type = 0;
    uint16_t m_Flags = 0;
    int32_t m_Length = 0;
    void* m_Data = nullptr;
};

struct InputWorkspace
{
    static constexpr int32_t kVersion = 16;
    static constexpr size_t kHeaderBytes = 16;
    static constexpr int kSectionCount = 5;
    uint8_t m_Header[kHeaderBytes];
    DataBlock m_Sections[kSectionCount];
};

struct ClusterAlbedoWorkspaceMaterialData
{
    static constexpr int32_t kVersion = 11;
    static constexpr size_t kHeaderBytes = 16;
    static constexpr int kSectionCount = 3;
    uint8_t m_Header[kHeaderBytes];
    DataBlock m_Sections[kSectionCount];
};

struct RadSystemCore
{
    static constexpr int32_t kVersion = 36;
    static constexpr size_t kHeaderBytes = 48;
    static constexpr int kSectionCount = 4;
    uint8_t m_Header[kHeaderBytes]; // begins with the system GUID
    DataBlock m_Sections[kSectionCount];
};

struct RadProbeSetCore
{
    static constexpr int32_t kVersion = 29;
    static constexpr size_t kHeaderBytes = 128;
    static constexpr int kSectionCount = 6;
    uint8_t m_Header[kHeaderBytes]; // begins with the probe-set GUID
    DataBlock m_Sections[kSectionCount];
};

// Visibility data: one buffer, a signed 32-bit length in the file before it.
struct VisibilityData
{
    int32_t m_Length = 0;
    void* m_Data = nullptr;
};

// Readers over a kit stream; null for a wrong magic or version, a short read
// or data whose counts or indices do not hold. sectionMask selects the
// optional sections (see the section tables in EnlightenData.cpp).
InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, uint32_t sectionMask);
ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream);
RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, uint32_t sectionMask);
RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, uint32_t sectionMask);
VisibilityData* ReadVisibilityData(Geo::IGeoStream& stream);

// Each frees its sections, then the block; null does nothing.
void ReleaseInputWorkspace(InputWorkspace* workspace);
void ReleaseClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* materialData);
void ReleaseRadSystemCore(RadSystemCore* core);
void ReleaseRadProbeSetCore(RadProbeSetCore* core);
void ReleaseVisibilityData(VisibilityData* visibility);

// Header queries (null gives zeros).
Geo::GeoGuid GetSystemGuid(const RadSystemCore* core);
Geo::GeoGuid GetProbeSetGuid(const RadProbeSetCore* core);
int32_t GetEntryCount(const RadSystemCore* core);
bool GetAlbedoSize(const RadSystemCore* core, int32_t& width, int32_t& height);
bool GetOutputSize(const RadSystemCore* core, int32_t& width, int32_t& height);
int32_t GetInputWorkspaceEntryCount(const InputWorkspace* workspace);
int32_t GetProbeCount(const RadProbeSetCore* core);

// Albedo and emission: per-entry buffers the solver reads, filled from the
// rendered RGBA images of a system's albedo area.
size_t GetAlbedoBufferSize(const InputWorkspace* workspace);
size_t GetEmissiveBufferSize(const InputWorkspace* workspace);
size_t GetDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData);
// Prepares a dynamic workspace of GetDynamicMaterialWorkspaceSize bytes.
bool CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData, void* workspace);
bool CreateAlbedoBuffer(const InputWorkspace* workspace, void* albedoBuffer);
bool CreateEmissiveBuffer(const InputWorkspace* workspace, void* emissiveBuffer);
// RGBA8 images of the albedo size, rowPitch bytes a row. The albedo becomes the
// mean of each entry's texel rectangle (0..1); the emission the mean of its
// texels' RGB scaled by alpha / 255 and by emissiveScale.
bool ConvertAlbedoImage(const InputWorkspace* workspace, const uint8_t* pixels, int32_t rowPitch,
                        int32_t width, int32_t height, void* albedoBuffer);
bool ConvertEmissiveImage(const InputWorkspace* workspace, const uint8_t* pixels, int32_t rowPitch,
                          int32_t width, int32_t height, float emissiveScale, void* emissiveBuffer);
// Finishing: the albedo is clamped to [0, 1]; the emission gets each instance's
// dynamic emissive colour added to the entries it covers.
bool EndAlbedoBuffer(void* albedoBuffer, const void* dynamicWorkspace,
                     const ClusterAlbedoWorkspaceMaterialData* materialData);
bool EndEmissiveBuffer(void* emissiveBuffer, const void* dynamicWorkspace,
                       const ClusterAlbedoWorkspaceMaterialData* materialData);

// Material lookup: finds an instance's material slot into a lookup workspace,
// then sets that slot's dynamic emissive colour (linear RGBA).
size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData);
bool FindMaterialGuids(const ClusterAlbedoWorkspaceMaterialData* materialData, void* lookupWorkspace,
                       Geo::GeoGuid instanceGuid, Geo::GeoGuid meshGuid, Geo::GeoGuid materialGuid);
bool SetMaterialEmissiveColour(const ClusterAlbedoWorkspaceMaterialData* materialData, void* dynamicWorkspace,
                               const void* lookupWorkspace, const float colour[4]);

// The spot and point lights' falloff: 16 samples of attenuation at the
// normalised distances of GetFalloffTableDistances (1 down to 0).
void InitialiseFalloffTable(float table[16]);
const float* GetFalloffTableDistances();
float SampleFalloffTable(const float table[16], float normalisedDistance);
} // namespace Enlighten
