// Any bytes as every kind of GI data: the kit's block readers, the precomputed
// image and the chart map, each over a memory stream. A block that reads is
// also solved once, so that what the checks let through is what the solver
// can index.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gikit/EnlightenData.h"
#include "platform/gikit/EnlightenUpdateManager.h"
#include "platform/gikit/GeoRGBXTexture.h"
#include "runtime/gi/realtime/GIValueGrid.h"
#include "tools/gidata/GIFixtureWriter.h"

using namespace Enlighten;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    auto stream = [&bytes] { return MemoryGeoStream(bytes); };
    {
        MemoryGeoStream s = stream();
        ReleaseInputWorkspace(ReadInputWorkspace(s, ~0u));
    }
    {
        MemoryGeoStream s = stream();
        ReleaseClusterAlbedoWorkspaceMaterialData(ReadClusterAlbedoWorkspaceMaterialData(s));
    }
    {
        MemoryGeoStream s = stream();
        ReleaseVisibilityData(ReadVisibilityData(s));
    }
    {
        MemoryGeoStream s = stream();
        RadProbeSetCore* probes = ReadRadProbeSetCore(s, ~0u);
        if (probes)
        {
            std::vector<float> output(size_t(GetProbeCount(probes)) * 27 + 1);
            BaseProbeSet probeSet(probes, nullptr, 9, output.data());
            for (int32_t p = 0; p < probeSet.GetProbeCount(); ++p)
                probeSet.SolveProbe(
                    p, nullptr,
                    std::vector<const BaseSystem*>(size_t(probeSet.GetLinkedSystemCount()) + 1).data());
        }
        ReleaseRadProbeSetCore(probes);
    }
    {
        MemoryGeoStream s = stream();
        RadSystemCore* core = ReadRadSystemCore(s, 4);
        if (core)
        {
            // The core with the matching workspace the writer makes.
            const GIFixtureBlocks blocks = BuildFloorAndWall(2);
            MemoryGeoStream iws(blocks.iws);
            InputWorkspace* workspace = ReadInputWorkspace(iws, ~0u);
            UpdateManagerProperties properties;
            properties.m_UseWorkerThread = 0;
            MultithreadCpuUpdateManager manager(properties, 0);
            if (BaseSystem* system = manager.AllocateSystem(core, workspace, nullptr, 1))
            {
                manager.AddSystem(system);
                manager.Update();
            }
            manager.ShutdownWorker();
            ReleaseInputWorkspace(workspace);
        }
        ReleaseRadSystemCore(core);
    }
    {
        MemoryGeoStream s = stream();
        Geo::GeoRGBXTexture* image = Geo::GeoRGBXTexture::Create();
        image->Load(s, -1);
        image->Release();
    }
    {
        MemoryGeoStream s = stream();
        GIValueGrid* grid = GIValueGrid::Create(0, 0);
        grid->Read(s);
        GIValueGrid::Destroy(grid);
    }
    return 0;
}
