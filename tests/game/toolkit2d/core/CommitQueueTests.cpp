// The toolkit's deferred commits over a stand-in text mesh, and its object
// shortcuts.
#include <gtest/gtest.h>

#include "game/toolkit2d/core/px2dCommitQueue.h"
#include "game/toolkit2d/core/px2dObjectHelper.h"
#include "platform/pravik/Exception.h"
#include "runtime/scene/BehaviourManager.h"
#include "tests/game/support/GameSceneTest.h"

namespace CommitQueueTests
{

// A text mesh as far as the queue knows one: it queues itself on the change
// that dirties it and counts its commits.
class StandInTextMesh final : public TavroEngine::PravikBehaviour, public game::Ipx2dCommitTarget
{
    PRAVIK_OBJECT(StandInTextMesh, TavroEngine::PravikBehaviour)
public:
    void Change()
    {
        // Only a change that finds the flags clear queues the mesh, so three changes in a row
        // leave one entry. The test has to come before the bit is set: the other way round, the
        // mesh would never be queued.
        if (dirtyFlags == 0)
            game::px2dCommitQueue::Enqueue(this);
        dirtyFlags |= 1;
    }
    void CommitChanges() override
    {
        ++commits;
        // Clean flags let the next change queue the mesh again; left set, they would make this its
        // last commit.
        dirtyFlags = 0;
    }
    // Neither field has an initialiser; the tests count on a new component starting with both at
    // zero.
    int32_t dirtyFlags;
    int32_t commits;
};
namespace
{
// The class definition below takes its interfaces from this table, so the commit target is named
// here as well as among the C++ bases.
const pravik::ClassGetter kInterfaces[] = {&pravik::ClassOf<game::Ipx2dCommitTarget>};
}
PRAVIK_DEFINE_CLASS(StandInTextMesh, {.image = game::kGameImage,
                                      .nameSpace = "CommitQueueTests",
                                      .name = "StandInTextMesh",
                                      .interfaces = kInterfaces});

namespace
{
using game::px2dCommitQueue;
using game::px2dObjectHelper;
using TavroEngine::GameObject;
using TavroEngine::Object;

class CommitQueue : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        // The reference is static and outlasts a test, so it is cleared on both sides of each one;
        // otherwise a queue from an earlier scene could be taken for this scene's.
        px2dCommitQueue::Instance = nullptr;
    }
    void TearDown() override
    {
        px2dCommitQueue::Instance = nullptr;
        GameSceneTest::TearDown();
    }
    static StandInTextMesh* Mesh(const char* name)
    {
        return MakeGameObject(name)->AddComponent<StandInTextMesh>();
    }
};

TEST_F(CommitQueue, ThreeChangesInAFrameMakeOneCommitAfterTheUpdates)
{
    StandInTextMesh* mesh = Mesh("label");
    mesh->Change();
    mesh->Change();
    mesh->Change();
    EXPECT_EQ(mesh->commits, 0);
    EXPECT_EQ(px2dCommitQueue::get_Instance()->pendingMeshes->get_Count(), 1);
    GetLateBehaviourManager().Update(); // the frame's late updates flush the queue
    EXPECT_EQ(mesh->commits, 1);
    EXPECT_EQ(px2dCommitQueue::get_Instance()->pendingMeshes->get_Count(), 0);
    // A second pass with nothing queued must leave the count at one, which shows that a flushed
    // entry is not committed again.
    GetLateBehaviourManager().Update();
    EXPECT_EQ(mesh->commits, 1);
}

