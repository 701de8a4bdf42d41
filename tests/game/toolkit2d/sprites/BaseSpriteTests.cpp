// The base sprite through the plain kind on the real scene: which rebuild a
// change takes, switching records, flipping, sorting bounds and the 2-D
// colliders that follow the record.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <limits>
#include <set>

#include "game/toolkit2d/sprites/px2dSprite.h"
#include "runtime/physics/PolygonCollider2D.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/game/toolkit2d/SpriteTestSupport.h"
#include "tests/game/toolkit2d/ToolkitSceneTest.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/support/ReportCapture.h"

namespace BaseSpriteTests
{
namespace
{
using game::px2dBaseSprite;
using game::px2dSprite;
using game::px2dSpriteCollectionData;
using game::px2dSpriteColliderKind;
using game::px2dSpritePhysicsKind;
using game::px2dSpriteRecord;
using sprite_tests::FanRecord;
using sprite_tests::MakeCollection;
using sprite_tests::MakeDrawnObject;
using sprite_tests::QuadRecord;
using System::String;
using TavroEngine::Color;
using TavroEngine::Color32;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

class BaseSprites : public ToolkitSceneTest
{
protected:
    px2dSprite* Sprite(px2dSpriteCollectionData* collection, int32_t index = 0)
    {
        return px2dBaseSprite::AttachSprite<px2dSprite>(MakeDrawnObject("sprite"), collection, index);
    }
    static std::vector<int32_t> Triangles(px2dSprite* sprite)
    {
        pravik::Array<int32_t>* triangles = sprite->mesh->get_triangles();
        return std::vector<int32_t>(triangles->begin(), triangles->end());
    }
    int m_Switches = 0;
    void Count(px2dBaseSprite*) { ++m_Switches; }
};

TEST_F(BaseSprites, ASameShapedRecordOnlyMovesVerticesAndAnotherShapeRebuilds)
{
    px2dSpriteRecord* a = QuadRecord("a", 1, 1);
    px2dSpriteRecord* b = QuadRecord("b", 2, 2);
    b->triangleIndices = pravik::Array<int32_t>::New({0, 1, 3, 0, 3, 2}); // another winding of a quad
    px2dSpriteRecord* bent = QuadRecord("bent", 3, 3);
    bent->irregularGeometry = true;
    bent->triangleIndices = b->triangleIndices;
    px2dSpriteRecord* fan = FanRecord("fan", 6);
    px2dSprite* sprite = Sprite(MakeCollection({a, b, bent, fan}));
    std::vector<int32_t> quad(a->triangleIndices->begin(), a->triangleIndices->end());
    pravik::Array<Vector3>* positions = sprite->meshPositions;

    // Four vertices and the same geometry flag: positions only; the old
    // triangles stay in the mesh and the arrays are reused.
    sprite->SetSpriteIndex(1);
    EXPECT_EQ(sprite->mesh->get_vertices()->Data()[3], Vector3(1, 1, 0));
    EXPECT_EQ(Triangles(sprite), quad);
    EXPECT_EQ(sprite->meshPositions, positions);

    // The geometry flag differs: the whole geometry.
    sprite->SetSpriteIndex(2);
    EXPECT_EQ(Triangles(sprite), std::vector<int32_t>({0, 1, 3, 0, 3, 2}));

    // Another vertex count: new arrays of that length.
    sprite->SetSpriteIndex(3);
    EXPECT_EQ(sprite->mesh->get_vertices()->Length(), 6u);
    EXPECT_EQ(sprite->meshPositions->Length(), 6u);
    EXPECT_EQ(sprite->mesh->get_triangles()->Length(), 12u);
}

// A change of scale uploads only what it changes; a same-shaped switch still
// brings the new record's uvs, and its normals come and go with the record.
TEST_F(BaseSprites, ScaleChangesAndSameShapedSwitchesKeepEveryChannelOfTheRecord)
{
    px2dSpriteRecord* lit = QuadRecord("lit", 1, 1);
    lit->vertexNormals = pravik::Array<Vector3>::New(
        {Vector3(0, 0, -1), Vector3(0, 0, -1), Vector3(0, 0, -1), Vector3(0, 0, -1)});
    px2dSpriteRecord* flat = QuadRecord("flat", 1, 1, 0.5f, 0.5f, 1, 1);
    px2dSprite* sprite = Sprite(MakeCollection({lit, flat}));
    ASSERT_EQ(sprite->mesh->get_normals()->Length(), 4u);

    sprite->SetScale(Vector3(2, 2, 1));
    EXPECT_EQ(sprite->mesh->get_vertices()->Data()[3], Vector3(1, 1, 0));
    EXPECT_EQ(sprite->mesh->get_normals()->Length(), 4u);
    EXPECT_EQ(sprite->mesh->get_uv()->Data()[0], Vector2(0, 0));

    sprite->SetSpriteIndex(1); // same shape: vertices only, with the new uvs
    EXPECT_EQ(sprite->mesh->get_uv()->Data()[0], Vector2(0.5f, 0.5f));
    EXPECT_EQ(sprite->mesh->get_normals()->Length(), 0u);
    sprite->SetColor(Color(1, 0, 0, 1));
    sprite->SetScale(Vector3(3, 3, 1));
    EXPECT_EQ(sprite->mesh->get_vertices()->Data()[3], Vector3(1.5f, 1.5f, 0));
    EXPECT_EQ(sprite->mesh->get_uv()->Data()[0], Vector2(0.5f, 0.5f));
    EXPECT_EQ(sprite->mesh->get_colors32()->Data()[3].g, 0) << "the colours stay";
    EXPECT_EQ(sprite->mesh->get_bounds().get_size(), sprite->GetBounds().get_size()) << "the bounds follow";
    EXPECT_FLOAT_EQ(sprite->mesh->get_bounds().get_center().z, -0.01f * float(sprite->sortingOrderValue));

    sprite->SetSpriteIndex(0);
    EXPECT_EQ(sprite->mesh->get_uv()->Data()[0], Vector2(0, 0));
    EXPECT_EQ(sprite->mesh->get_normals()->Length(), 4u);
}

TEST_F(BaseSprites, AnIndexPastTheTableShowsTheLastRecordAndAnEmptyCollectionChangesNothing)
{
    px2dSprite* sprite = Sprite(MakeCollection({QuadRecord("a", 1, 1), QuadRecord("b", 2, 2)}));
    sprite->SetSpriteIndex(99);
    EXPECT_EQ(sprite->GetSpriteIndex(), 1);
    EXPECT_EQ(sprite->mesh->get_vertices()->Data()[0], Vector3(-1, -1, 0));

    // A collection without records has nothing to clamp to: the sprite keeps
    // its index instead of storing -1 and reading record -1.
    px2dSpriteCollectionData* empty = MakeCollection({});
    sprite->spriteCollection = empty;
    sprite->collectionInstance = nullptr;
    sprite->SetSpriteIndex(0);
    EXPECT_EQ(sprite->GetSpriteIndex(), 1);
    EXPECT_EQ(sprite->mesh->get_vertices()->Data()[0], Vector3(-1, -1, 0));
}

TEST_F(BaseSprites, SettersCompareFirstAndFlippingGoesThroughTheScale)
{
    px2dSprite* sprite = Sprite(MakeCollection({QuadRecord("a", 1, 1)}));
    sprite->AddSpriteSwitchedHandler(
        pravik::NewDelegate<game::px2dSpriteSwitchedHandler>([this](px2dBaseSprite* s) { Count(s); }));

    sprite->SetScale(Vector3(2, 1, 1));
    EXPECT_EQ(m_Switches, 1);
    sprite->SetScale(Vector3(2, 1, 1));
    EXPECT_EQ(m_Switches, 1);
    sprite->SetFlippedX(true);
    EXPECT_EQ(sprite->GetScale(), Vector3(-2, 1, 1));
    EXPECT_TRUE(sprite->IsFlippedX());
    EXPECT_FALSE(sprite->IsFlippedY());
    EXPECT_EQ(sprite->mesh->get_vertices()->Data()[0], Vector3(1, -0.5f, 0));
    EXPECT_EQ(m_Switches, 2);

    // The tint is compared before anything is written: the same colour
    // leaves the mesh's colours as they were.
    sprite->tint = Color(1, 0, 0, 1);
    sprite->SetColor(Color(1, 0, 0, 1));
    EXPECT_EQ(sprite->mesh->get_colors32()->Data()[0].g, 255);
    sprite->SetColor(Color(0, 0, 1, 0.5f));
    Color32 blue = sprite->mesh->get_colors32()->Data()[2];
    EXPECT_EQ(blue.r, 0);
    EXPECT_EQ(blue.b, 255);
    EXPECT_EQ(blue.a, 127);
}

// A new tint is taken exactly where the colours' approximate equality says
// they differ: near the tolerance in the alpha alone, in a colour alone
// with the alpha as it was, or in both, and with a NaN anywhere.
TEST_F(BaseSprites, ATintIsTakenExactlyWhereTheColoursCountAsDifferent)
{
    px2dSprite* sprite = Sprite(MakeCollection({QuadRecord("a", 1, 1)}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Color start(0.5f, 0.25f, 1, 0.75f);
    const Color offsets[] = {
        Color(0, 0, 0, 0),         Color(0, 0, 0, 1e-6f),       Color(0, 0, 0, -9.9e-6f),
        Color(0, 0, 0, 1e-5f),     Color(0, 0, 0, 1.01e-5f),    Color(0, 0, 0, -0.03f),
        Color(2e-5f, 0, 0, 0),     Color(0, 0, 1.2e-5f, 1e-6f), Color(7e-6f, 7e-6f, 0, 0),
        Color(6e-6f, 0, 0, 7e-6f), Color(nan, 0, 0, 0),         Color(0, 0, 0, nan)};
    for (const Color& offset : offsets)
    {
        sprite->tint = start;
        const Color asked(start.r + offset.r, start.g + offset.g, start.b + offset.b, start.a + offset.a);
        const bool same = asked == start;
        sprite->SetColor(asked);
        const Color kept = sprite->GetColor();
        const Color expected = same ? start : asked;
        EXPECT_TRUE(std::memcmp(&kept, &expected, sizeof(Color)) == 0)
            << offset.r << " " << offset.g << " " << offset.b << " " << offset.a
            << (same ? " same" : " moved");
    }
}

// Each tint in turn, whether only its alpha moved or a colour too, lands in
// every vertex as it packs on its own.
TEST_F(BaseSprites, EveryTintInTurnIsPackedAsItsOwn)
{
    px2dSprite* sprite = Sprite(MakeCollection({QuadRecord("a", 1, 1)}));
    const Color tints[] = {Color(1, 1, 1, 0.9f),     Color(1, 1, 1, 0.5f),    Color(1, 1, 1, 0.25f),
                           Color(0.5f, 1, 1, 0.25f), Color(0.5f, 1, 1, 1.5f), Color(0.5f, 0.2f, 1, -0.2f),
                           Color(0, 0, 0, 0.75f),    Color(0, 0, 0, 0.74f),   Color(1, 0, 0, 0.74f),
                           Color(-0.0f, 0, 0, 0.6f), Color(0, 0, 0, 0.3f),    Color(0.2f, 0, 0, 0.3f),
                           Color(0.2f, 0, 0, 1.0f),  Color(0.2f, 0, 0, 0.0f), Color(0.2f, 0, 0, 0.5f)};
    for (const Color& tint : tints)
    {
        sprite->SetColor(tint);
        const Color32 expected = Color32::op_Implicit(tint);
        pravik::Array<Color32>* colours = sprite->mesh->get_colors32();
        for (uint32_t i = 0; i < colours->Length(); ++i)
        {
            const Color32 got = colours->Data()[i];
            EXPECT_TRUE(got.r == expected.r && got.g == expected.g && got.b == expected.b &&
                        got.a == expected.a)
                << tint.r << " " << tint.g << " " << tint.b << " " << tint.a << " vertex " << i;
        }
    }
}

// A fade's frames fill at the kept place; an edit of the mesh between them
// drops it, and the next frame fills the general way and keeps the new one:
// every frame's colour lands in every vertex whichever way it went.
TEST_F(BaseSprites, AFadeLandsInEveryVertexAtTheKeptPlaceAndAfterAnEditDropsIt)
{
    px2dSprite* sprite = Sprite(MakeCollection({QuadRecord("a", 1, 1)}));
    auto expectEverywhere = [&](float alpha, const char* what)
    {
        const Color32 expected = Color32::op_Implicit(Color(1, 1, 1, alpha));
        pravik::Array<Color32>* colours = sprite->mesh->get_colors32();
        ASSERT_EQ(colours->Length(), 4u);
        for (uint32_t i = 0; i < colours->Length(); ++i)
        {
            const Color32 got = colours->Data()[i];
            EXPECT_TRUE(got.r == expected.r && got.g == expected.g && got.b == expected.b &&
                        got.a == expected.a)
                << what << " at " << alpha << ", vertex " << i;
        }
    };
    for (const float alpha : {0.9f, 0.8f, 0.7f})
        sprite->SetColor(Color(1, 1, 1, alpha));
    expectEverywhere(0.7f, "frames at the kept place");
    sprite->mesh->set_colors32(pravik::Array<Color32>::New(
        {Color32(9, 9, 9, 9), Color32(9, 9, 9, 9), Color32(9, 9, 9, 9), Color32(9, 9, 9, 9)}));
    sprite->SetColor(Color(1, 1, 1, 0.6f));
    expectEverywhere(0.6f, "the frame after an edit");
    for (const float alpha : {0.5f, 0.4f})
        sprite->SetColor(Color(1, 1, 1, alpha));
    expectEverywhere(0.4f, "frames at the place kept anew");
}

TEST_F(BaseSprites, PremultipliedCollectionsScaleTheTintByItsAlpha)
{
    px2dSpriteCollectionData* collection = MakeCollection({QuadRecord("a", 1, 1)});
    collection->alphaPremultiplied = true;
    px2dSprite* sprite = Sprite(collection);
    sprite->SetColor(Color(1, 1, 1, 0.5f));
    Color32 colour = sprite->mesh->get_colors32()->Data()[0];
    EXPECT_EQ(colour.r, 127);
    EXPECT_EQ(colour.a, 127);
}

// The fills write the record's vertices as the managed indexer would: an
// array too short takes what fits and then raises, a longer one keeps its tail.
TEST_F(BaseSprites, FillsIntoArraysOfAnotherLengthWriteWhatFitsThenRaise)
{
    px2dSprite* sprite = Sprite(MakeCollection({QuadRecord("a", 1, 1)}));
    sprite->SetColor(Color(1, 0, 0, 1));
    sprite->SetScale(Vector3(2, 2, 2));
    struct Case
    {
        int32_t length;
        const char* raised;
    };
    const Case cases[] = {
        {3, "IndexOutOfRangeException"}, {4, "none"}, {6, "none"}, {0, "IndexOutOfRangeException"}};
    for (const Case& c : cases)
    {
        auto* colours = pravik::Array<Color32>::New(c.length);
        auto* positions = pravik::Array<Vector3>::New(c.length);
        for (int32_t i = 0; i < c.length; ++i)
        {
            colours->Data()[i] = Color32(1, 2, 3, 4);
            positions->Data()[i] = Vector3(-7, -7, -7);
        }
        EXPECT_EQ(managed_tests::RaisedClass([&] { sprite->FillColors(colours); }), c.raised) << c.length;
        EXPECT_EQ(managed_tests::RaisedClass([&] { sprite->FillPositions(positions, nullptr, nullptr); }),
                  c.raised)
            << c.length;
        for (int32_t i = 0; i < c.length; ++i)
        {
            const bool written = i < 4;
            EXPECT_EQ(colours->Data()[i].r, written ? 255 : 1) << c.length << " colour " << i;
            EXPECT_EQ(colours->Data()[i].g, written ? 0 : 2) << c.length << " colour " << i;
            EXPECT_EQ(positions->Data()[i].x, written ? (i % 2 == 0 ? -1.0f : 1.0f) : -7.0f)
                << c.length << " position " << i;
        }
    }
    EXPECT_EQ(managed_tests::RaisedClass([&] { sprite->FillColors(nullptr); }), "NullReferenceException");
    EXPECT_EQ(managed_tests::RaisedClass([&] { sprite->FillPositions(nullptr, nullptr, nullptr); }),
              "NullReferenceException");
}

// The bounds of no record raise as the managed member access would, on the
// path that reads the corners in place and on the checked one alike.
TEST_F(BaseSprites, BoundsOfNoRecordRaiseANullReference)
{
    px2dSprite* sprite = Sprite(MakeCollection({QuadRecord("a", 1, 1)}));
    EXPECT_EQ(managed_tests::RaisedClass([&] { sprite->BoundsOf(nullptr); }), "NullReferenceException");
    EXPECT_EQ(managed_tests::RaisedClass([&] { sprite->GetBounds(); }), "none");
}

TEST_F(BaseSprites, SpritesByNameLogAMissingNameAndKeepTheirRecord)
{
    px2dSpriteCollectionData* collection = MakeCollection({QuadRecord("a", 1, 1), QuadRecord("b", 2, 2)});
    px2dSprite* sprite = Sprite(collection);
    ReportCapture reports;
    EXPECT_FALSE(sprite->SetSpriteByName(String::New("nothing")));
    EXPECT_EQ(reports.CountContaining("nothing"), 1);
    EXPECT_EQ(sprite->GetSpriteIndex(), 0);
    EXPECT_TRUE(sprite->SetSpriteByName(String::New("b")));
    EXPECT_EQ(sprite->GetSpriteIndex(), 1);
    EXPECT_FALSE(sprite->SetSpriteFromByName(collection, String::New("gone")));
    EXPECT_EQ(reports.CountContaining("gone"), 1);

    EXPECT_EQ(
        px2dBaseSprite::AttachSprite<px2dSprite>(MakeDrawnObject("x"), collection, String::New("ghost")),
        nullptr);
    EXPECT_EQ(reports.CountContaining("\"ghost\" not found in collection \"test collection\""), 1);
}

// A collection that did not load (its file missing or cut short) reaches the
// sprite as none: a name is refused with a log, never looked up in it, and
// the rest of what needs the collection raises as the managed access would.
TEST_F(BaseSprites, ASpriteWithoutItsCollectionRefusesNamesAndRaisesForTheRest)
{
    px2dSprite* sprite = Sprite(MakeCollection({QuadRecord("a", 1, 1), QuadRecord("b", 2, 2)}));
    sprite->spriteCollection = nullptr;
    sprite->collectionInstance = nullptr;
    ReportCapture reports;
    EXPECT_FALSE(sprite->SetSpriteByName(String::New("b")));
    EXPECT_FALSE(sprite->SetSpriteFromByName(nullptr, String::New("b")));
    EXPECT_EQ(reports.CountContaining("A sprite without a collection cannot show b"), 2);
    EXPECT_EQ(sprite->GetSpriteIndex(), 0);
    EXPECT_EQ(managed_tests::RaisedClass([&] { sprite->IndexOfSpriteName(String::New("b")); }),
              "NullReferenceException");
    EXPECT_EQ(managed_tests::RaisedClass([&] { sprite->RecordVertexCount(); }), "NullReferenceException");
}

TEST_F(BaseSprites, MeshBoundsSitAtTheSortingOrdersDepth)
{
    px2dSprite* sprite = Sprite(MakeCollection({QuadRecord("a", 2, 1)}));
    sprite->sortingOrderValue = 7;
    sprite->SetScale(Vector3(1, -3, 1));
    TavroEngine::Bounds bounds = sprite->mesh->get_bounds();
    EXPECT_FLOAT_EQ(bounds.get_center().z, -0.07f);
    EXPECT_EQ(bounds.get_size(), Vector3(2, 3, 0));

    sprite->SetSortingOrder(4);
    EXPECT_EQ(sprite->sortingOrderValue, 4);
    EXPECT_EQ(sprite->GetSortingOrder(), 4);
    sprite->sortingOrderValue = 9;
    sprite->SetSortingOrder(4); // the renderer's own value: nothing stored
    EXPECT_EQ(sprite->sortingOrderValue, 9);
}

TEST_F(BaseSprites, PolygonOutlinesTakeTheFirstCollidersAndTheRestAreDisabled)
{
    px2dSpriteRecord* three = QuadRecord("three", 1, 1);
    px2dSpriteRecord* two = QuadRecord("two", 1, 1);
    for (px2dSpriteRecord* record : {three, two})
    {
        record->physicsKind = px2dSpritePhysicsKind::Physics2D;
        record->colliderKind = px2dSpriteColliderKind::Shape;
    }
    auto outline = [](float size)
    {
        auto* path = pravik::New<game::px2dColliderPath2D>();
        path->points = pravik::Array<Vector2>::New({Vector2(0, 0), Vector2(size, 0), Vector2(0, size)});
        return path;
    };
    three->polygonPaths2D =
        pravik::Array<game::px2dColliderPath2D*>::New({outline(1), outline(2), outline(3)});
    two->polygonPaths2D = pravik::Array<game::px2dColliderPath2D*>::New({outline(1), outline(2)});
    px2dSprite* sprite = Sprite(MakeCollection({three, two}));
    ASSERT_EQ(sprite->polygonColliders2D->get_Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sprite->polygonColliders2D->get_Item(i)->get_enabled());

    sprite->SetScale(Vector3(2, 1, 1));
    sprite->SetSpriteIndex(1);
    EXPECT_TRUE(sprite->polygonColliders2D->get_Item(0)->get_enabled());
    EXPECT_TRUE(sprite->polygonColliders2D->get_Item(1)->get_enabled());
    EXPECT_FALSE(sprite->polygonColliders2D->get_Item(2)->get_enabled());
    EXPECT_EQ(sprite->polygonColliders2D->get_Count(), 3);
    // The outline follows the sprite scale.
    auto* native = static_cast<::PolygonCollider2D*>(ScriptingObjectGetCachedPtr(
        reinterpret_cast<ScriptingObjectPtr>(sprite->polygonColliders2D->get_Item(1))));
    ASSERT_NE(native, nullptr);
    ASSERT_EQ(native->GetPolygon().GetPathCount(), 1);
    ASSERT_EQ(native->GetPolygon().GetPath(0).size(), 3u);
    EXPECT_EQ(native->GetPolygon().GetPath(0)[1].x, 4.0f);
}

// A fading sprite's frame (its liveness, the tint, the colour array's length,
// the mesh and the kept colour place) reads three cache lines of a sprite
// that starts on a line (the collector's blocks of its size do): a field
// added among them, or before the collider fields, shows here rather than
// as a slower frame.
TEST(SpriteFieldLines, AColourChangeReadsThreeLinesOfThePlainKind)
{
    struct Field
    {
        const char* name;
        size_t offset, size;
    };
    const Field fields[] = {
        {"header", 0, 48},
        {"collectionInstance", offsetof(px2dSprite, collectionInstance), sizeof(void*)},
        {"tint", offsetof(px2dSprite, tint), sizeof(Color)},
        {"packedTint", offsetof(px2dSprite, packedTint), sizeof(Color32)},
        {"colorsLength", offsetof(px2dSprite, colorsLength), sizeof(uint32_t)},
        {"mesh", offsetof(px2dSprite, mesh), sizeof(void*)},
        {"keptColors", offsetof(px2dSprite, keptColors), sizeof(TavroEngine::KeptColors32)},
    };
    std::set<size_t> lines;
    for (const Field& field : fields)
        for (size_t line = field.offset / 64; line <= (field.offset + field.size - 1) / 64; ++line)
            lines.insert(line);
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(sizeof(px2dSprite) % 64, 0u) << "a size off the line puts every other sprite across one more";
}

} // namespace
} // namespace BaseSpriteTests
