/*
 * Checks in which order and at what moment the camera registry draws its cameras. The fixture
 * installs NoteRender as the render step, so each drawn camera leaves its name in g_Rendered, and
 * the tests compare that log with an expected list. Cameras mostly enter and leave the registry by
 * being enabled and disabled rather than by direct calls. The log and the g_DuringRender hook are
 * globals, so SetUp resets both before a test runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/gi/CameraRegistry.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "tests/gi/GITestSupport.h"

namespace
{
using Log = std::vector<std::string>;
Log g_Rendered;
// Lets a test change cameras from inside the walk. It runs after the name is logged, so a change
// made here cannot take the current camera out of the log.
std::function<void(Camera&)> g_DuringRender;

void NoteRender(Camera& camera)
{
    g_Rendered.push_back(camera.GetName());
    if (g_DuringRender)
        g_DuringRender(camera);
}

class CameraRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetCameraRegistryPtr(), nullptr);
        g_Rendered.clear();
        g_DuringRender = nullptr;
        CameraRegistry::SetCameraRenderStep(&NoteRender);
    }
    void TearDown() override
    {
        // The step and the hook go before the objects do, since the hook may still hold references
        // to locals of the test that has just ended.
        CameraRegistry::SetCameraRenderStep(nullptr);
        g_DuringRender = nullptr;
        for (GameObject* gameObject : m_Objects)
            DestroyGameObjectHierarchy(*gameObject);
    }
    Camera& NewCamera(const char* name, float depth, bool enabled = true)
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(gameObject);
        auto* camera = AddComponentTo<Camera>(*gameObject);
        // Kept disabled while the depth is set, so that the last SetEnabled brings in a camera
        // whose depth is already known.
        camera->SetEnabled(false);
        camera->SetDepth(depth);
        camera->SetEnabled(enabled);
        return *camera;
    }
    Log Render()
    {
        // Cleared here so that the result holds this call's cameras alone, offscreen ones ahead of
        // those of display 0.
        g_Rendered.clear();
        GetCameraRegistry().RenderOffscreenCameras();
        GetCameraRegistry().RenderCameras(0);
        return g_Rendered;
    }

    std::vector<GameObject*> m_Objects;
};
} // namespace

TEST_F(CameraRegistryTest, CamerasRenderInDepthOrderEqualDepthsAsTheyCame)
{
    NewCamera("zero", 0);
    NewCamera("minus", -1);
    NewCamera("zero again", 0);
    NewCamera("two", 2);
    EXPECT_EQ(Render(), (Log{"minus", "zero", "zero again", "two"}));
    EXPECT_EQ(GetCameraRegistry().GetCameraCount(), 4);
}

TEST_F(CameraRegistryTest, AddingTwiceKeepsOneEntryAndATargetTextureRendersFirst)
{
    Camera& a = NewCamera("a", 0);
    Camera& target = NewCamera("target", 5);
    // Enabling has already registered the camera, so this is its second add.
    GetCameraRegistry().AddCamera(a);
    EXPECT_EQ(GetCameraRegistry().GetCameraCount(), 2);
    auto* texture = static_cast<StandInRenderTexture*>(CreateObjectOfClass(StandInRenderTexture::kClassID));
    target.SetTargetTexture(texture->GetInstanceID());
    EXPECT_EQ(GetCameraRegistry().GetOffscreenCameras().size(), 1u);
    // Depth 5 would put target last; it leads because the offscreen list is walked before the
    // display.
    EXPECT_EQ(Render(), (Log{"target", "a"}));
    // Setting the same texture again changes nothing; clearing it moves back.
    target.SetTargetTexture(texture->GetInstanceID());
    EXPECT_EQ(GetCameraRegistry().GetOffscreenCameras().size(), 1u);
    target.SetTargetTexture(0);
    EXPECT_EQ(Render(), (Log{"a", "target"}));
    DestroyObjectWithChecks(texture, true);
}

TEST_F(CameraRegistryTest, ChangesMadeWhileRenderingWaitForTheEnd)
{
    Camera& first = NewCamera("first", 0);
    Camera& second = NewCamera("second", 1);
    Camera& late = NewCamera("late", 2, false);
    g_DuringRender = [&](Camera& camera)
    {
        if (&camera == &first)
        {
            second.SetEnabled(false);
            late.SetEnabled(true);
        }
    };
    // second stays listed (but disabled, it draws nothing); late waits.
    EXPECT_EQ(Render(), (Log{"first"}));
    // A count of 2 fits both the old pair (first, second) and the new one (first, late); the
    // render below tells them apart.
    EXPECT_EQ(GetCameraRegistry().GetCameraCount(), 2);
    g_DuringRender = nullptr;
    EXPECT_EQ(Render(), (Log{"first", "late"}));
}

TEST_F(CameraRegistryTest, RemovingTheCurrentCameraMakesTheFirstOnscreenCameraCurrent)
{
    Camera& a = NewCamera("a", 0);
    Camera& b = NewCamera("b", 1);
    GetCameraRegistry().SetCurrentCameraID(b.GetInstanceID());
    b.SetEnabled(false);
    EXPECT_EQ(GetCameraRegistry().GetCurrentCameraID(), a.GetInstanceID());
    GetCameraRegistry().SetCurrentCameraID(a.GetInstanceID());
    a.SetEnabled(false);
    // No onscreen camera is left to take over, so the ID falls to 0.
    EXPECT_EQ(GetCameraRegistry().GetCurrentCameraID(), 0);
}

TEST_F(CameraRegistryTest, ACameraOfDisplayOneIsNeverRendered)
{
    NewCamera("main", 0);
    Camera& other = NewCamera("other", 1);
    other.SetTargetDisplay(1);
    EXPECT_EQ(Render(), (Log{"main"}));
    GetCameraRegistry().RenderCameras(1);
    // Nothing has cleared the log since Render, so an unchanged log means that display 1 added no
    // name.
    EXPECT_EQ(g_Rendered, (Log{"main"}));
}

TEST_F(CameraRegistryTest, RenderObjectScriptsAddedDuringTheWalkWaitForTheNextCamera)
{
    GameObject* holder = CreateGameObject("holder", "Transform", nullptr);
    m_Objects.push_back(holder);
    Camera& camera = NewCamera("c", 0);
    (void)camera;
    ListNode<Behaviour> first{static_cast<Behaviour*>(&camera)};
    Behaviour* second = AddComponentTo<Camera>(*holder);
    ListNode<Behaviour> secondNode{second};
    // Static, so the lambda can use them without capturing anything.
    static Log* calls = nullptr;
    static ListNode<Behaviour>* toAdd = nullptr;
    Log log;
    calls = &log;
    toAdd = &secondNode;
    CameraRegistry::SetRenderObjectSender(
        [](Behaviour& script)
        {
            calls->push_back(script.GetName());
            if (toAdd != nullptr)
            {
                GetCameraRegistry().AddRenderObjectScript(*toAdd);
                // Cleared after one use: the second script is added once, in the middle of the
                // first walk.
                toAdd = nullptr;
            }
        });
    GetCameraRegistry().AddRenderObjectScript(first);
    GetCameraRegistry().CallRenderObjectScripts();
    EXPECT_EQ(log, (Log{"c"}));
    GetCameraRegistry().CallRenderObjectScripts();
    // The log runs on over both walks: c from the first, then c and holder from the second.
    EXPECT_EQ(log, (Log{"c", "c", "holder"}));
    CameraRegistry::SetRenderObjectSender(nullptr);
    // The nodes are locals, so they must leave the registry's list before the function returns.
    first.RemoveFromList();
    secondNode.RemoveFromList();
}
