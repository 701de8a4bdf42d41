/*
 * Sends rays and box overlaps into small scenes and compares the hits with distances worked out
 * from the layout. A filter callback rates each shape as no hit, a touch or a block, before the
 * exact test, after it, or both, as the query flags ask. Touches fill the buffer given to the
 * callback object, which is handed to ProcessTouches when it is full; a blocking hit lands in
 * block instead. One test skips the scene and queries a single shape at a pose of its own.
 */
#include <cmath>

#include "tests/platform/physics3d/KitFixture.h"

using namespace physkit;

namespace
{
// Every shape a touch, except those whose word0 is 1.
struct TouchAll : QueryFilterCallback
{
    QueryHitType PreFilter(const FilterData&, const Shape* shape, const Actor*) override
    {
        ++preFilterCalls;
        return shape->GetQueryFilterData().word0 == 1 ? kHitNone : kHitTouch;
    }
    QueryHitType PostFilter(const FilterData&, const RaycastHit& hit) override
    {
        // Drops shapes the ray starts in, which are hit at distance 0.
        return hit.distance > 0 ? kHitTouch : kHitNone;
    }
    int preFilterCalls = 0;
};

// Gathers touches over as many buffers as it takes. The last, partly filled buffer is not flushed,
// so the reader has to add the nbTouches entries left in it.
struct Collect : RaycastCallback
{
    Collect() : RaycastCallback(buffer, 128) {}
    // Copies the hits because the same buffer is filled again afterwards; returning true lets the
    // query go on.
    bool ProcessTouches(const RaycastHit* hits, uint32_t count) override
    {
        ++flushes;
        all.insert(all.end(), hits, hits + count);
        return true;
    }
    RaycastHit buffer[128];
    std::vector<RaycastHit> all;
    int flushes = 0;
};
} // namespace

TEST_F(KitTest, ARayDownHitsTheTopOfABox)
{
    AddStaticBox({0, 0, 0}, {0.5f, 0.5f, 0.5f});
    // No room for touches is needed, as the test reads only the blocking hit.
    RaycastCallback hits(nullptr, 0);
    ASSERT_TRUE(m_Scene->Raycast({0, 10, 0}, {0, -1, 0}, 100, hits, kHitNormal | kHitDistance,
                                 QueryFilterData(), nullptr));
    // From y = 10 to the top at 0.5 is 9.5. A ray of length 9 ends at y = 1 and misses, as does
    // one that points up.
    EXPECT_NEAR(hits.block.distance, 9.5f, 1e-4f);
    EXPECT_NEAR(hits.block.position.y, 0.5f, 1e-4f);
    EXPECT_NEAR(hits.block.normal.x, 0.0f, 1e-4f);
    EXPECT_NEAR(hits.block.normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hits.block.normal.z, 0.0f, 1e-4f);
    EXPECT_EQ(hits.block.faceIndex, 0xFFFFFFFFu);
    EXPECT_FALSE(m_Scene->Raycast({0, 10, 0}, {0, -1, 0}, 9, hits, kHitNormal, QueryFilterData(), nullptr));
    EXPECT_FALSE(m_Scene->Raycast({0, 10, 0}, {0, 1, 0}, 100, hits, kHitNormal, QueryFilterData(), nullptr));
}

TEST_F(KitTest, RaysOfInfiniteLengthAreCut)
{
    AddStaticBox({0, 0, 0}, {0.5f, 0.5f, 0.5f});
    RaycastCallback hits(nullptr, 0);
    // The distance must come back finite and right, though with a looser tolerance than for the
    // ray of length 100.
    ASSERT_TRUE(
        m_Scene->Raycast({0, 10, 0}, {0, -1, 0}, INFINITY, hits, kHitNormal, QueryFilterData(), nullptr));
    EXPECT_NEAR(hits.block.distance, 9.5f, 1e-2f);
}

