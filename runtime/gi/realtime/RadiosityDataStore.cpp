/*
 * Reads GI section files into records kept by hash, and frees them again by hash. Both load
 * functions go through LoadSection, which opens one file and hands its stream to the reader for
 * that section. Hashes that qualify wait in a pending set until CommitPending moves them to the
 * loaded set. The functions that unload what is not wanted look at the loaded sets alone, so they
 * do not pick out hashes that are still only pending. Records own their data, so a pointer from a
 * Find function is dead once its hash is unloaded.
 */
#include "runtime/gi/realtime/RadiosityDataStore.h"

#include "platform/gikit/EnlightenData.h"
#include "platform/gikit/GeoRGBXTexture.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/gi/realtime/GIDataFile.h"
#include "runtime/gi/realtime/GIValueGrid.h"
#include "runtime/gi/realtime/TavroGeoStream.h"
#include "runtime/persistence/files/FileAccessor.h"

namespace
{
constexpr uint32_t kAllSections = 0xFFFFFFFFu;
constexpr uint32_t kSystemCoreSections = 4;

ProbeSetPositions* ReadProbeSetPositions(Geo::IGeoStream& stream)
{
    uint32_t count = 0;
    // The size is checked before allocating, so a damaged count cannot demand a huge array. The
    // product is 64-bit and cannot wrap: a count of 3 needs 48 bytes and becomes 12 floats.
    if (stream.Read(&count, 4, 1) != 1 || !Geo::StreamHasBytes(stream, uint64_t(count) * 16))
        return nullptr;
    ProbeSetPositions* positions = TavroNew<ProbeSetPositions>(kMemGI);
    positions->positions.resize_initialized(uint64_t(count) * 4, 0.0f);
    if (stream.Read(positions->positions.data(), 16, count) != count)
    {
        TavroDelete(positions, kMemGI);
        return nullptr;
    }
    return positions;
}

GIValueGrid* ReadChartMap(Geo::IGeoStream& stream)
{
    // The grid starts at 0 x 0 and takes its size from the stream; an empty map is therefore a
    // valid grid, distinct from the null that reports failure.
    GIValueGrid* grid = GIValueGrid::Create(0, 0);
    if (!grid->Read(stream))
    {
        GIValueGrid::Destroy(grid);
        return nullptr;
    }
    return grid;
}

Geo::GeoRGBXTexture* ReadPrecomputedImage(Geo::IGeoStream& stream)
{
    Geo::GeoRGBXTexture* image = Geo::GeoRGBXTexture::Create();
    // A failed Create passes through as null, which LoadSection treats like rejected data.
    if (image && !image->Load(stream, -1))
    {
        image->Release();
        return nullptr;
    }
    return image;
}

// One section file: named by hash and tag, opened in the folder, read by the
// tag's reader. Reports "Failed reading from" for data the reader rejects.
template <class Result, class Reader>
bool LoadSection(const char* tag, bool platformTagged, const char* folder, const Hash128& hash, bool quiet,
                 Reader&& reader, Result*& result)
{
    EngineString extension(tag);
    // Sections stored per platform get a second extension after the tag.
    if (platformTagged)
    {
        extension += ".";
        extension += GIPlatformTag(-1);
    }
    const EngineString name = GIDataFileName(hash, extension.c_str());
    FileAccessor file;
    if (!OpenGIDataFile(file, folder, name.c_str(), quiet))
        return false;
    TavroGeoStream stream(file);
    result = reader(stream);
    // Closing before the result is tested covers success and failure alike; the readers must have
    // taken all they need by now.
    file.Close();
    if (!result)
    {
        if (!quiet)
        {
            const EngineString message = PrintfToString("Failed reading from: '%s'.\n", name.c_str());
            ReportMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0);
        }
        return false;
    }
    return true;
}

void FreeProbeSetData(ProbeSetData& data)
{
    Enlighten::ReleaseRadProbeSetCore(data.core);
    if (data.positions)
        TavroDelete(data.positions, kMemGI);
    // Resetting the record leaves no pointers to freed memory behind.
    data = ProbeSetData();
}
} // namespace

