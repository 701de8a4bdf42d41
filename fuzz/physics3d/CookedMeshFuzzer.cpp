// Hands arbitrary bytes to the cooked-mesh readers; a mesh that reads is used
// in a ray query, so whatever the reader lets through must be sound.
#include <cstdint>
#include <cstdlib>

#include "platform/physics3d/KitCooking.h"
#include "platform/physics3d/KitFoundation.h"
#include "platform/physics3d/KitScene.h"

namespace
{
// std::aligned_alloc wants a size that is a multiple of the alignment, so the request is rounded
// up to the next 16: 20 becomes 32, and 32 stays 32.
void* Allocate(void*, size_t size, const char*, const char*, int)
{
    return std::aligned_alloc(16, (size + 15) / 16 * 16);
}
void Deallocate(void*, void* pointer)
{
    std::free(pointer);
}
void Report(void*, int, const char*, const char*, int) {}

// Runs a task on the thread that submits it, before SubmitTask returns, and releases it only after
// Run.
struct Inline : physkit::CpuDispatcher
{
    void SubmitTask(physkit::Task& task) override
    {
        task.Run();
        task.Release();
    }
    uint32_t GetWorkerCount() const override { return 0; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // These statics are built in order on the first input and kept for later ones: the physics
    // needs the foundation, and the scene holds the dispatcher's address.
    static physkit::Foundation* foundation =
        physkit::CreateFoundation(physkit::kKitVersion, {&Allocate, &Deallocate, nullptr}, {&Report, nullptr});
    static physkit::Physics* physics =
        physkit::CreatePhysics(physkit::kKitVersion, *foundation, physkit::TolerancesScale());
    static Inline dispatcher;
    static physkit::Scene* scene = [] {
        physkit::SceneDesc desc;
        desc.cpuDispatcher = &dispatcher;
        return physics->CreateScene(desc);
    }();
    if (physkit::TriangleMesh* mesh = physkit::CreateTriangleMesh(data, size))
    {
        physkit::Geometry geometry;
        geometry.type = physkit::kGeometryTriangleMesh;
        geometry.triangleMesh = mesh;
        physkit::RigidStatic* actor = physics->CreateRigidStatic(physkit::Pose{});
        actor->CreateShape(geometry, nullptr, physkit::kShapeSceneQuery);
        scene->AddActor(*actor);
        physkit::RaycastCallback hits(nullptr, 0);
        // The ray covers x = z = 0 from y = 10 down to y = -90; its result is not read.
        scene->Raycast(physkit::Vec3{0, 10, 0}, physkit::Vec3{0, -1, 0}, 100, hits, physkit::kHitUV,
                       physkit::QueryFilterData(), nullptr);
        // The scene outlives this call, so each input's actor is released here, ahead of the mesh
        // its shape uses.
        actor->Release();
        mesh->Release();
    }
    if (physkit::ConvexMesh* mesh = physkit::CreateConvexMesh(data, size))
        mesh->Release();
    return 0;
}