TEST_F(KitTest, AllTouchesComeThroughAFullBuffer)
{
    // Boxes from y = 0 to 598, all within the ray's reach of 995. The buffer holds 128, so 300
    // touches make two full buffers, which are flushed, and 44 that stay behind and are added by
    // hand below.
    for (int i = 0; i < 300; ++i)
        AddStaticBox({0, float(i) * 2, 0}, {0.5f, 0.5f, 0.5f});
    TouchAll filter;
    Collect hits;
    QueryFilterData data;
    data.flags = kQueryStatic | kQueryDynamic | kQueryPrefilter | kQueryPostfilter;
    ASSERT_TRUE(m_Scene->Raycast({0, -5, 0}, {0, 1, 0}, 1000, hits, kHitNormal, data, &filter));
    hits.all.insert(hits.all.end(), hits.buffer, hits.buffer + hits.nbTouches);
    EXPECT_EQ(hits.all.size(), 300u);
    EXPECT_EQ(hits.flushes, 2);
    EXPECT_FALSE(hits.hasBlock);
}

TEST_F(KitTest, ThePreFilterDropsShapesAndAnyHitStopsAtTheFirstBlock)
{
    RigidStatic* hidden = AddStaticBox({0, 0, 0}, {0.5f, 0.5f, 0.5f});
    AddStaticBox({0, -3, 0}, {0.5f, 0.5f, 0.5f});
    Shape* shape;
    hidden->GetShapes(&shape, 1);
    FilterData word;
    // The value TouchAll turns away. The upper box would be hit at 9.5; with it gone, the ray
    // meets the lower one, whose top is at -2.5, at 12.5.
    word.word0 = 1;
    shape->SetQueryFilterData(word);
    TouchAll filter;
    Collect hits;
    QueryFilterData data;
    data.flags = kQueryStatic | kQueryPrefilter;
    ASSERT_TRUE(m_Scene->Raycast({0, 10, 0}, {0, -1, 0}, 100, hits, kHitNormal, data, &filter));
    ASSERT_EQ(hits.nbTouches, 1u);
    EXPECT_NEAR(hits.buffer[0].distance, 12.5f, 1e-3f);
    // Both boxes are static, so a query for dynamic actors alone finds nothing.
    data.flags = kQueryDynamic | kQueryPrefilter;
    EXPECT_FALSE(m_Scene->Raycast({0, 10, 0}, {0, -1, 0}, 100, hits, kHitNormal, data, &filter));
}

TEST_F(KitTest, ARayStartingInsideABoxHitsWhatLiesBeyondOnceThePostFilterDropsDistanceZero)
{
    AddStaticBox({0, 0, 0}, {1, 1, 1});
    AddStaticBox({0, -5, 0}, {1, 1, 1});
    // Makes every shape block, save one that holds the start of the ray. Without that exception
    // the first box would end the ray at distance 0; with it the ray goes on to the second, whose
    // top is at -4.
    struct BlockBeyondStart : QueryFilterCallback
    {
        QueryHitType PreFilter(const FilterData&, const Shape*, const Actor*) override { return kHitBlock; }
        QueryHitType PostFilter(const FilterData&, const RaycastHit& hit) override
        {
            return hit.distance > 0 ? kHitBlock : kHitNone;
        }
    } filter;
    QueryFilterData data;
    data.flags = kQueryStatic | kQueryPrefilter | kQueryPostfilter;
    RaycastCallback hits(nullptr, 0);
    ASSERT_TRUE(m_Scene->Raycast({0, 0, 0}, {0, -1, 0}, 100, hits, kHitNormal, data, &filter));
    EXPECT_NEAR(hits.block.distance, 4.0f, 1e-3f);
}

TEST_F(KitTest, OneShapeRaysAndBounds)
{
    RigidStatic* actor = AddStaticBox({0, 0, 0}, {1, 2, 3});
    Shape* shape;
    actor->GetShapes(&shape, 1);
    // This pose stands in for the actor's own, which is at the origin. The box then spans x from 4
    // to 6 and its top is at y = 2, so the ray from y = 10 travels 8 and one at x = 0 misses.
    Pose pose{{}, {5, 0, 0}};
    Vec3 minimum, maximum;
    GetWorldBounds(*shape, pose, 1, minimum, maximum);
    EXPECT_NEAR(minimum.x, 4, 1e-4f);
    EXPECT_NEAR(maximum.z, 3, 1e-4f);
    RaycastHit hit;
    ASSERT_TRUE(RaycastShape(*shape, pose, {5, 10, 0}, {0, -1, 0}, 20, kHitNormal, hit));
    EXPECT_NEAR(hit.distance, 8, 1e-4f);
    EXPECT_FALSE(RaycastShape(*shape, pose, {0, 10, 0}, {0, -1, 0}, 20, kHitNormal, hit));
}

