/*
 * Drives the pool that lends render textures by key and takes them back for later requests. A
 * request whose key matches a free texture gets that texture; otherwise a new one is made.
 * Released textures wait in a free list stamped with the pool's frame counter, and CollectUnused
 * both advances that counter and destroys entries that have been idle too long. The tests
 * therefore pass time by calling CollectUnused, and look up destroyed textures by instance ID
 * because their pointers can no longer be used.
 */
#include <gtest/gtest.h>

#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "tests/graphics/texture/TextureTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScopedColorSpace.h"
#include "tests/support/gfx/RenderTextureTestSupport.h"

namespace
{
// Members are built before the constructor body and destroyed after the destructor body, so the
// pool's textures come and go while the device, registry and camera hooks still exist. The raw
// pool pointer is released by DestroyRenderTextureTempPool, after DestroyAll has removed the
// textures.
class PoolTest : public ::testing::Test
{
protected:
    PoolTest()
    {
        EnableRenderTextures(m_Device.Caps());
        m_Pool = CreateRenderTextureTempPool();
        m_Camera.Set(Rectf(0, 0, 1024, 768), true);
    }
    ~PoolTest() override
    {
        m_Pool->DestroyAll();
        DestroyRenderTextureTempPool();
    }

    RenderTexture* Get(int width, int height, uint32_t flags = 0, int readWrite = 0, int antiAliasing = 1)
    {
        return m_Pool->GetTemporary(width, height, 0, kRTFormatColor, flags, readWrite, antiAliasing);
    }

    TextureTestDevice m_Device;
    ScopedSurfaceRegistry m_Registry;
    ScopedCameraHooks m_Camera;
    RenderTextureTempPool* m_Pool = nullptr;
};
} // namespace

TEST_F(PoolTest, ThePoolIsTheProcesssOneUntilDestroyed)
{
    EXPECT_EQ(GetRenderTextureTempPool(), m_Pool);
    EXPECT_EQ(CreateRenderTextureTempPool(), m_Pool);
    EXPECT_TRUE(m_Pool->GetFreeList().empty());
    EXPECT_EQ(m_Pool->GetCreatedCount(), 0);
}

TEST_F(PoolTest, NegativeSizesAreCameraFractionsAndTheFirstTextureIsNamedAfterThem)
{
    // -2 asks for half the camera's size: 1024 / 2 = 512 and 768 / 2 = 384.
    RenderTexture* texture = m_Pool->GetTemporary(-2, -2, 0, 0, 0, 0, 1);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 512);
    EXPECT_EQ(texture->GetHeight(), 384);
    EXPECT_STREQ(texture->GetName(), "TempBuffer 1 512x384");
    EXPECT_EQ(texture->GetHideFlags(), 61);
    EXPECT_TRUE(texture->IsCreated());
    // Both sides take the camera's size when one of them is below 1.
    RenderTexture* wide = Get(256, 0);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->GetWidth(), 1024);
    EXPECT_EQ(wide->GetHeight(), 768);
}

TEST_F(PoolTest, RequestsThatCannotBeHadAnswerNullWithoutAMessage)
{
    ReportCapture reports;
    EXPECT_EQ(Get(64, 64, 0, 0, 3), nullptr);
    EXPECT_EQ(Get(64, 64, 0, 0, 16), nullptr);
    EXPECT_EQ(Get(128, 64, RenderTextureTempPool::kCubemap), nullptr);
    // The 0 makes both sides follow the camera, and 1024x768 is not square either.
    EXPECT_EQ(Get(0, 64, RenderTextureTempPool::kCubemap), nullptr);
    m_Camera.Clear();
    EXPECT_EQ(Get(-1, -1), nullptr);
    EXPECT_EQ(reports.Count(), 0u);
}

TEST_F(PoolTest, AReleasedTextureIsLentAgainForTheSameKeyOnly)
{
    RenderTexture* first = Get(64, 64, RenderTextureTempPool::kDepthSurfaceHint);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetDepthSurfaceHint());
    m_Pool->ReleaseTemporary(first);
    for (int frame = 0; frame < 10; ++frame)
        m_Pool->CollectUnused(15);
    EXPECT_NE(Get(64, 64), first); // no hint: another key
    EXPECT_EQ(Get(64, 64, RenderTextureTempPool::kDepthSurfaceHint), first);
    EXPECT_EQ(first->GetSettings().m_WrapMode, kTexWrapClamp);
    EXPECT_EQ(first->GetSettings().m_Aniso, 0);
}

TEST_F(PoolTest, TheOldestMatchingFreeTextureIsTakenFirst)
{
    RenderTexture* older = Get(32, 32);
    // The first texture is still lent out, so this request has to make a second one with the same
    // key.
    RenderTexture* newer = Get(32, 32);
    m_Pool->ReleaseTemporary(older);
    // Moves the frame counter on, so that the two textures are returned in different frames.
    m_Pool->CollectUnused(15);
    m_Pool->ReleaseTemporary(newer);
    EXPECT_EQ(Get(32, 32), older);
    EXPECT_EQ(Get(32, 32), newer);
}

