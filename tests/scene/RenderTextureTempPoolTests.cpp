/*
 * Checks two small services of the scene runtime: a pool of reusable textures and a dialog object
 * that exists while a permission request is pending. The pool tests feed the free list and the
 * lent-out map directly, then let CleanupUnused and DestroyAll decide which textures die. The
 * dialog test drives one state record from idle to pending and back to idle.
 */
#include "LifetimeStandIns.h"
#include "SceneTest.h"

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/utility/UserAuthorization.h"
#include "runtime/scene/RenderTextureTempPool.h"
#include "runtime/scene/UserAuthorizationDialog.h"

namespace
{
using PoolTest = SceneTest;

// Returns the ID and not the pointer, so that a test can look the texture up after the pool has
// destroyed it.
int32_t MakeTexture()
{
    return CreateObjectOfClass(TestTexture::kClassID)->GetInstanceID();
}
} // namespace

TEST_F(PoolTest, ANewPoolIsEmptyAndIsTheProcesssPool)
{
    EXPECT_EQ(GetRenderTextureTempPool(), nullptr);
    RenderTextureTempPool* pool = CreateRenderTextureTempPool();
    EXPECT_EQ(GetRenderTextureTempPool(), pool);
    EXPECT_TRUE(pool->GetFreeList().empty());
    EXPECT_TRUE(pool->GetLentOut().empty());
    EXPECT_EQ(pool->GetCreatedCount(), 0);
    EXPECT_EQ(pool->GetFrameCounter(), 0);
    EXPECT_EQ(pool->NextCreatedNumber(), 1); // the first texture it creates is number 1
    DestroyRenderTextureTempPool();
    EXPECT_EQ(GetRenderTextureTempPool(), nullptr);
}

TEST_F(PoolTest, IdleFreeTexturesAreDestroyedOnceOlderThanTheLimit)
{
    RenderTextureTempPool* pool = CreateRenderTextureTempPool();
    int32_t old = MakeTexture();
    int32_t recent = MakeTexture();
    int32_t lent = MakeTexture();
    pool->GetFreeList().push_back({0, old, {}});
    // A cleanup call advances the frame counter by one; recent is therefore stamped 1, one frame
    // after old's 0.
    pool->CleanupUnused(15); // frame 1
    pool->GetFreeList().push_back({pool->GetFrameCounter(), recent, {}});
    pool->GetLentOut()[lent] = RenderTextureCreationDesc{64, 64};
    for (int frame = 0; frame < 15; ++frame)
        pool->CleanupUnused(15);
    // old: 16 frames idle, above the limit; recent: 15, not yet.
    EXPECT_EQ(FindLiveObjectByInstanceID(old), nullptr);
    EXPECT_NE(FindLiveObjectByInstanceID(recent), nullptr);
    EXPECT_EQ(pool->GetFreeList().size(), 1u);
    // The counter reaches 17 here, so recent has been idle for 16 frames, above the limit of 0.
    pool->CleanupUnused(0);
    EXPECT_EQ(FindLiveObjectByInstanceID(recent), nullptr);
    EXPECT_TRUE(pool->GetFreeList().empty());

    int32_t returned = MakeTexture();
    pool->GetFreeList().push_back({pool->GetFrameCounter(), returned, {}});
    // DestroyAll takes textures on loan as well as free ones, with no regard to age.
    pool->DestroyAll();
    EXPECT_EQ(FindLiveObjectByInstanceID(lent), nullptr);
    EXPECT_EQ(FindLiveObjectByInstanceID(returned), nullptr);
    EXPECT_TRUE(pool->GetLentOut().empty());
    DestroyRenderTextureTempPool();
}

TEST_F(PoolTest, TheAuthorizationDialogFollowsThePendingRequest)
{
    UserAuthorizationState state;
    EXPECT_EQ(UpdateUserAuthorizationDialog(state), nullptr);
    EXPECT_EQ(state.dialogInstanceID, 0);
    state.requestPending = 1;
    EXPECT_EQ(UpdateUserAuthorizationDialog(state), nullptr); // no script behaviour on it
    GameObject* dialog = GetUserAuthorizationDialogObject(state);
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->GetName(), "UserAuthorizationDialog");
    EXPECT_EQ(dialog->GetHideFlags(), 1);
    EXPECT_NE(dialog->FindTransform(), nullptr);
    // With the request still pending, another update keeps the existing dialog and makes no second
    // one.
    UpdateUserAuthorizationDialog(state);
    EXPECT_EQ(GetUserAuthorizationDialogObject(state), dialog);
    state.requestPending = 0;
    // Read before the update, which destroys the dialog and leaves the pointer dangling.
    int32_t id = dialog->GetInstanceID();
    EXPECT_EQ(UpdateUserAuthorizationDialog(state), nullptr);
    EXPECT_EQ(FindLiveObjectByInstanceID(id), nullptr);
}
