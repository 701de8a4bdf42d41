// The unused-asset collection walks the player's mesh renderers, mesh
// filters and colliders with their own walkers (materials: the shader
// tests): what they hold stays, what nothing holds goes.
#include <gtest/gtest.h>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/UnusedAssetCollector.h"
#include "tests/support/ReportCapture.h"

namespace
{
// Each asset here hangs on one reference, so a walker that misses its field shows up as a lost
// object.
TEST(UnusedAssetWalkers, TheRenderingAndPhysicsClassesWalkWhatTheyHold)
{
    for (int32_t classID : {23, 33, 64, 65})
        EXPECT_TRUE(UnusedAssetCollector::HasWalker(classID)) << classID;

    auto* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    auto* streams = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    auto* stray = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    // The mesh is reachable through the filter alone and the vertex streams through the renderer
    // alone, while the stray has no holder.
    GameObject& holder = *CreateGameObject("Holder", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    static_cast<MeshFilter*>(holder.FindComponentExact(MeshFilter::kClassID))->SetSharedMesh(mesh);
    static_cast<MeshRenderer*>(holder.FindComponentExact(MeshRenderer::kClassID))
        ->SetAdditionalVertexStreams(streams);
    // IDs are read before the collection, because a pointer to a collected mesh dangles; looking
    // up its ID gives null instead.
    const int32_t kept[] = {mesh->GetInstanceID(), streams->GetInstanceID()};
    const int32_t strayID = stray->GetInstanceID();

    {
        ReportCapture quiet;
        UnloadUnusedAssetsNow(false);
    }
    for (int32_t id : kept)
        EXPECT_NE(FindLiveObjectByInstanceID(id), nullptr) << id;
    EXPECT_EQ(FindLiveObjectByInstanceID(strayID), nullptr);

    // With the holder gone, nothing refers to the two meshes, so the second collection has to take
    // them. That shows the first one spared them for the holder's references and not for some
    // other reason.
    DestroyObjectWithChecks(&holder, false);
    {
        ReportCapture quiet;
        UnloadUnusedAssetsNow(false);
    }
    for (int32_t id : kept)
        EXPECT_EQ(FindLiveObjectByInstanceID(id), nullptr) << id;
}
} // namespace
