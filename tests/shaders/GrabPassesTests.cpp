/*
 * Checks how grab passes copy the screen into temporary render textures and how those textures are
 * lent, found again and released. The fixture creates the temporary pool before each test and
 * gives the grabs back before it tears the pool down. Tests drive ApplyGrabPass with the shared
 * pass context, fetch the result through GetGrabTexture, and count the real copies in the test
 * device's call record. The ID -1 stands for an unnamed grab, a property ID for a named one.
 */
#include <gtest/gtest.h>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/shaders/GrabPasses.h"
#include "runtime/shaders/PassApplyContext.h"
#include "tests/shaders/ShaderTestSupport.h"
#include "tests/support/gfx/RenderTextureTestSupport.h"

namespace
{
class GrabPassTest : public ::testing::Test
{
protected:
    GrabPassTest()
    {
        EnableRenderTextures(m_Device.Caps());
        CreateRenderTextureTempPool();
        m_Camera.Set(Rectf(0, 0, 320, 200), true);
    }
    // The order matters: grabs are released while their pool still exists, the active texture is
    // cleared before the textures are destroyed, and the pool itself goes last.
    ~GrabPassTest() override
    {
        Tintforge::ReleaseGrabTextures();
        RenderTexture::SetActive(nullptr);
        GetRenderTextureTempPool()->DestroyAll();
        DestroyRenderTextureTempPool();
    }
    int Grabs() { return m_Device.Device().CountCalls("GrabIntoRenderTexture"); }

    ShaderTestDevice m_Device;
    ScopedSurfaceRegistry m_Registry;
    ScopedCameraHooks m_Camera;
};
} // namespace

TEST_F(GrabPassTest, UnnamedGrabsCopyEveryTimeAndReturnTheEarlierTexture)
{
    PassApplyContext& context = GetPassApplyContext();
    Tintforge::ApplyGrabPass(-1, context);
    RenderTexture* first = Tintforge::GetGrabTexture(-1);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "GrabPass Temp");
    // No render texture is active here, so the size comes from the camera's 320 by 200 rectangle.
    EXPECT_EQ(first->GetWidth(), 320);
    EXPECT_EQ(first->GetHeight(), 200);
    EXPECT_EQ(first->GetSettings().m_FilterMode, 1);
    EXPECT_TRUE(context.globalProperties.HasProperty(PropertyID("_GrabTexture")));
    Tintforge::ApplyGrabPass(-1, context);
    EXPECT_EQ(Grabs(), 2);
    // The first went back to the pool, which lent it again for the same key.
    EXPECT_EQ(Tintforge::GetGrabTexture(-1), first);
    // Nothing free and one texture lent out: two copies needed just one texture.
    EXPECT_TRUE(GetRenderTextureTempPool()->GetFreeList().empty());
    EXPECT_EQ(GetRenderTextureTempPool()->GetLentOut().size(), 1u);
}

TEST_F(GrabPassTest, ANamedGrabCopiesOncePerCameraUntilReleased)
{
    PassApplyContext& context = GetPassApplyContext();
    const int32_t name = PropertyID("_NamedGrab");
    Tintforge::ApplyGrabPass(name, context);
    RenderTexture* texture = Tintforge::GetGrabTexture(name);
    // The name has already been grabbed for this camera, so this call copies nothing and the count
    // stays at 1.
    Tintforge::ApplyGrabPass(name, context);
    EXPECT_EQ(Tintforge::GetGrabTexture(name), texture);
    EXPECT_EQ(Grabs(), 1);
    // Releasing forgets the name, so the lookup gives null and the next apply copies again, taking
    // the count from 1 to 2.
    Tintforge::ReleaseGrabTextures();
    EXPECT_EQ(Tintforge::GetGrabTexture(name), nullptr);
    Tintforge::ApplyGrabPass(name, context);
    EXPECT_EQ(Grabs(), 2);
}

TEST_F(GrabPassTest, TheActiveTextureSetsTheSizeAndHdrCamerasAskForTheHdrFormat)
{
    RenderTexture* target = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
    target->SetWidth(512);
    target->SetHeight(256);
    target->OnLoaded(4);
    RenderTexture::SetActive(target);
    // With a 100 by 100 camera, a 512 by 256 grab can only have got its size from the active
    // target.
    m_Camera.Set(Rectf(0, 0, 100, 100), true, true);
    Tintforge::ApplyGrabPass(-1, GetPassApplyContext());
    RenderTexture* grab = Tintforge::GetGrabTexture(-1);
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(grab->GetWidth(), 512);
    EXPECT_EQ(grab->GetHeight(), 256);
    EXPECT_EQ(grab->GetColorFormat(), m_Device.Device().GetDefaultHDRRenderTextureFormat());
    // The target must stop being active before it is deleted; the fixture clears the active
    // texture only later.
    RenderTexture::SetActive(nullptr);
    DeleteObjectLocked(target);
}

TEST_F(GrabPassTest, WithoutACameraNothingIsGrabbed)
{
    m_Camera.Clear();
    const int32_t name = PropertyID("_NoCameraGrab");
    Tintforge::ApplyGrabPass(name, GetPassApplyContext());
    EXPECT_EQ(Grabs(), 0);
    EXPECT_FALSE(GetPassApplyContext().globalProperties.HasProperty(name));
}