void FreeRadiosityData(RadiosityData& data)
{
    // Records are often partly filled, for instance when a later section failed to load, so any
    // member may still be null here.
    Enlighten::ReleaseInputWorkspace(data.inputWorkspace);
    Enlighten::ReleaseVisibilityData(data.visibilityData);
    Enlighten::ReleaseRadSystemCore(data.system);
    Enlighten::ReleaseClusterAlbedoWorkspaceMaterialData(data.materialData);
    if (data.precomputedImage)
        data.precomputedImage->Release();
    GIValueGrid::Destroy(data.chartMap);
    Geo::GeoFree(data.dynamicMaterialWorkspace);
    Geo::GeoFree(data.albedoBuffer);
    Geo::GeoFree(data.emissiveBuffer);
    Geo::GeoFree(data.albedoTextureData);
    Geo::GeoFree(data.emissiveTextureData);
    data = RadiosityData();
}

RadiosityDataStore::~RadiosityDataStore()
{
    // Walking the maps instead of the hash sets also reaches records whose hash is in neither the
    // pending nor the loaded set.
    for (auto& entry : m_SystemData)
        FreeRadiosityData(entry.second);
    for (auto& entry : m_ProbeSetData)
        FreeProbeSetData(entry.second);
}

RadiosityData* RadiosityDataStore::FindSystemData(const Hash128& hash)
{
    auto found = m_SystemData.find(hash);
    return found == m_SystemData.end() ? nullptr : &found->second;
}

ProbeSetData* RadiosityDataStore::FindProbeSetData(const Hash128& hash)
{
    auto found = m_ProbeSetData.find(hash);
    return found == m_ProbeSetData.end() ? nullptr : &found->second;
}

RadiosityData& RadiosityDataStore::SystemRecord(const Hash128& hash)
{
    // The index operator adds an empty record for a new hash, so whichever section loads first
    // creates it. Callers use it only after a successful load, which keeps failed loads from
    // leaving empty records.
    return m_SystemData[hash];
}

bool RadiosityDataStore::LoadSystemData(const char* folder, const Hash128& hash)
{
    bool complete = true;
    Enlighten::InputWorkspace* workspace = nullptr;
    if (LoadSection(
            "iws", true, folder, hash, false,
            [](Geo::IGeoStream& s) { return Enlighten::ReadInputWorkspace(s, kAllSections); }, workspace))
        SystemRecord(hash).inputWorkspace = workspace;
    else
        complete = false;

    Enlighten::VisibilityData* visibility = nullptr;
    if (LoadSection(
            "vis", false, folder, hash, false,
            [](Geo::IGeoStream& s) { return Enlighten::ReadVisibilityData(s); }, visibility))
        SystemRecord(hash).visibilityData = visibility;
    else
        complete = false;

    Enlighten::RadSystemCore* core = nullptr;
    bool coreStep = LoadSection(
        "rsc", true, folder, hash, false,
        [](Geo::IGeoStream& s) { return Enlighten::ReadRadSystemCore(s, kSystemCoreSections); }, core);
    // The core, image and chart map form a chain in which each step needs the one before. Each
    // result is stored at once, so that a later failure can free it through the record.
    if (coreStep)
    {
        SystemRecord(hash).system = core;
        Geo::GeoRGBXTexture* image = nullptr;
        GIValueGrid* chartMap = nullptr;
        coreStep = LoadSection("rgb", false, folder, hash, false, &ReadPrecomputedImage, image);
        if (coreStep)
        {
            SystemRecord(hash).precomputedImage = image;
            coreStep = LoadSection("ecm", false, folder, hash, false, &ReadChartMap, chartMap);
            if (coreStep)
                SystemRecord(hash).chartMap = chartMap;
        }
        // Only this chain decides whether the hash becomes pending; a missing iws, vis or caw
        // section makes the function return false but does not keep the hash out. If rsc and rgb
        // load but ecm fails, the unload drops both, along with the iws and vis data read earlier.
        if (coreStep)
            m_PendingSystems.Append(hash);
        else
            UnloadSystemData(hash);
    }
    complete = complete && coreStep;

    Enlighten::ClusterAlbedoWorkspaceMaterialData* materialData = nullptr;
    if (LoadSection(
            "caw", false, folder, hash, false,
            [](Geo::IGeoStream& s) { return Enlighten::ReadClusterAlbedoWorkspaceMaterialData(s); },
            materialData))
        SystemRecord(hash).materialData = materialData;
    else
        complete = false;
    return complete;
}

