/*
 * Draws a small mesh with the immediate drawing functions and checks what reaches a recording
 * device. The fixture's mesh has a strip in sub-mesh 0, no indices in sub-mesh 1 and two quads in
 * sub-mesh 2. Tests on topology compare the strings made by Drawn, while tests on matrices read
 * the device's call log, where order shows. Draws and calls pile up on the device, so a test
 * clears them before the step it wants to look at.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraMeshDrawing.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

// Immediate mesh drawing through the device: the clamped sub-mesh, strips and
// quads as the active stages want them, nothing for a range without indices,
// and the device's matrices as they were after a draw with a matrix.
namespace
{
class MeshDrawingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
        std::vector<Vector3f> positions;
        for (int i = 0; i < 8; ++i)
            positions.push_back(Vector3f(float(i), 0.0f, 0.0f));
        m_Mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        // The count is set before the indices so that sub-mesh 2 exists when it is filled.
        // Sub-mesh 1 is left empty on purpose.
        m_Mesh->SetSubMeshCount(3, false);
        const uint16_t strip[4] = {0, 1, 2, 3};
        const uint16_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        m_Mesh->SetIndices(strip, 4, 0, kPrimitiveTriangleStrip, Mesh::kIndicesAreUInt16);
        m_Mesh->SetIndices(quads, 8, 2, kPrimitiveQuads, Mesh::kIndicesAreUInt16);
    }
    void TearDown() override { DestroyObjectUnchecked(m_Mesh); }

    // Writes each recorded draw as topology/index count and channel mask, so "1/4 channels 1" is
    // topology 1 with four indices and mask 1. Only the first range of a draw is read.
    std::vector<std::string> Drawn() const
    {
        std::vector<std::string> drawn;
        for (const RecordingGfxDevice::Draw& draw : m_Device.Draws())
            drawn.push_back(std::to_string(draw.ranges[0].topology) + "/" +
                            std::to_string(draw.ranges[0].indexCount) + " channels " +
                            std::to_string(draw.channelMask));
        return drawn;
    }

    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice m_Device;
    // Declared after the device, so it is undone before the device is destroyed.
    ScopedCurrentGfxDevice m_Current{&m_Device};
    Mesh* m_Mesh = nullptr;
};
} // namespace

TEST_F(MeshDrawingTest, SubMeshesDrawInTheFormsTheActiveStagesTake)
{
    // Sub-mesh 1 has no indices; an index past the last draws the last.
    for (int32_t subMesh : {0, 1, 2, 9})
        DrawMeshWithChannels(kChannelMaskPosition, *m_Mesh, subMesh);
    // Four calls give three draws. The strip goes through with its 4 indices and sub-mesh 1 draws
    // nothing. The 8 quad indices become 12, two triangles of three for each of two quads, and
    // index 9 falls back to sub-mesh 2 and gives the same 12.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"1/4 channels 1", "0/12 channels 1", "0/12 channels 1"}));

    // Under tessellation strips become triangle lists and quads stay quads.
    m_Device.ClearDraws();
    GpuProgram* programs[kShaderStageCount] = {};
    // The hull slot only has to be non-null for tessellation to count as active. The pointer is no
    // real program, so nothing may use it as one.
    programs[kShaderStageHull] = reinterpret_cast<GpuProgram*>(&m_Device);
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    const uint8_t* values[kShaderStageCount] = {};
    m_Device.SetShaders(programs, parameters, values);
    DrawMeshWithChannels(kChannelMaskPosition, *m_Mesh, 0);
    DrawMeshWithChannels(kChannelMaskPosition, *m_Mesh, 2);
    // A strip of 4 indices holds two triangles, hence 6 list indices. The quads keep topology 2
    // and all 8 indices.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"0/6 channels 1", "2/8 channels 1"}));
    // Takes the pointer off the device again before the fixture is torn down.
    programs[kShaderStageHull] = nullptr;
    m_Device.SetShaders(programs, parameters, values);
}

TEST_F(MeshDrawingTest, AMeshWithoutSubMeshesOrVerticesDrawsNothing)
{
    // A fresh mesh has no last sub-mesh to clamp to, so both drawing paths have to stop before
    // reaching the device.
    Mesh* empty = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    DrawMeshWithChannels(kChannelMaskPosition, *empty, 0);
    DrawMeshDynamic(kChannelMaskPosition, *empty, 0);
    EXPECT_TRUE(m_Device.Draws().empty());
    DestroyObjectUnchecked(empty);
}

TEST_F(MeshDrawingTest, ADrawWithAMatrixLeavesTheDevicesMatricesAsTheyWere)
{
    Matrix4x4f view = Matrix4x4f::identity;
    // Elements 12 to 14 hold the translation, which the device logs as t=x,y,z. View, world and
    // draw matrix each get a different one, so the log shows which was set.
    view[14] = -10.0f;
    Matrix4x4f world = Matrix4x4f::identity;
    world[12] = 3.0f;
    m_Device.SetViewMatrix(view);
    m_Device.SetWorldMatrix(world);
    Matrix4x4f mirrored = Matrix4x4f::identity;
    mirrored[0] = -1.0f;
    mirrored[13] = 5.0f;

    m_Device.ClearCalls();
    // Sub-mesh -1 draws the whole mesh. The world matrix is set once and serves both draws, of
    // sub-meshes 0 and 2.
    DrawMeshWithMatrix(kChannelMaskPosition, *m_Mesh, mirrored, -1, 4);
    std::vector<std::string> calls;
    for (const RecordingGfxDevice::Call& call : m_Device.Calls())
        if (call.name == "SetWorldMatrix" || call.name == "SetViewMatrix" || call.name == "DrawBuffers")
            calls.push_back(call.name + (call.name == "DrawBuffers" ? "" : " " + call.arguments));
    // Every sub-mesh with indices under the given matrix; then the view and the world as before.
    EXPECT_EQ(calls, (std::vector<std::string>{"SetWorldMatrix t=0,5,0", "DrawBuffers", "DrawBuffers",
                                               "SetViewMatrix t=0,0,-10", "SetWorldMatrix t=3,0,0"}));
    EXPECT_EQ(m_Device.GetWorldMatrix()[12], 3.0f);
    EXPECT_EQ(m_Device.GetViewMatrix()[14], -10.0f);

    // The second entry takes transform type 1: no mirrored winding.
    m_Device.ClearDraws();
    DrawMeshWithMatrix(kChannelMaskPosition, *m_Mesh, mirrored, 0);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"1/4 channels 1"}));
    EXPECT_TRUE(m_Device.IsFrontFaceClockwise());
}

TEST_F(MeshDrawingTest, ADrawWithAMatrixViewsThroughTheCameraBeingRendered)
{
    GameObject* object = CreateGameObject("camera", "Transform", nullptr);
    // The camera sits at z = 7 unrotated. Its world-to-camera matrix also flips z, so a point at z
    // lands at 7 - z and the expected translation is +7, not -7.
    object->QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 0.0f, 7.0f));
    EngineString error;
    Camera* camera = static_cast<Camera*>(AddComponentOfClass(*object, Camera::kClassID, nullptr, error));
    ASSERT_NE(camera, nullptr) << error.c_str();
    ASSERT_NE(GetCameraRegistryPtr(), nullptr);
    const int32_t saved = GetCameraRegistry().GetCurrentCameraID();
    Matrix4x4f view = Matrix4x4f::identity;
    view[14] = -10.0f;
    m_Device.SetViewMatrix(view);

    // The current camera, then a camera ID that no longer resolves: the device's own view stays.
    struct Case
    {
        int32_t current;
        bool throughCamera;
    } cases[] = {{camera->GetInstanceID(), true}, {0, false}, {0x7FFFFFF0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.current);
        GetCameraRegistry().SetCurrentCameraID(c.current);
        m_Device.ClearCalls();
        DrawMeshWithMatrix(kChannelMaskPosition, *m_Mesh, Matrix4x4f::identity, 0);
        std::vector<std::string> views;
        for (const RecordingGfxDevice::Call& call : m_Device.Calls())
            if (call.name == "SetViewMatrix")
                views.push_back(call.arguments);
        if (c.throughCamera)
        {
            // One call sets the camera's view and one puts the old view back. Without a camera
            // only the second is made.
            ASSERT_EQ(views.size(), 2u);
            EXPECT_EQ(views[0], "t=0,0,7") << "the camera's world-to-camera matrix";
        }
        else
        {
            ASSERT_EQ(views.size(), 1u);
        }
        EXPECT_EQ(views.back(), "t=0,0,-10") << "the view is restored";
        EXPECT_EQ(m_Device.GetViewMatrix()[14], -10.0f);
    }
    // The registry is shared by the whole process, so the former ID goes back before this camera
    // is destroyed.
    GetCameraRegistry().SetCurrentCameraID(saved);
    DestroyGameObjectHierarchy(*object);
}