TEST_F(CommitQueue, CommitAllInTheFrameCommitsWhatIsQueuedAndLaterChangesWaitForTheFrame)
{
    StandInTextMesh* early = Mesh("early");
    StandInTextMesh* gone = Mesh("gone");
    early->Change();
    gone->Change();
    // Destroyed after it was queued, so the queue still holds an entry for a dead object when the
    // commit runs. The count of zero below shows that this entry is dropped too, not kept for a
    // later pass.
    Object::DestroyImmediate(gone->get_gameObject());
    px2dCommitQueue::CommitAll(); // the destroyed one is passed over
    EXPECT_EQ(early->commits, 1);
    EXPECT_EQ(px2dCommitQueue::get_Instance()->pendingMeshes->get_Count(), 0);

    // The commit above cleared the flags, so this change queues the mesh anew: the count stays at
    // 1 until the late update makes it 2.
    early->Change();
    EXPECT_EQ(early->commits, 1);
    GetLateBehaviourManager().Update();
    EXPECT_EQ(early->commits, 2);
}

TEST_F(CommitQueue, FirstUseMakesOneHiddenQueueThatSurvivesLoadsAndIsFoundAgain)
{
    px2dCommitQueue* queue = px2dCommitQueue::get_Instance();
    ASSERT_NE(queue, nullptr);
    GameObject* holder = queue->get_gameObject();
    EXPECT_EQ(holder->get_name()->ToUtf8(), px2dCommitQueue::kObjectName);
    EXPECT_EQ(static_cast<int32_t>(holder->get_hideFlags()), 3);
    EXPECT_EQ(px2dCommitQueue::get_Instance(), queue);
    // Forgotten, it is found in the scene rather than made again.
    px2dCommitQueue::Instance = nullptr;
    EXPECT_EQ(px2dCommitQueue::get_Instance(), queue);
    // Capacity is the room reserved, not the number waiting: nothing is queued in this test.
    EXPECT_EQ(queue->pendingMeshes->get_Capacity(), 64);
}

TEST_F(CommitQueue, ObjectShortcutsChangeOnlyWhatDiffersAndPassOverNull)
{
    GameObject* made = px2dObjectHelper::CreateGameObject(System::String::New("made"));
    EXPECT_EQ(made->get_name()->ToUtf8(), "made");
    GameObject* parent = MakeGameObject("parent");
    px2dObjectHelper::SetParent(made->get_transform(), parent->get_transform());
    EXPECT_EQ(parent->get_transform()->get_childCount(), 1);
    px2dObjectHelper::SetActiveIfChanged(made, true);
    EXPECT_TRUE(made->get_activeSelf());
    px2dObjectHelper::SetActiveIfChanged(made, false);
    EXPECT_FALSE(made->get_activeSelf());
    px2dObjectHelper::DestroyNow(nullptr);
    px2dObjectHelper::DestroyNow(made);
    // The pointer itself is still not null here; the conversion asks whether the object behind it
    // is alive.
    EXPECT_FALSE(Object::op_Implicit(made));
    px2dObjectHelper::DestroyNow(made); // already gone: nothing
    EXPECT_NE(px2dObjectHelper::CreateDynamicMesh(), nullptr);
    StandInTextMesh* added = game::px2dGameObjectTools::AddComponent<StandInTextMesh>(parent);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(parent->GetComponent<StandInTextMesh>(), added);
    // Unlike the destroy shortcut, which takes null quietly, adding to a null object raises.
    EXPECT_THROW(game::px2dGameObjectTools::AddComponent<StandInTextMesh>(nullptr), pravik::ManagedException);

    px2dObjectHelper::OpenLabelledBlock(System::String::New("tiles"));
    EXPECT_TRUE(px2dObjectHelper::IsBlockOpen());
    // Closing empties the label but leaves the block open, as the next two checks show.
    px2dObjectHelper::CloseLabelledBlock();
    EXPECT_TRUE(px2dObjectHelper::IsBlockOpen());
    EXPECT_EQ(px2dObjectHelper::GetBlockLabel()->Length(), 0);
    // Closing does not reset the open state, so it is put back by hand rather than left set for
    // later tests.
    px2dObjectHelper::SetBlockOpen(false);
}

} // namespace
} // namespace CommitQueueTests
