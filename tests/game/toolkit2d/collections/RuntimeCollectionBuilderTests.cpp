// Sprite collections made at run time from regions and from atlas
// descriptions, on the real scene.
#include <gtest/gtest.h>

#include <string>

#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "managed/engine/core/GameObject.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/shaders/ScriptMapper.h"
#include "tests/game/toolkit2d/ToolkitSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace RuntimeCollectionBuilderTests
{
namespace
{
using game::px2dPixelScaleSettings;
using game::px2dRuntimeCollectionBuilder;
using game::px2dSpriteCollectionData;
using game::px2dSpriteRecord;
using System::String;
using TavroEngine::Rect;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Builds sprite collections through the two entry points of the builder, one taking a single
// region and one a text description, and checks the records that come out. Pixel rectangles become
// corner positions around an anchor, scaled by the pixel scale settings, and texture coordinates
// with the rows turned over. The last two tests take the failing paths, a missing shader and a
// description that does not parse, where the builder has to return null, report it and leave no
// game object in the scene.
class RuntimeCollections : public ToolkitSceneTest
{
protected:
    static TavroEngine::Texture2D* Atlas(int32_t width, int32_t height)
    {
        return pravik::New<TavroEngine::Texture2D>(width, height);
    }
    static void ExpectNear(Vector3 actual, Vector3 expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-6f);
        EXPECT_NEAR(actual.y, expected.y, 1e-6f);
        EXPECT_NEAR(actual.z, expected.z, 1e-6f);
    }
};

TEST_F(RuntimeCollections, ADescriptionOfOneSpriteGivesItsRecordCentredOnItsAnchor)
{
    // The header gives the atlas size up to the first "~". A sprite then has its name on the "n"
    // line and x, y, width and height on the "s" line, and a further "~" closes it.
    const char* description = "w 256\nh 128\n~\nn hero\ns 0 0 32 16\n~\n";
    // The texture is 8 x 8 while the header says 256 x 128, so the coordinates checked below show
    // that the header's size is the one used.
    px2dSpriteCollectionData* collection = px2dRuntimeCollectionBuilder::BuildFromDescription(
        px2dPixelScaleSettings::ForDensity(100), String::New(description), Atlas(8, 8));
    ASSERT_NE(collection, nullptr);
    ASSERT_EQ(collection->spriteRecords->Length(), 1u);
    px2dSpriteRecord* hero = collection->spriteRecords->Data()[0];
    EXPECT_EQ(hero->spriteName->ToUtf8(), "hero");
    // Corners run bottom-left, bottom-right, top-left, top-right. Half of 32 x 16 pixels at 0.01
    // units each is 0.16 by 0.08.
    const Vector3 corners[] = {Vector3(-0.16f, -0.08f, 0), Vector3(0.16f, -0.08f, 0),
                               Vector3(-0.16f, 0.08f, 0), Vector3(0.16f, 0.08f, 0)};
    for (int i = 0; i < 4; ++i)
        ExpectNear(hero->vertexPositions->Data()[i], corners[i]);
    // The anchor (16, 8) is the sprite's centre; the size comes from the header.
    ExpectNear(hero->GetBounds().get_center(), Vector3(0, 0, 0));
    ExpectNear(hero->GetBounds().get_size(), Vector3(0.32f, 0.16f, 0));
    // The coordinates are drawn in by 0.001 of a pixel at the edges: 31.999 / 256 on the right.
    // The tolerance is tight enough to notice a missing inset, which would shift the value by
    // about 0.000004.
    EXPECT_NEAR(hero->vertexUvs->Data()[3].x, (32 - 0.001f) / 256, 1e-7f);
    // The description counts rows from the top and texture coordinates from the bottom, so the
    // sprite's lower edge at row 16 becomes 1 - 16.001 / 128 = 0.87499.
    EXPECT_NEAR(hero->vertexUvs->Data()[0].y, 1 - (16 + 0.001f) / 128, 1e-7f);
    // -1 is the answer for a name that is not found, so 0 here is a real index.
    EXPECT_EQ(collection->FindSpriteIdByName(String::New("hero"), -1), 0);
    EXPECT_EQ(collection->formatVersion, 3);
    EXPECT_TRUE(collection->createdAtRuntime);
    // The two numbers multiply to the pixels per unit: 2 x 50 = 100.
    EXPECT_EQ(collection->inverseOrthoSize, 2.0f);
    EXPECT_EQ(collection->halfTargetHeight, 50.0f);
    EXPECT_EQ(collection->get_gameObject()->get_name()->ToUtf8(), px2dRuntimeCollectionBuilder::kObjectName);
}

TEST_F(RuntimeCollections, RegionsAnchoredAtTheirCentreAndRotatedRegionsLieAcross)
{
    px2dSpriteCollectionData* collection = px2dRuntimeCollectionBuilder::BuildFromRegion(
        Atlas(256, 256), px2dPixelScaleSettings::Default(), Rect(0, 0, 64, 32), Vector2(32, 16));
    ASSERT_NE(collection, nullptr);
    px2dSpriteRecord* record = collection->spriteRecords->Data()[0];
    EXPECT_EQ(record->spriteName->ToUtf8(), px2dRuntimeCollectionBuilder::kSpriteName);
    // The anchor (32, 16) is the middle of the 64 x 32 region, so opposite corners are the same
    // distance from zero.
    ExpectNear(record->vertexPositions->Data()[0], Vector3(-0.32f, -0.16f, 0));
    ExpectNear(record->vertexPositions->Data()[3], Vector3(0.32f, 0.16f, 0));
    ExpectNear(record->GetFullBounds().get_size(), Vector3(0.64f, 0.32f, 0));
    EXPECT_EQ(record->unitsPerTexel.x, 0.01f);
    // The record, the list and the collection share one material object; these compare pointers.
    EXPECT_EQ(record->sourceMaterial, collection->primaryMaterial);
    EXPECT_EQ(collection->materialList->Data()[0], collection->primaryMaterial);

    // Explicit settings: units per pixel 2 x half height / target height.
    collection = px2dRuntimeCollectionBuilder::BuildFromDescription(
        px2dPixelScaleSettings::Explicit(5, 500),
        String::New("w 64\nh 64\n~\nn turned\nr 1\ns 0 0 20 10\n~\n"), Atlas(64, 64));
    ASSERT_NE(collection, nullptr);
    record = collection->spriteRecords->Data()[0];
    EXPECT_EQ(record->rotation, game::px2dSpriteRotation::RotatedAlt);
    // 1 / 5 and 500 / 2. Their product is 50 pixels per unit, which is the 0.02 units per pixel
    // used for the sizes below.
    EXPECT_EQ(collection->inverseOrthoSize, 0.2f);
    EXPECT_EQ(collection->halfTargetHeight, 250.0f);
    // Rotated: the quad stands 10 wide and 20 high, its uvs turned.
    Vector3 size = record->vertexPositions->Data()[3] - record->vertexPositions->Data()[0];
    // The source rectangle is 20 x 10, so width and height change places: 0.2 by 0.4 units.
    EXPECT_NEAR(size.x, 10 * 0.02f, 1e-6f);
    EXPECT_NEAR(size.y, 20 * 0.02f, 1e-6f);
    // Along the bottom edge of an upright sprite u changes. Here both bottom corners have the same
    // u, so that edge runs along the atlas's v.
    EXPECT_EQ(record->vertexUvs->Data()[1].x, record->vertexUvs->Data()[0].x);
}

TEST_F(RuntimeCollections, AnUnclosedLastSpriteIsDroppedAndEveryBuildDrawsItsOwnKey)
{
    // "one" is closed and has an "o" line, the rectangle it had before trimming: offset 2, 3 and
    // size 14 x 16. The empty line is passed over. "two" has no closing "~", so it is left out
    // without the build failing.
    const char* description = "w 100\nh 100\n~\nn one\ns 0 0 10 10\no 2 3 14 16\n~\n\nn two\ns 10 0 10 10\n";
    px2dSpriteCollectionData* first = px2dRuntimeCollectionBuilder::BuildFromDescription(
        px2dPixelScaleSettings::Default(), String::New(description), Atlas(4, 4));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->spriteRecords->Length(), 1u);
    // The untrimmed rectangle's centre, in whole pixels, is the anchor: (7, 8).
    px2dSpriteRecord* one = first->spriteRecords->Data()[0];
    // The trimmed picture starts 2 pixels right of and 3 below the untrimmed corner, so its top
    // left lies at (-0.05, 0.05) from the anchor.
    ExpectNear(one->vertexPositions->Data()[2], Vector3((2 - 7) * 0.01f, (8 - 3) * 0.01f, 0));
    // The full bounds keep the untrimmed 14 x 16 pixels, not the 10 x 10 that are drawn.
    ExpectNear(one->GetFullBounds().get_size(), Vector3(0.14f, 0.16f, 0));
    // The same text and settings are built again, so a key derived from the input alone would come
    // out equal.
    px2dSpriteCollectionData* second = px2dRuntimeCollectionBuilder::BuildFromDescription(
        px2dPixelScaleSettings::Default(), String::New(description), Atlas(4, 4));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->buildKey, second->buildKey);
    EXPECT_GE(first->buildKey, 0);
}

