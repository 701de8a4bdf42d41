#pragma once

#include <cstdint>

// The inner layouts of the kit's data blocks: what the precompute writes and
// the solver reads. Little-endian, packed as written.
//
// Input workspace (header 16 bytes): u32 entry count, u32 albedo width, u32
// albedo height, u32 0. Section 0: one InputEntry per entry. Sections 1-4: the
// precompute's extras, unused by this solver.
//
// Visibility data: u32 entry count, then one byte of sky visibility per entry
// (255 = the whole hemisphere sees the environment).
//
// Radiosity system core (header 48 bytes): the system GUID, then u32 entry
// count, output width, output height, albedo width, albedo height, form-factor
// count, 0, 0. Section 0: u32 row offsets (entry count + 1), then one
// FormFactor per pair, each row's pairs in ascending index order. Section 2:
// one u32 entry index per output texel, rows top down (kNoEntry leaves the
// texel black). Sections 1 and 3: reference data the solver skips.
//
// Material data (header 16 bytes): u32 instance count, u32 entry count, 0, 0.
// Section 1: the instance GUIDs (16 bytes each). Section 2: one u32 instance
// index per entry. Section 0: the precompute's, skipped.
//
// Probe-set core (header 128 bytes): the probe-set GUID, then u32 probe count,
// system count, link count, then zeros. Section 0: u32 link offsets (probe
// count + 1), then one ProbeLink per link. Section 2: the system GUIDs the
// links name. Section 3: one float of sky visibility per probe (0..1). The
// others are the precompute's extras.
namespace Enlighten
{
constexpr uint32_t kNoEntry = 0xFFFFFFFFu;

struct InputEntry
{
    float m_Position[3];
    float m_Normal[3];
    uint16_t m_AlbedoX, m_AlbedoY, m_AlbedoWidth, m_AlbedoHeight;
};
static_assert(sizeof(InputEntry) == 32);

struct FormFactor
{
    uint32_t m_Index;
    float m_Value;
};
static_assert(sizeof(FormFactor) == 8);

struct ProbeLink
{
    uint32_t m_SystemIndex;
    uint32_t m_EntryIndex;
    float m_Weight;
    float m_Direction[3]; // unit, from the probe towards the entry
};
static_assert(sizeof(ProbeLink) == 24);

struct SystemCoreHeader
{
    uint64_t m_Guid[2];
    uint32_t m_EntryCount, m_OutputWidth, m_OutputHeight, m_AlbedoWidth, m_AlbedoHeight, m_FormFactorCount;
    uint32_t m_Reserved[2];
};
static_assert(sizeof(SystemCoreHeader) == 48);

struct InputWorkspaceHeader
{
    uint32_t m_EntryCount, m_AlbedoWidth, m_AlbedoHeight, m_Reserved;
};
static_assert(sizeof(InputWorkspaceHeader) == 16);

struct MaterialDataHeader
{
    uint32_t m_InstanceCount, m_EntryCount, m_Reserved[2];
};
static_assert(sizeof(MaterialDataHeader) == 16);

struct ProbeSetCoreHeader
{
    uint64_t m_Guid[2];
    uint32_t m_ProbeCount, m_SystemCount, m_LinkCount;
    uint32_t m_Reserved[25];
};
static_assert(sizeof(ProbeSetCoreHeader) == 128);

// Section indices the solver reads.
enum : int
{
    kInputEntriesSection = 0,
    kCoreFormFactorSection = 0,
    kCoreOutputMapSection = 2,
    kMaterialInstanceSection = 1,
    kMaterialEntrySection = 2,
    kProbeLinkSection = 0,
    kProbeSystemSection = 2,
    kProbeVisibilitySection = 3,
};

// Largest counts the readers accept: far past any real system, small enough
// that no product of them overflows.
constexpr uint32_t kMaxEntries = 1u << 22;
constexpr uint32_t kMaxOutputSide = 4096;
} // namespace Enlighten