bool RadiosityDataStore::LoadProbeSetData(const char* folder, const Hash128& hash)
{
    Enlighten::RadProbeSetCore* core = nullptr;
    if (!LoadSection(
            "rpc", true, folder, hash, false,
            [](Geo::IGeoStream& s) { return Enlighten::ReadRadProbeSetCore(s, kAllSections); }, core))
        return false;
    // Storing the core before reading the positions lets the failure path below free it with
    // UnloadProbeSetData.
    m_ProbeSetData[hash].core = core;
    ProbeSetPositions* positions = nullptr;
    if (!LoadSection("pos", false, folder, hash, false, &ReadProbeSetPositions, positions))
    {
        UnloadProbeSetData(hash);
        return false;
    }
    m_ProbeSetData[hash].positions = positions;
    m_PendingProbeSets.Append(hash);
    return true;
}

void RadiosityDataStore::CommitPending()
{
    // A hash that is already loaded may be appended again, because the set drops repeated keys
    // when it is next read.
    for (const Hash128& hash : m_PendingSystems)
        m_LoadedSystems.Append(hash);
    for (const Hash128& hash : m_PendingProbeSets)
        m_LoadedProbeSets.Append(hash);
    m_PendingSystems.Clear();
    m_PendingProbeSets.Clear();
}

void RadiosityDataStore::UnloadSystemData(const Hash128& hash)
{
    auto found = m_SystemData.find(hash);
    if (found != m_SystemData.end())
    {
        FreeRadiosityData(found->second);
        m_SystemData.erase(found);
    }
    // The hash is still read after the record is erased, so it must not refer to the key inside
    // the map. An unknown hash is harmless: nothing is found and nothing removed.
    m_LoadedSystems.Remove(KeyOf(hash));
    m_PendingSystems.Remove(KeyOf(hash));
}

void RadiosityDataStore::UnloadProbeSetData(const Hash128& hash)
{
    auto found = m_ProbeSetData.find(hash);
    if (found != m_ProbeSetData.end())
    {
        FreeProbeSetData(found->second);
        m_ProbeSetData.erase(found);
    }
    m_LoadedProbeSets.Remove(KeyOf(hash));
    m_PendingProbeSets.Remove(KeyOf(hash));
}

void RadiosityDataStore::UnloadSystemsNotIn(SortedGuidSet<Hash128>& wanted)
{
    // The hashes are copied out first because each unload changes the set being compared. With A,
    // B and C loaded and B and D wanted, toRemove gets A and C; D lands in toAdd, which is not
    // used here.
    dynamic_array<Hash128> toAdd(kMemTempAlloc), toRemove(kMemTempAlloc);
    DiffSets(m_LoadedSystems, wanted, toAdd, toRemove);
    for (const Hash128& hash : toRemove)
        UnloadSystemData(hash);
}

void RadiosityDataStore::UnloadProbeSetsNotIn(SortedGuidSet<Hash128>& wanted)
{
    dynamic_array<Hash128> toAdd(kMemTempAlloc), toRemove(kMemTempAlloc);
    // When both sets have the same content hash, DiffSets leaves toRemove empty and nothing is
    // unloaded.
    DiffSets(m_LoadedProbeSets, wanted, toAdd, toRemove);
    for (const Hash128& hash : toRemove)
        UnloadProbeSetData(hash);
}