TEST_F(PoolTest, LinearAndColourSpaceRequestsNeverShareInLinearSpace)
{
    ScopedColorSpace linear(1);
    RenderTexture* gamma = Get(64, 64, 0, 0);
    ASSERT_NE(gamma, nullptr);
    EXPECT_TRUE(gamma->GetSRGBReadWrite());
    m_Pool->ReleaseTemporary(gamma);
    // readWrite 1 asks for raw values; lending the sRGB texture here would convert what the caller
    // stores and samples.
    RenderTexture* raw = Get(64, 64, 0, 1);
    EXPECT_NE(raw, gamma);
    EXPECT_FALSE(raw->GetSRGBReadWrite());
}

TEST_F(PoolTest, FreeTexturesAgeOutInTheSixteenthFrameAndAllAfterALevelLoad)
{
    RenderTexture* idle = Get(16, 16);
    RenderTexture* later = Get(8, 8);
    const int32_t idleID = idle->GetInstanceID();
    const int32_t laterID = later->GetInstanceID();
    m_Pool->ReleaseTemporary(idle);
    // Fifteen calls with a limit of 15 keep the idle texture, and the sixteenth, below, destroys
    // it. The other texture is released just before that last call, so it is still young enough to
    // stay.
    for (int frame = 0; frame < 15; ++frame)
        m_Pool->CollectUnused(15);
    EXPECT_NE(FindLiveObjectByInstanceID(idleID), nullptr);
    m_Pool->ReleaseTemporary(later);
    m_Pool->CollectUnused(15);
    EXPECT_EQ(FindLiveObjectByInstanceID(idleID), nullptr);
    EXPECT_NE(FindLiveObjectByInstanceID(laterID), nullptr);
    m_Pool->CollectUnused(0);
    EXPECT_EQ(FindLiveObjectByInstanceID(laterID), nullptr);
    EXPECT_TRUE(m_Pool->GetFreeList().empty());
}

TEST_F(PoolTest, TheFrameCounterWrapsAndWrappedEntriesGo)
{
    m_Pool->SetFrameCounter(INT32_MAX);
    RenderTexture* texture = Get(16, 16);
    const int32_t id = texture->GetInstanceID();
    m_Pool->ReleaseTemporary(texture);
    m_Pool->CollectUnused(15); // wraps to INT32_MIN: age 1
    EXPECT_EQ(m_Pool->GetFrameCounter(), INT32_MIN);
    EXPECT_NE(FindLiveObjectByInstanceID(id), nullptr);
    // A return frame ahead of the counter gives a negative age. Such an entry is destroyed at the
    // next collection instead of staying until the counter catches up.
    m_Pool->GetFreeList().front().frameReturned = m_Pool->GetFrameCounter() + 5; // from the future
    m_Pool->CollectUnused(15);
    EXPECT_EQ(FindLiveObjectByInstanceID(id), nullptr);
}

TEST_F(PoolTest, ReleasingATextureThePoolDidNotLendIsReported)
{
    TestObject<RenderTexture> own;
    ReportCapture reports;
    m_Pool->ReleaseTemporary(own.Get());
    // Null is ignored without a message, which is why the count below is 1 and not 2.
    m_Pool->ReleaseTemporary(nullptr);
    EXPECT_EQ(
        reports.CountContaining("Attempting to release RenderTexture that were not gotten as a temp buffer"),
        1);
    EXPECT_TRUE(m_Pool->GetFreeList().empty());
    RenderTexture* lent = Get(16, 16);
    m_Pool->ReleaseTemporary(lent);
    // The first release ended the loan, so this one is reported just like a foreign texture.
    m_Pool->ReleaseTemporary(lent);
    EXPECT_EQ(reports.CountContaining("Attempting to release RenderTexture"), 2);
}

TEST_F(PoolTest, DeferredCreationWaitsForFirstUseAndDiscardsOnReuse)
{
    RenderTexture* texture = Get(32, 32, RenderTextureTempPool::kCreateOnFirstUse);
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->IsCreated());
    texture->Create();
    m_Pool->ReleaseTemporary(texture);
    EXPECT_EQ(Get(32, 32, RenderTextureTempPool::kCreateOnFirstUse), texture);
    // The first lending had no surfaces to discard; the second discards colour and depth, one call
    // each.
    EXPECT_EQ(m_Device.Device().CountCalls("DiscardContents"), 2);
}

TEST_F(PoolTest, DestroyAllTakesLentAndFreeTextures)
{
    RenderTexture* lent = Get(16, 16);
    RenderTexture* free = Get(32, 32);
    const int32_t lentID = lent->GetInstanceID();
    const int32_t freeID = free->GetInstanceID();
    m_Pool->ReleaseTemporary(free);
    m_Pool->DestroyAll();
    EXPECT_EQ(FindLiveObjectByInstanceID(lentID), nullptr);
    EXPECT_EQ(FindLiveObjectByInstanceID(freeID), nullptr);
    EXPECT_TRUE(m_Pool->GetLentOut().empty());
}
