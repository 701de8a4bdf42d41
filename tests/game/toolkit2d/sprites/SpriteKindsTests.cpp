// The sized and clipped sprite kinds on the real scene: nine-slice bands,
// tiles cut at the far edges, clip rectangles and old scale-driven data.
#include <gtest/gtest.h>

#include "game/toolkit2d/sprites/px2dClippedSprite.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "tests/game/toolkit2d/SpriteTestSupport.h"
#include "tests/game/toolkit2d/ToolkitSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace SpriteKindsTests
{
namespace
{
using game::px2dBaseSprite;
using game::px2dClippedSprite;
using game::px2dSlicedSprite;
using game::px2dSpriteAnchor;
using game::px2dSpriteRecord;
using game::px2dTiledSprite;
using sprite_tests::FanRecord;
using sprite_tests::MakeCollection;
using sprite_tests::MakeDrawnObject;
using sprite_tests::QuadRecord;
using TavroEngine::Rect;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

class SpriteKinds : public ToolkitSceneTest
{
protected:
    // Attaches a sprite of kind T to a new drawn object, showing record 0 of a collection made
    // from the given records. Anything the first build must see, such as a changed record field,
    // has to be set before this call.
    template <typename T> T* Sprite(std::initializer_list<px2dSpriteRecord*> records)
    {
        return px2dBaseSprite::AttachSprite<T>(MakeDrawnObject("sprite"), MakeCollection(records), 0);
    }
};

TEST_F(SpriteKinds, ASlicedSpriteStretchesOnlyItsMiddleColumn)
{
    // 100 x 40 pixels at 0.01 units a pixel, anchored at the bottom-left.
    px2dSlicedSprite* sliced = Sprite<px2dSlicedSprite>({QuadRecord("panel", 1.0f, 0.4f)});
    // Setting the dimensions rebuilds the mesh at once, so the tests read the arrays straight
    // after it and fetch them again after each change.
    sliced->SetDimensions(Vector2(100, 40));
    pravik::Array<Vector3>* vertices = sliced->mesh->get_vertices();
    // Three bands each way need a grid of 4 x 4 vertices, and its nine cells take six indices
    // each: 9 x 6 = 54.
    ASSERT_EQ(vertices->Length(), 16u);
    EXPECT_EQ(sliced->mesh->get_triangles()->Length(), 54u);
    // The x of the four grid columns in the bottom row: the side bands take 0.2 of the 1.0 wide
    // source quad each, which leaves 0.6 for the middle.
    const float atSource[] = {0, 0.2f, 0.8f, 1.0f};
    for (int column = 0; column < 4; ++column)
        EXPECT_NEAR(vertices->Data()[column].x, atSource[column], 1e-6f) << column;
    EXPECT_NEAR(vertices->Data()[15].y, 0.4f, 1e-6f);
    pravik::Array<Vector2>* uvs = sliced->mesh->get_uv();
    EXPECT_NEAR(uvs->Data()[1].x, 0.2f, 1e-6f);
    EXPECT_NEAR(uvs->Data()[15].x, 1.0f, 1e-6f);

    sliced->SetDimensions(Vector2(200, 40));
    vertices = sliced->mesh->get_vertices();
    // 200 pixels are 2.0 units. The side bands stay 0.2 wide, so the inner lines lie at 0.2 and
    // 2.0 - 0.2 = 1.8, and the middle column grows from 0.6 to 1.6.
    const float atTwice[] = {0, 0.2f, 1.8f, 2.0f};
    for (int column = 0; column < 4; ++column)
        EXPECT_NEAR(vertices->Data()[column].x, atTwice[column], 1e-6f) << column;
    EXPECT_NEAR(sliced->mesh->get_uv()->Data()[2].x, 0.8f, 1e-6f); // the bands keep their atlas span

    // Without the centre cell six indices fall away: 54 - 6 = 48.
    sliced->SetEdgesOnly(true);
    EXPECT_EQ(sliced->mesh->get_triangles()->Length(), 48u);
}

TEST_F(SpriteKinds, ASlicedSpriteOfAnIrregularRecordDrawsNothingButKeepsItsArea)
{
    px2dSpriteRecord* bent = QuadRecord("bent", 1, 1);
    // Set before the sprite is attached, since attaching already builds the mesh. The slices need
    // a plain quad to cut, so all positions stay at zero while the collider size still follows the
    // dimensions.
    bent->irregularGeometry = true;
    px2dSlicedSprite* sliced = Sprite<px2dSlicedSprite>({bent});
    for (Vector3 position : *sliced->mesh->get_vertices())
        EXPECT_EQ(position, Vector3(0, 0, 0));
    EXPECT_NEAR(sliced->colliderHalfSize.x, 0.25f, 1e-6f); // 50 pixels of 0.01 units, halved
}

TEST_F(SpriteKinds, ASlicedSpriteAwakeHandsItsFilterItsOwnMeshWithOrWithoutASprite)
{
    // Added bare, before it has a sprite: the filter draws its empty mesh.
    auto* bare = MakeDrawnObject("bare")->AddComponent<px2dSlicedSprite>();
    ASSERT_NE(bare->mesh, nullptr);
    EXPECT_EQ(bare->GetComponent<TavroEngine::MeshFilter>()->get_sharedMesh(), bare->mesh);

    // A copy wakes with the source's sprite and builds: its filter must draw
    // the copy's own, filled mesh and not the source's that it was copied with.
    px2dSlicedSprite* source = Sprite<px2dSlicedSprite>({QuadRecord("panel", 1.0f, 0.4f)});
    source->SetDimensions(Vector2(100, 40));
    auto* copy = TavroEngine::Object::Instantiate<TavroEngine::GameObject>(source->get_gameObject())
                     ->GetComponent<px2dSlicedSprite>();
    ASSERT_NE(copy, nullptr);
    // Checked before the filter is: if the copy shared its source's mesh, the filter could match
    // copy->mesh and still draw the wrong object's mesh.
    ASSERT_NE(copy->mesh, source->mesh);
    TavroEngine::Mesh* drawn = copy->GetComponent<TavroEngine::MeshFilter>()->get_sharedMesh();
    EXPECT_EQ(drawn, copy->mesh);
    // Waking the copy must not touch the source's filter either.
    EXPECT_EQ(source->GetComponent<TavroEngine::MeshFilter>()->get_sharedMesh(), source->mesh);
    pravik::Array<Vector3>* copied = drawn->get_vertices();
    pravik::Array<Vector3>* original = source->mesh->get_vertices();
    ASSERT_EQ(copied->Length(), 16u);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(copied->Data()[i], original->Data()[i]) << i;
    EXPECT_EQ(drawn->get_triangles()->Length(), 54u);
    // The bounds are compared as well as the vertices, since a filled mesh with stale bounds could
    // be culled wrongly.
    EXPECT_EQ(drawn->get_bounds().get_center(), source->mesh->get_bounds().get_center());
}

TEST_F(SpriteKinds, OldScaleDrivenSlicedDataFindsItsAnchorFromTheBox)
{
    struct Case
    {
        Vector3 centre;
        px2dSpriteAnchor anchor;
    };
    // The anchor is the point of the box that lies at the origin, so it follows from the centre
    // and the half size, here 0.5 x 0.2. A centre at (0.5, 0.2) puts the bottom-left corner at the
    // origin; one at (0, -0.2) hangs the box below it, which is TopCenter. The last centre matches
    // no such point and falls back to Center with a report.
    const Case cases[] = {
        {Vector3(0.5f, 0.2f, 0), px2dSpriteAnchor::BottomLeft},
        {Vector3(0, -0.2f, 0), px2dSpriteAnchor::TopCenter},
        {Vector3(-0.5f, 0, 0), px2dSpriteAnchor::CenterRight},
        {Vector3(0, 0, 0), px2dSpriteAnchor::Center},
        {Vector3(0.3f, 0.1f, 0), px2dSpriteAnchor::Center}, // fits none: logged
    };
    for (const Case& c : cases)
    {
        px2dSpriteRecord* record = QuadRecord("old", 1.0f, 0.4f);
        // Entry 0 of fullBounds is the centre of the untrimmed box; entry 1 is its size and stays
        // as the record was made.
        record->fullBounds->Data()[0] = c.centre;
        auto* gameObject = MakeDrawnObject("old");
        auto* sliced = gameObject->AddComponent<px2dSlicedSprite>();
        // The old state is set up while the component has no sprite. The conversion needs the
        // record's box, so it can only happen once SetSpriteFrom has supplied one.
        sliced->scaleDriven = true;
        sliced->spriteScale = Vector3(2, 3, 1);
        // A capture for each case keeps one case's report out of the next one's count.
        ReportCapture reports;
        sliced->SetSpriteFrom(MakeCollection({record}), 0);
        sliced->Build();
        EXPECT_EQ(sliced->anchor, c.anchor);
        EXPECT_EQ(reports.CountContaining("fits no anchor"), c.centre.x == 0.3f ? 1 : 0);
        // The old scale becomes a size in pixels: 1.0 x 2 / 0.01 = 200 and 0.4 x 3 / 0.01 = 120.
        // The scale then goes back to one and the flag is cleared, or the size would be applied
        // twice.
        EXPECT_NEAR(sliced->dimensions.x, 200, 1e-3f);
        EXPECT_NEAR(sliced->dimensions.y, 120, 1e-3f);
        EXPECT_EQ(sliced->GetScale(), Vector3(1, 1, 1));
        EXPECT_FALSE(sliced->scaleDriven);
    }
}

TEST_F(SpriteKinds, ATiledSpriteCutsItsLastColumnAndCarriesTheAtlasCorners)
{
    // A tile of 16 x 16 pixels at 0.125 units a pixel (exact in floats).
    px2dSpriteRecord* record = QuadRecord("tile", 2, 2, 0.5f, 0.25f, 0.75f, 0.5f);
    record->unitsPerTexel = Vector2(0.125f, 0.125f);
    px2dTiledSprite* tiled = Sprite<px2dTiledSprite>({record});
    tiled->SetDimensions(Vector2(40, 16)); // 2.5 tiles wide, one high
    pravik::Array<Vector3>* vertices = tiled->mesh->get_vertices();
    // 2.5 tiles round up to three quads: 3 x 4 = 12 vertices and 3 x 6 = 18 indices.
    ASSERT_EQ(vertices->Length(), 12u);
    EXPECT_EQ(tiled->mesh->get_triangles()->Length(), 18u);
    // The third tile starts at 4 and is cut to half of the quad and of the uv span.
    EXPECT_EQ(vertices->Data()[8].x, 4.0f);
    EXPECT_EQ(vertices->Data()[9].x, 5.0f);
    EXPECT_EQ(vertices->Data()[5].x, 4.0f); // the second tile is whole
    // Half of the u span from 0.5 to 0.75: 0.5 + 0.25 x 0.5 = 0.625.
    EXPECT_EQ(tiled->mesh->get_uv()->Data()[9].x, 0.625f);
    for (int i = 0; i < 12; ++i)
    {
        // Each vertex carries the corners of the whole tile in the atlas, those of the cut tile
        // included. They are not shortened with the quad, unlike the uv itself.
        EXPECT_EQ(tiled->meshUvMin->Data()[i], Vector2(0.5f, 0.25f));
        EXPECT_EQ(tiled->meshUvMax->Data()[i], Vector2(0.75f, 0.5f));
    }
    EXPECT_EQ(tiled->mesh->get_uv2()->Length(), 12u);

    // Two whole tiles now, so both the mesh and the corner arrays must shrink from 12 to 8; longer
    // arrays would no longer match the mesh vertex for vertex.
    tiled->SetDimensions(Vector2(32, 16));
    EXPECT_EQ(tiled->mesh->get_vertices()->Length(), 8u);
    EXPECT_EQ(tiled->meshUvMin->Length(), 8u);
}

TEST_F(SpriteKinds, AClippedSpriteCutsItsQuadAndTexture)
{
    px2dClippedSprite* clipped = Sprite<px2dClippedSprite>({QuadRecord("bar", 2, 1)});
    // The rectangle is in fractions of the sprite. The quad runs from -1 to 1 in x, so a width of
    // 0.5 keeps -1 to 0, and u ends at 0.5 as well.
    clipped->SetClipRect(Rect(0, 0, 0.5f, 1));
    pravik::Array<Vector3>* vertices = clipped->meshObject->get_vertices();
    EXPECT_EQ(vertices->Data()[0], Vector3(-1, -0.5f, 0));
    EXPECT_EQ(vertices->Data()[3], Vector3(0, 0.5f, 0));
    EXPECT_EQ(clipped->meshObject->get_uv()->Data()[3], Vector2(0.5f, 1));
    EXPECT_EQ(clipped->GetClipRect().get_width(), 0.5f);
    // The array itself is remembered, not its contents: the same pointer after the second call
    // shows that no rebuild replaced it.
    pravik::Array<Vector2>* coordinates = clipped->texCoords;
    clipped->SetClipRect(Rect(0, 0, 0.5f, 1)); // unchanged: nothing rebuilt
    EXPECT_EQ(clipped->texCoords, coordinates);
}

TEST_F(SpriteKinds, AClippedSpriteOfSixVerticesDrawsNothing)
{
    px2dClippedSprite* clipped = Sprite<px2dClippedSprite>({FanRecord("fan", 6)});
    // The mesh is still made, so code that draws it finds an object; its positions stay at zero
    // because only a quad can be clipped.
    ASSERT_NE(clipped->meshObject, nullptr);
    for (Vector3 position : *clipped->meshObject->get_vertices())
        EXPECT_EQ(position, Vector3(0, 0, 0));
}

} // namespace
} // namespace SpriteKindsTests
