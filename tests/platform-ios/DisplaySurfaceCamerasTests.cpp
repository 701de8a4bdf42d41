#include <gtest/gtest.h>

#include <vector>

#include "platform-ios/TavroEngine.h"
#include "runtime/gfxdevice/GfxDeviceResources.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

// A display going away takes its surfaces with it: cameras that drew into
// either of them draw into the device's back buffer again; the others keep
// their targets.
namespace
{
class DisplaySurfaceCamerasTest : public ::testing::Test
{
protected:
    Camera* AddCamera(const char* name)
    {
        GameObject* object = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(object);
        EngineString error;
        return static_cast<Camera*>(AddComponentOfClass(*object, Camera::kClassID, nullptr, error));
    }
    void TearDown() override
    {
        for (GameObject* object : m_Objects)
            DestroyGameObjectHierarchy(*object);
    }

    // Not an OpenGL ES device: the shell's finish step has nothing to wait for.
    RecordingGfxDevice m_Device{kGfxRendererNull};
    ScopedCurrentGfxDevice m_Current{&m_Device};
    std::vector<GameObject*> m_Objects;
};
} // namespace

TEST_F(DisplaySurfaceCamerasTest, CamerasDrawingIntoAGoneDisplayReturnToTheBackBuffer)
{
    RenderSurfaceBase displayColor{}, displayDepth{}, otherColor{}, otherDepth{};
    Camera* intoColor = AddCamera("into colour");
    Camera* intoDepth = AddCamera("into depth");
    Camera* elsewhere = AddCamera("elsewhere");
    ASSERT_TRUE(intoColor != nullptr && intoDepth != nullptr && elsewhere != nullptr);
    RenderSurfaceBase* colors[1] = {&displayColor};
    const int32_t textures[1] = {0};
    intoColor->SetTargetBuffers(0, 1, colors, &otherDepth, textures);
    colors[0] = &otherColor;
    intoDepth->SetTargetBuffers(0, 1, colors, &displayDepth, textures);
    elsewhere->SetTargetBuffers(0, 1, colors, &otherDepth, textures);

    TavroDestroySystemSurface(&displayColor, &displayDepth);

    for (Camera* camera : {intoColor, intoDepth})
    {
        SCOPED_TRACE(camera->GetName());
        EXPECT_EQ(camera->GetTargetColorBufferCount(), 1);
        EXPECT_EQ(camera->GetTargetColorBuffer(0), m_Device.GetBackBufferColorSurface());
        EXPECT_EQ(camera->GetTargetDepthBuffer(), m_Device.GetBackBufferDepthSurface());
    }
    EXPECT_EQ(elsewhere->GetTargetColorBuffer(0), &otherColor);
    EXPECT_EQ(elsewhere->GetTargetDepthBuffer(), &otherDepth);

    // Without surfaces nothing moves.
    TavroDestroySystemSurface(nullptr, nullptr);
    EXPECT_EQ(elsewhere->GetTargetColorBuffer(0), &otherColor);
}