TEST_F(KitTest, ABoxOverlapFindsShapesThePreFilterAccepts)
{
    AddStaticBox({0, 0, 0}, {0.5f, 0.5f, 0.5f});
    AddStaticBox({3, 0, 0}, {0.5f, 0.5f, 0.5f});
    struct Accept : QueryFilterCallback
    {
        QueryHitType PreFilter(const FilterData&, const Shape*, const Actor*) override { return kHitTouch; }
        QueryHitType PostFilter(const FilterData&, const RaycastHit&) override { return kHitTouch; }
    } filter;
    QueryFilterData data;
    data.flags = kQueryStatic | kQueryPrefilter;
    OverlapHit out[4];
    // Also half extents: 1 reaches x = 1, short of the second box, which starts at 2.5, while 3
    // reaches into it. With room for one hit, the result is 1 although two boxes overlap.
    EXPECT_EQ(m_Scene->OverlapBox({1, 1, 1}, Pose{}, out, 4, data, &filter), 1u);
    EXPECT_EQ(m_Scene->OverlapBox({3, 1, 1}, Pose{}, out, 4, data, &filter), 2u);
    EXPECT_EQ(m_Scene->OverlapBox({3, 1, 1}, Pose{}, out, 1, data, &filter), 1u);
}

TEST_F(KitTest, ARayDownHitsAHeightFieldAtItsScaledHeightsAndTheFieldIsGivenBack)
{
    // 3 x 3 samples rising along the rows: 0, 1, 2 (times the height scale 0.5).
    const int16_t heights[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    HeightFieldDesc desc;
    desc.rows = 3;
    desc.columns = 3;
    desc.heights = heights;
    HeightField* field = CreateHeightField(desc);
    ASSERT_NE(field, nullptr);
    // Heights read from the field are the raw samples; the scale of 0.5 belongs to the geometry.
    // Row 2, column 1 is entry 2 x 3 + 1 = 7 of the array.
    EXPECT_EQ(field->GetHeight(2, 1), 2.0f);
    EXPECT_EQ(field->GetMaxHeight(), 2.0f);
    RigidStatic* ground = m_Physics->CreateRigidStatic(Pose{{}, {10, 0, 0}});
    ground->CreateShape(Geometry::HeightFieldOf(field, 0.5f, 2.0f, 1.0f), nullptr,
                        kShapeSimulation | kShapeSceneQuery);
    m_Scene->AddActor(*ground);
    // A ray position and the height expected there. Between samples the height is interpolated: x
    // = 13.9 is row (13.9 - 10) / 2 = 1.95, and 1.95 x 0.5 = 0.975.
    struct Case
    {
        float x, z, height;
    };
    // World x = 10 + row x 2; z = column x 1.
    const Case cases[] = {
        {10.0f, 1.0f, 0.0f}, {12.0f, 1.0f, 0.5f}, {13.9f, 0.5f, 0.975f}, {13.0f, 1.5f, 0.75f}};
    for (const Case& c : cases)
    {
        RaycastCallback hits(nullptr, 0);
        ASSERT_TRUE(m_Scene->Raycast({c.x, 10, c.z}, {0, -1, 0}, 100, hits, kHitNormal | kHitDistance,
                                     QueryFilterData(), nullptr))
            << c.x << ", " << c.z;
        EXPECT_NEAR(hits.block.position.y, c.height, 1e-4f) << c.x << ", " << c.z;
    }
    RaycastCallback miss(nullptr, 0);
    EXPECT_FALSE(m_Scene->Raycast({9, 10, 1}, {0, -1, 0}, 100, miss, kHitNormal, QueryFilterData(), nullptr))
        << "the field starts at its first sample";
    // Neither is in m_Owned. The actor is released first because its shape uses the field.
    ground->Release();
    static_cast<Base*>(field)->Release();

    // A single row spans no cell, so there is no surface to build and creation is refused with a
    // message.
    desc.rows = 1;
    EXPECT_EQ(CreateHeightField(desc), nullptr);
    ASSERT_FALSE(m_Errors.empty());
    EXPECT_NE(m_Errors.back().find("createHeightField"), std::string::npos);
}
