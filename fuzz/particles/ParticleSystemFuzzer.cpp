// Feeds arbitrary bytes as the stored data of one particle system: the first
// byte says whether it is stored under the system's own layout (the native
// reader) or under a changed one (the tolerant reader); the rest are the
// system's bytes. The system is then repaired, run for ten frames as its
// update job would run it, collided with a plane, its quads built as a
// geometry job on the recording device would build them, and written back.

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/support/QuietRecordingDevice.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/particles/ParticleGeometry.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemManager.h"
#include "runtime/particles/ParticleSystemUpdate.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"
#include "tools/serializedfile/StoredBytesReader.h"

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}

// A run of ten frames stays short whatever the data asks for.
constexpr int32_t kMostParticles = 4000;
constexpr float kFastestSpeed = 100.0f;

const TypeTree& LayoutOf(bool changedLayout)
{
    static TypeTree* trees[2] = {};
    TypeTree*& tree = trees[changedLayout ? 1 : 0];
    if (tree == nullptr)
    {
        tree = TavroNew<TypeTree>(kMemTypeTree);
        ParticleSystem layout(kMemBaseObject, kCreateObjectFromNonMainThread);
        PrefixedRecord<ParticleSystem> prefixed{layout};
        if (changedLayout)
            SerializedFileWriter::BuildValueTypeTree(prefixed, "ParticleSystem", *tree);
        else
            SerializedFileWriter::BuildValueTypeTree(layout, "ParticleSystem", *tree);
    }
    return *tree;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = []
    {
        InstallQuietRecordingDevice();
        SetConsoleOutputHook(&Quiet);
        return true;
    }();
    (void)initialized;
    if (size == 0)
        return 0;
    const TypeTree& tree = LayoutOf((data[0] & 1) != 0);
    ParticleSystem system(kMemBaseObject, kCreateObjectFromNonMainThread);
    if (!ReadStoredBytesInto(system, tree, data + 1, size - 1, false))
        return 0;
    system.CheckConsistency();
    InitialModule& initial = system.GetInitialModule();
    initial.maxNumParticles = std::min(initial.maxNumParticles, kMostParticles);
    // A fast system catches up in many steps a frame; the engine's own limit
    // (time no step can lower is dropped) has its test.
    system.GetSettings().speed = std::min(system.GetSettings().speed, kFastestSpeed);
    system.GetState().playing = true;
    system.GetState().stopped = false;
    for (int frame = 0; frame < 10; ++frame)
    {
        PreUpdate(system, false, 1.0f / 30.0f);
        UpdateSystem(system, system.GetParticles(), false, false, 0, 1.0f / 30.0f);
        PostUpdate(system);
        if (system.GetParticleCount() > uint64_t(kMostParticles))
            abort();
    }
    // The stored collision settings against a floor plane, whatever type the data names.
    CollisionModule& collision = system.GetCollisionModule();
    collision.type = CollisionModule::kPlanes;
    collision.planeList.clear();
    collision.planeList.push_back(Vector4f(0, 1, 0, 0));
    for (uint64_t i = 0; i < system.GetParticleCount(); ++i)
        system.GetParticles().velocity[i].y -= 5.0f;
    collision.Update(system, system.GetParticles(), 0, 1.0f / 30.0f);
    // Every render mode and sort over what the frames left.
    std::vector<ParticleQuadVertex> vertices;
    for (uint16_t mode = kParticleBillboard; mode <= kParticleVerticalBillboard; ++mode)
    {
        uint64_t n = system.GetParticleCount();
        vertices.assign(size_t(n) * 4, ParticleQuadVertex());
        auto* job = new ParticleGeometryJob();
        job->renderer.renderMode = mode;
        job->renderer.sortMode = uint16_t(mode % 4);
        job->renderer.pivot = Vector3f(0.1f * float(mode & 1), 0.0f, 0.0f);
        CaptureParticleSystem(*job, system);
        ParticleCameraView view;
        view.worldToCamera.SetScale(Vector3f(1, 1, -1));
        FillGeometrySettings(job->renderer, system, view, job->settings);
        job->attributes.Allocate(n, system.GetUVModule().enabled);
        job->output.vertices = n != 0 ? vertices.data() : nullptr;
        job->output.vertexSizeOrCount = uint32_t(4 * n);
        RunParticleGeometryJob(job);
    }
    system.Emit(3);
    dynamic_array<uint8_t> written(kMemSerialization);
    WriteValueBack(system, written);
    return 0;
}
