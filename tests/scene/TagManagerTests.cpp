/*
 * Checks the tag and layer names a freshly reset manager holds, and what remains when a name or
 * number is registered twice. Each test makes its own manager and destroys it at the end; the
 * first one also enters it in the global manager table.
 */
#include "SceneTest.h"

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/scene/TagManager.h"
#include "tests/support/ReportCapture.h"

using TagManagerTest = SceneTest;

namespace
{
TagManager* NewTagManager()
{
    TagManager* manager = dynamic_object_cast<TagManager>(CreateObjectOfClass(TagManager::kClassID));
    manager->Reset();
    return manager;
}
} // namespace

TEST_F(TagManagerTest, BuiltInNamesAfterReset)
{
    TagManager* tags = NewTagManager();
    for (int i = 0; i < kBuiltinTagCount; ++i)
    {
        EXPECT_EQ(tags->TagFromName(EngineString(kBuiltinTags[i].name)), kBuiltinTags[i].number);
        EXPECT_EQ(tags->TagToName(kBuiltinTags[i].number), kBuiltinTags[i].name);
    }
    for (int i = 0; i < kBuiltinLayerCount; ++i)
        EXPECT_EQ(tags->LayerToName(uint32_t(kBuiltinLayers[i].number)), kBuiltinLayers[i].name);
    EXPECT_EQ(tags->TagFromName(EngineString("Player")), 6);
    // A number without a tag gives an empty name, whereas an unknown name gives -1.
    EXPECT_EQ(tags->TagToName(4), "");
    EXPECT_EQ(tags->TagFromName(EngineString("Nothing")), -1);
    EXPECT_EQ(tags->LayerToName(3), "");
    {
        ReportCapture log;
        // Layer indices run from 0 to 31, so 32 is the first one out of range: it is reported and
        // still answers with an empty name.
        EXPECT_EQ(tags->LayerToName(32), "");
        EXPECT_EQ(log.CountContaining("Layer index out of bounds"), 1);
    }
    EXPECT_TRUE(tags->HasSortingLayerID(0));
    EXPECT_EQ(tags->SortingLayerIDFromName(EngineString("Default")), 0u);
    SetManagerPtrInTable(kManagerTagManager, tags);
    EXPECT_EQ(GetTagManager(), tags);
    DestroyObjectUnchecked(tags);
    // Destroying the manager has to empty its table slot too, or the getter would hand out a dead
    // pointer.
    EXPECT_EQ(GetTagManager(), nullptr);
}

TEST_F(TagManagerTest, DuplicateRegistrationsKeepTheFirst)
{
    TagManager* tags = NewTagManager();
    ReportCapture log;
    tags->RegisterDefaultTag(20000, EngineString("Player"));
    EXPECT_EQ(log.CountContaining("Default GameObject Tag: Player already registered"), 1);
    EXPECT_EQ(tags->TagFromName(EngineString("Player")), 6);
    // Only the way from name to number keeps the first entry; 20000 still leads back to Player.
    EXPECT_EQ(tags->TagToName(20000), "Player");
    tags->RegisterDefaultLayer(4, EngineString("Lava"));
    EXPECT_EQ(log.CountContaining("Default GameObject BitMask for name: Lava already registered"), 1);
    EXPECT_EQ(tags->LayerToName(4), "Water");
    DestroyObjectUnchecked(tags);
}
