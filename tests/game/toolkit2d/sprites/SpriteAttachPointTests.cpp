// Attach points: one child per named point of the current record, placed
// with the sprite scale and re-placed on every switch.
#include <gtest/gtest.h>

#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteAttachPoint.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/toolkit2d/SpriteTestSupport.h"
#include "tests/game/toolkit2d/ToolkitSceneTest.h"

namespace SpriteAttachPointTests
{
namespace
{
using game::px2dAttachPointRecord;
using game::px2dSpriteAttachPoint;
using game::px2dSpriteRecord;
using sprite_tests::MakeCollection;
using sprite_tests::MakeDrawnObject;
using sprite_tests::QuadRecord;
using System::String;
using TavroEngine::Transform;
using TavroEngine::Vector3;

px2dAttachPointRecord* Point(const char* name, Vector3 position, float angle)
{
    auto* point = pravik::New<px2dAttachPointRecord>();
    point->name = String::New(name);
    point->position = position;
    point->angle = angle;
    return point;
}

class SpriteAttachPoints : public ToolkitSceneTest
{
protected:
    void SetUp() override
    {
        ToolkitSceneTest::SetUp();
        px2dSpriteRecord* both = QuadRecord("both", 1, 1);
        both->attachPointList = pravik::Array<px2dAttachPointRecord*>::New(
            {Point("tip", Vector3(1, 2, 0), 30), Point("base", Vector3(0, -1, 0), 0)});
        px2dSpriteRecord* tipOnly = QuadRecord("tip only", 1, 1);
        tipOnly->attachPointList =
            pravik::Array<px2dAttachPointRecord*>::New({Point("tip", Vector3(3, 0, 0), 45)});
        auto* gameObject = MakeDrawnObject("holder");
        m_Sprite = game::px2dBaseSprite::AttachSprite<game::px2dSprite>(gameObject,
                                                                        MakeCollection({both, tipOnly}), 0);
        m_Points = gameObject->AddComponent<px2dSpriteAttachPoint>();
        m_Points->hideUnusedPoints = true;
        m_Points->sprite = m_Sprite;
        m_Points->RefreshPoints(m_Sprite);
        m_Points->OnEnable();
    }
    Transform* Child(int index) { return m_Points->pointTransforms->get_Item(index); }

    game::px2dSprite* m_Sprite = nullptr;
    px2dSpriteAttachPoint* m_Points = nullptr;
};

TEST_F(SpriteAttachPoints, PointsBecomeChildrenAndUnusedOnesAreHidden)
{
    ASSERT_EQ(m_Points->pointTransforms->get_Count(), 2);
    EXPECT_EQ(Child(0)->get_name()->ToUtf8(), "tip");
    EXPECT_EQ(Child(1)->get_name()->ToUtf8(), "base");
    EXPECT_EQ(Child(0)->get_parent(), m_Points->get_transform());
    EXPECT_EQ(Child(0)->get_localPosition(), Vector3(1, 2, 0));

    m_Sprite->SetSpriteIndex(1);
    EXPECT_EQ(m_Points->pointTransforms->get_Count(), 2);
    EXPECT_EQ(Child(0)->get_localPosition(), Vector3(3, 0, 0));
    EXPECT_TRUE(Child(0)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(Child(1)->get_gameObject()->get_activeSelf());

    m_Sprite->SetSpriteIndex(0);
    EXPECT_TRUE(Child(1)->get_gameObject()->get_activeSelf());
}

TEST_F(SpriteAttachPoints, AMirroredSpriteTurnsItsAnglesTheOtherWay)
{
    m_Sprite->SetFlippedX(true);
    EXPECT_NEAR(Child(0)->get_localEulerAngles().z, 330, 1e-3f); // -30 degrees
    EXPECT_EQ(Child(0)->get_localPosition(), Vector3(-1, 2, 0));
    EXPECT_EQ(Child(0)->get_localScale(), Vector3(-1, 1, 1));
}

TEST_F(SpriteAttachPoints, ARenamedChildKeepsFollowingItsPoint)
{
    Child(0)->get_gameObject()->set_name(String::New("renamed"));
    m_Sprite->SetSpriteIndex(1);
    EXPECT_EQ(m_Points->pointTransforms->get_Count(), 2);
    EXPECT_EQ(Child(0)->get_localPosition(), Vector3(3, 0, 0));
}

} // namespace
} // namespace SpriteAttachPointTests