TEST_F(RuntimeCollections, WithoutTheSpriteShaderNothingIsMade)
{
    // With the script mapper out of the manager table no shader can be found by name. The checks
    // below are EXPECTs, which do not end the test, so the line that puts the mapper back is still
    // reached.
    SetManagerPtrInTable(kManagerScriptMapper, nullptr);
    ReportCapture log;
    EXPECT_EQ(px2dRuntimeCollectionBuilder::BuildFromRegion(Atlas(8, 8), px2dPixelScaleSettings::Default(),
                                                            Rect(0, 0, 4, 4), Vector2(2, 2)),
              nullptr);
    EXPECT_TRUE(log.Contains("is not in the build"));
    // The collection's object is looked up by its name to show that the refused build left none
    // behind.
    EXPECT_EQ(TavroEngine::GameObject::Find(String::New(px2dRuntimeCollectionBuilder::kObjectName)), nullptr);
    SetManagerPtrInTable(kManagerScriptMapper, m_Shaders);
}

TEST_F(RuntimeCollections, ABrokenDescriptionIsRefusedWithOneErrorAndMakesNothing)
{
    const struct
    {
        const char* text;
        const char* fault;
    } cases[] = {
        {"w 25x\nh 10\n~\nn a\ns 0 0 1 1\n~\n", "line 1 holds no whole number"},
        {"w 10\nh 10\n~\nn a\ns 0 0 1\n~\n", "line 5 needs four numbers"},
        {"w 10\nh 10\n~\nn a\ns 0 0 1 1\no 0 0 2\n~\n", "line 6 needs four numbers"},
        {"w 10\nh 10\n~\nn a\ns 0 0 one 1\n~\n", "line 5 holds a number that does not read"},
        {"w 10\nh 10\n~\nr\n~\n", "line 4 has nothing after its letter"},
        {"h 10\n~\nn a\ns 0 0 1 1\n~\n", "needs a texture width"},
        {"w 10\nh 0\n~\nn a\ns 0 0 1 1\n~\n", "needs a texture width"},
        {"w 99999999999\nh 10\n~\n", "line 1 holds no whole number"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Counted afresh for each case, so an object left over by one description cannot hide in
        // the count of the next.
        uint32_t before = TavroEngine::Object::FindObjectsOfType<TavroEngine::GameObject>()->Length();
        ReportCapture log;
        EXPECT_EQ(px2dRuntimeCollectionBuilder::BuildFromDescription(px2dPixelScaleSettings::Default(),
                                                                     String::New(c.text), Atlas(4, 4)),
                  nullptr);
        // Exactly one refusal: parsing stops at the first fault and does not add a second message
        // for what follows from it.
        EXPECT_EQ(log.CountContaining("The sprite collection description is refused"), 1);
        EXPECT_TRUE(log.Contains(c.fault)) << log.Console();
        EXPECT_EQ(TavroEngine::Object::FindObjectsOfType<TavroEngine::GameObject>()->Length(), before);
    }
}

} // namespace
} // namespace RuntimeCollectionBuilderTests
