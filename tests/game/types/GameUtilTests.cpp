// Spawning a prefab under a parent for one of its components, and swapping,
// on the real scene.
#include <gtest/gtest.h>

#include "game/types/GameUtil.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/managed/engine/TestHelpers.h"

namespace GameTests
{

// The component a trap prefab is spawned for.
class TrapProbe final : public TavroEngine::PravikBehaviour
{
    // The probe has no members of its own, so the tests can tell two of them apart only by
    // identity and by the object each one sits on.
    PRAVIK_OBJECT(TrapProbe, TavroEngine::PravikBehaviour)
};
PRAVIK_DEFINE_CLASS(TrapProbe, {.image = game::kGameImage, .nameSpace = "GameTests", .name = "TrapProbe"});

namespace GameUtilTests
{
namespace
{
using game::GameUtil;
using TavroEngine::GameObject;
using TavroEngine::Object;

class GameUtilScene : public GameSceneTest
{
};

// Both the trap and its child carry a probe, which makes the answer ambiguous on purpose: the one
// wanted sits on the clone's root, named Trap(Clone), and a probe taken from the child would sit
// on Spikes instead.
TEST_F(GameUtilScene, APrefabSpawnedAsAChildAnswersItsCloneWithChildrenUnderTheParent)
{
    GameObject* board = MakeGameObject("Board");
    GameObject* trap = MakeGameObject("Trap");
    GameObject* spikes = MakeGameObject("Spikes", trap);
    trap->AddComponent<TrapProbe>();
    spikes->AddComponent<TrapProbe>();

    TrapProbe* spawned = GameUtil::InstantiateAsChild<TrapProbe>(trap, board->get_transform());
    ASSERT_NE(spawned, nullptr);
    GameObject* clone = spawned->get_gameObject();
    EXPECT_EQ(clone->get_name()->ToUtf8(), "Trap(Clone)");
    // The prefab's own probe would be the wrong answer, since changes made through it would reach
    // the prefab and not the copy.
    EXPECT_NE(spawned, trap->GetComponent<TrapProbe>());
    EXPECT_TRUE(Object::op_Equality(clone->get_transform()->get_parent(), board->get_transform()));
    ASSERT_EQ(clone->get_transform()->get_childCount(), 1);
    // Only the root's name gets the (Clone) suffix. The copied child has the same name as the
    // original, so the next checks need identity to show that it is another object.
    GameObject* childClone = clone->get_transform()->GetChild(0)->get_gameObject();
    EXPECT_EQ(childClone->get_name()->ToUtf8(), "Spikes");
    EXPECT_FALSE(Object::op_Equality(childClone, spikes));
    EXPECT_NE(childClone->GetComponent<TrapProbe>(), nullptr);
    // The prefab stays as it was, at the top.
    EXPECT_EQ(trap->get_transform()->get_parent(), nullptr);
    // One child and not two: the clone hangs here, while the copy of Spikes counts under the
    // clone.
    EXPECT_EQ(board->get_transform()->get_childCount(), 1);

    // No parent: the clone stays at the top.
    TrapProbe* loose = GameUtil::InstantiateAsChild<TrapProbe>(trap, nullptr);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->get_transform()->get_parent(), nullptr);
}

TEST_F(GameUtilScene, APrefabWithoutTheComponentLeavesNothingBehindAndANullPrefabCreatesNothing)
{
    GameObject* board = MakeGameObject("Board");
    GameObject* plain = MakeGameObject("Plain");
    EXPECT_EQ(GameUtil::InstantiateAsChild<TrapProbe>(plain, board->get_transform()), nullptr);
    // A destroy may wait for the end of the frame, so the frame has to end before the board's
    // children are counted; until then the rejected clone could still be among them.
    EndFrame();
    EXPECT_EQ(board->get_transform()->get_childCount(), 0);
    EXPECT_EQ(GameObject::Find(System::String::New("Plain(Clone)")), nullptr);
    // The clean-up must take the clone and leave the prefab alive.
    EXPECT_TRUE(Object::op_Implicit(plain));

    // The count covers the whole scene, so a stray object would be noticed at the top level as
    // well as under the board.
    uint32_t before = Object::FindObjectsOfType<GameObject>()->Length();
    EXPECT_EQ(managed_tests::RaisedMessage(
                  [&] { GameUtil::InstantiateAsChild<TrapProbe>(nullptr, board->get_transform()); },
                  "ArgumentException"),
              Object::kInstantiateNullMessage);
    EXPECT_EQ(Object::FindObjectsOfType<GameObject>()->Length(), before);
}

TEST(GameUtil, SwapExchangesTwoVariablesAndLeavesOneAlone)
{
    int32_t column = 3;
    int32_t row = 9;
    GameUtil::Swap(column, row);
    EXPECT_EQ(column, 9);
    EXPECT_EQ(row, 3);
    // Both references name the same variable here. A swap without a temporary, by exclusive or for
    // example, would turn the 9 into 0.
    GameUtil::Swap(column, column);
    EXPECT_EQ(column, 9);
    System::String* a = System::String::New("a");
    System::String* b = System::String::New("b");
    GameUtil::Swap(a, b);
    EXPECT_EQ(a->ToUtf8(), "b");
}

} // namespace
} // namespace GameUtilTests
} // namespace GameTests
