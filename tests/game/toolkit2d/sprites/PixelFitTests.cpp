// Fitting sprites and text to the pixel grid from the camera that shows
// them, and the error without one.
#include <gtest/gtest.h>

#include "game/toolkit2d/sprites/px2dSprite.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "tests/game/toolkit2d/SpriteTestSupport.h"
#include "tests/game/toolkit2d/ToolkitSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace PixelFitTests
{
namespace
{
using TavroEngine::Vector3;

class PixelFits : public ToolkitSceneTest
{
protected:
    game::px2dSprite* Sprite()
    {
        game::px2dSpriteCollectionData* collection =
            sprite_tests::MakeCollection({sprite_tests::QuadRecord("a", 1, 1)});
        collection->inverseOrthoSize = 0.5f;
        return game::px2dBaseSprite::AttachSprite<game::px2dSprite>(sprite_tests::MakeDrawnObject("fitted"),
                                                                    collection, 0);
    }
};

TEST_F(PixelFits, WithoutACameraTheScaleIsOneWithItsSignsAndAnErrorSaysWhy)
{
    game::px2dSprite* sprite = Sprite();
    sprite->SetScale(Vector3(-3, 2, 0));
    ReportCapture reports;
    sprite->FitToPixelGrid();
    EXPECT_EQ(reports.CountContaining(game::px2dBaseSprite::kNoCameraText), 1);
    EXPECT_EQ(sprite->GetScale(), Vector3(-1, 1, 1)); // sign(0) is +1
}

TEST_F(PixelFits, AnOrthographicMainCameraGivesItsSizeTimesTheCollectionsReciprocal)
{
    ::GameObject* cameraObject = CreateGameObject("Main Camera", "Transform", "Camera", nullptr);
    cameraObject->SetTag(5);
    auto* camera = cameraObject->QueryComponent<::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(3);
    game::px2dSprite* sprite = Sprite();
    sprite->FitToPixelGrid();
    EXPECT_EQ(sprite->GetScale(), Vector3(1.5f, 1.5f, 1.5f));
    DestroyGameObjectHierarchy(*cameraObject);
}

} // namespace
} // namespace PixelFitTests
