/*
 * Tests the global table that keeps a manager pointer and an expected class ID for each slot, and
 * the global cursor state that takes over a default cursor. Managers are stored by slot number and
 * read back through several getters, and deleting an object empties the slots that point at it.
 * Both are shared by the process, so tests clear what they set.
 */
#include <gtest/gtest.h>

#include "ObjectTestSupport.h"
#include "runtime/foundation/object/CursorState.h"
#include "runtime/foundation/object/InstanceIDMap.h"

namespace
{
class ManagerTableTest : public ::testing::Test
{
protected:
};
} // namespace

TEST_F(ManagerTableTest, SlotsExpectTheirClassesAndUnregisteredOnesGetMinusOne)
{
    // Indexed by slot: slot 0 expects class 129 and slot 25 class 157. A slot with -1 has no
    // registered class, so its name is not compared.
    const int32_t expected[kManagerSlotCount] = {129, 13, 78, 11, 94, 116, 30, 5,  98, 55, 141, 47,  147, 149,
                                                 155, -1, 19, -1, -1, 300, -1, -1, -1, -1, 104, 157, -1};
    const GlobalManagerTable& table = GetGlobalManagerTable();
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
    {
        EXPECT_EQ(table.classIDs[slot], expected[slot]) << "slot " << slot;
        if (expected[slot] >= 0)
        {
            EXPECT_STREQ(GetObjectRegistry().ClassNameOf(expected[slot]), GetManagerSlotClassName(slot));
        }
    }
}

TEST_F(ManagerTableTest, GettersAndSetterRespectTheTableBounds)
{
    EditorExtension stand(kMemBaseObject, kCreateObjectDefault);
    // The slot accepts a plain EditorExtension, so the class of the stored object is not enforced
    // here.
    SetManagerPtrInTable(kManagerTagManager, &stand);
    EXPECT_EQ(GetManagerFromTable(kManagerTagManager), &stand);
    EXPECT_EQ(GetManagerPtrFromTable(kManagerTagManager), &stand);
    EXPECT_EQ(GetManagerFromTableForward(kManagerTagManager), &stand);
    EXPECT_TRUE(GetGlobalManagerTable().HasManager(kManagerTagManager));
    // Also keeps the table from pointing at a stack object once the test ends.
    SetManagerPtrInTable(kManagerTagManager, nullptr);
    EXPECT_FALSE(GetGlobalManagerTable().HasManager(kManagerTagManager));
    EXPECT_EQ(GetManagerFromTable(-1), nullptr);
    EXPECT_EQ(GetManagerFromTable(kManagerSlotCount), nullptr);
    SetManagerPtrInTable(kManagerSlotCount, &stand); // ignored
    EXPECT_FALSE(GetGlobalManagerTable().HasManager(kManagerSlotCount));
    EXPECT_TRUE(IsPlayModeActive());
}

TEST_F(ManagerTableTest, DeletingAManagerClearsEverySlotThatHoldsIt)
{
    Object* manager = CreateObjectOfClass(TestTimeManager::kClassID);
    ASSERT_NE(manager, nullptr);
    EXPECT_STREQ(manager->GetName(), "TimeManager");
    EXPECT_TRUE(static_cast<GameManager*>(manager)->ManagerTraitQuery());
    SetManagerPtrInTable(kManagerTimeManager, manager);
    SetManagerPtrInTable(kManagerReserved20, manager);
    Object* other = CreateObjectOfClass(TestTimeManager::kClassID);
    // Same class but another object: it has to stay when manager goes, which shows that slots are
    // cleared by pointer and not by class.
    SetManagerPtrInTable(kManagerDelayedCallManager, other);

    DeleteObjectLocked(manager);
    EXPECT_EQ(GetManagerFromTable(kManagerTimeManager), nullptr);
    EXPECT_EQ(GetManagerFromTable(kManagerReserved20), nullptr);
    EXPECT_EQ(GetManagerFromTable(kManagerDelayedCallManager), other);
    DeleteObjectLocked(other);
    EXPECT_EQ(GetManagerFromTable(kManagerDelayedCallManager), nullptr);
}

TEST(DefaultCursor, PlayerSettingsHandOverBecomesRequestedAndCurrentCursor)
{
    SetDefaultCursor(-412, Vector2f(3.0f, 4.5f));
    const CursorState& state = GetCursorState();
    EXPECT_EQ(state.mode, 0);
    EXPECT_EQ(state.textureInstanceID, -412);
    EXPECT_EQ(state.currentTextureInstanceID, -412);
    EXPECT_EQ(state.hotspot, Vector2f(3.0f, 4.5f));
    EXPECT_EQ(state.currentHotspot, Vector2f(3.0f, 4.5f));
    EXPECT_TRUE(state.changed);
    CleanupCursorState();
    // Fetched anew, because the reference taken before the cleanup should not be relied on after
    // it.
    EXPECT_FALSE(GetCursorState().changed) << "after cleanup the state starts over";
    // The check above touched the state after its cleanup, so it is cleaned once more to leave
    // nothing for later tests.
    CleanupCursorState();
}
