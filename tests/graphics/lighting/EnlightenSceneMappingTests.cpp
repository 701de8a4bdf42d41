/*
 * Builds small scene mappings by hand, then appends and removes scenes and checks that the indices
 * linking the arrays still agree. Renderers name their system, systems name their first renderer
 * and their atlas, and atlases and terrain chunks name their first system, so a change in one
 * array has to be carried into the others. Scene ranges record which systems belong to which scene
 * and steer the removal. The last cases cover the lookup by instance ID and the collecting of live
 * renderer objects.
 */
#include <gtest/gtest.h>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/graphics/lighting/EnlightenSceneMapping.h"
#include "tests/support/ReportCapture.h"

namespace
{
// A mapping of one scene: renderers with instance IDs from firstID, systems
// of one renderer each on the given atlases, one atlas per distinct index.
EnlightenSceneMapping Scene(int renderers, std::initializer_list<int> systemAtlases, int atlases, int firstID)
{
    // The result has no scene range. A caller using it as the base adds one with
    // SetSingleSceneRange, while AppendSceneMapping records one for what it appends.
    EnlightenSceneMapping mapping;
    for (int r = 0; r < renderers; ++r)
    {
        EnlightenRendererInformation& info = mapping.renderers.emplace_back();
        info.rendererInstanceID = firstID + r;
        // Renderers beyond the number of systems go to the last system. With 3 renderers and 2
        // systems the IDs are 0, 1, 1. An empty atlas list would give -1, so at least one system
        // is needed.
        info.systemId = r < int(systemAtlases.size()) ? r : int(systemAtlases.size()) - 1;
    }
    int s = 0;
    for (int atlas : systemAtlases)
    {
        EnlightenSystemInformation& system = mapping.systems.emplace_back();
        // Works as the first renderer because each earlier system owns exactly one.
        system.rendererIndex = s;
        // The last system takes the rest, so the sizes add up to the renderer count: 3 renderers
        // over 2 systems give 1 and 2. This needs at least as many renderers as systems.
        system.rendererSize = s + 1 == int(systemAtlases.size()) ? renderers - s : 1;
        system.atlasIndex = atlas;
        ++s;
    }
    // Atlas a starts at system a, which fits the links only when each atlas begins with the system
    // of the same number.
    for (int a = 0; a < atlases; ++a)
        mapping.systemAtlases.emplace_back().firstSystemId = a;
    return mapping;
}

std::vector<int> AtlasIndices(const EnlightenSceneMapping& mapping)
{
    std::vector<int> out;
    for (const EnlightenSystemInformation& system : mapping.systems)
        out.push_back(system.atlasIndex);
    return out;
}
} // namespace

TEST(SceneRangeTest, SingleRangeReplacesTheListUnlessEmpty)
{
    SceneRanges ranges(kMemGI);
    AddSceneRange(4, 0, 2, ranges);
    AddSceneRange(5, 2, 1, ranges);
    // A count of 0 must leave the two existing ranges in place.
    SetSingleSceneRange(9, 0, ranges);
    ASSERT_EQ(ranges.size(), 2u);
    SetSingleSceneRange(9, 3, ranges);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].sceneHandle, 9);
    EXPECT_EQ(ranges[0].first, 0);
    EXPECT_EQ(ranges[0].count, 3);
    // The result is a position in the list, not a handle; -1 means the handle is absent.
    EXPECT_EQ(FindSceneRange(9, ranges), 0);
    EXPECT_EQ(FindSceneRange(4, ranges), -1);
}

TEST(EnlightenSceneMappingTest, AppendingShiftsTheAppendedIndices)
{
    EnlightenSceneMapping mapping = Scene(3, {0, 0}, 1, 100);
    // Covers the two systems already there, so the appended scene's range has to start at 2.
    SetSingleSceneRange(1, 2, mapping.sceneRanges);
    EnlightenSceneMapping other = Scene(2, {0}, 1, 200);
    other.terrainChunks.emplace_back().firstSystemId = 0;
    mapping.AppendSceneMapping(7, other);
    ASSERT_EQ(mapping.systems.size(), 3u);
    // The first mapping holds 3 renderers, 2 systems and 1 atlas, so renderer indices move by 3,
    // system indices by 2 and atlas indices by 1.
    EXPECT_EQ(mapping.systems[2].rendererIndex, 3);
    EXPECT_EQ(mapping.systems[2].atlasIndex, 1);
    EXPECT_EQ(mapping.renderers[3].systemId, 2);
    EXPECT_EQ(mapping.systemAtlases[1].firstSystemId, 2);
    // The mapping had no chunks of its own, so the appended one is at position 0, but its system
    // index still moves by 2.
    EXPECT_EQ(mapping.terrainChunks[0].firstSystemId, 2);
    ASSERT_EQ(mapping.sceneRanges.size(), 2u);
    EXPECT_EQ(mapping.sceneRanges[1].sceneHandle, 7);
    EXPECT_EQ(mapping.sceneRanges[1].first, 2);
    EXPECT_EQ(mapping.sceneRanges[1].count, 1);
    // Finding an appended renderer shows that the lookup covers it after the append. The assertion
    // comes first because the next line dereferences the result.
    ASSERT_NE(mapping.GetRendererInformation(201), nullptr);
    EXPECT_EQ(mapping.GetRendererInformation(201)->systemId, 2);
}

// Three scenes, the middle one with two systems on atlases 2 and 3.
TEST(EnlightenSceneMappingTest, RemovingAMiddleRangeShiftsWhatFollows)
{
    EnlightenSceneMapping mapping = Scene(2, {0, 1}, 2, 100);
    SetSingleSceneRange(1, 2, mapping.sceneRanges);
    mapping.AppendSceneMapping(2, Scene(3, {0, 1}, 2, 200));
    EnlightenSceneMapping third = Scene(1, {0}, 1, 300);
    third.terrainChunks.emplace_back().firstSystemId = 0;
    mapping.AppendSceneMapping(3, third);
    // Added after the appends, so the 3 is already an index into the combined systems; the middle
    // scene owns systems 2 and 3.
    mapping.terrainChunks.emplace_back().firstSystemId = 3; // inside the middle scene
    ASSERT_EQ(AtlasIndices(mapping), (std::vector<int>{0, 1, 2, 3, 4}));

    // The argument is a position in sceneRanges, not a scene handle; position 1 happens to hold
    // handle 2.
    const std::pair<int32_t, int32_t> shift = mapping.RemoveSceneRange(1);
    // The pair gives the first old system index that moved and the distance: system 4 is now
    // system 2.
    EXPECT_EQ(shift, std::make_pair(4, -2));
    EXPECT_EQ(AtlasIndices(mapping), (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(mapping.renderers.size(), 3u);
    EXPECT_EQ(mapping.renderers[2].rendererInstanceID, 300);
    // Was 4 before the removal, less the two systems taken out.
    EXPECT_EQ(mapping.renderers[2].systemId, 2);
    // Was 5, as the first two scenes had 2 and 3 renderers; the three removed ones bring it to 2.
    EXPECT_EQ(mapping.systems[2].rendererIndex, 2);
    EXPECT_EQ(mapping.systemAtlases.size(), 3u);
    EXPECT_EQ(mapping.systemAtlases[2].firstSystemId, 2);
    ASSERT_EQ(mapping.sceneRanges.size(), 2u);
    // The third scene's range moves with its systems, from 4 to 2; otherwise the next removal
    // would cut at the wrong place.
    EXPECT_EQ(mapping.sceneRanges[1].first, 2);
    ASSERT_EQ(mapping.terrainChunks.size(), 1u) << "the chunk inside the removed systems goes";
    EXPECT_EQ(mapping.terrainChunks[0].firstSystemId, 2);
    EXPECT_EQ(mapping.GetRendererInformation(201), nullptr);
    EXPECT_NE(mapping.GetRendererInformation(300), nullptr);

    // The last range: nothing after it needs shifting.
    EXPECT_EQ(mapping.RemoveSceneRange(1), std::make_pair(-1, 0));
    EXPECT_EQ(AtlasIndices(mapping), (std::vector<int>{0, 1}));
}

// A range of no systems used to read the system at its first index: it is
// removed alone and moves nothing.
TEST(EnlightenSceneMappingTest, EmptyAndDamagedRangesRemoveOnlyThemselves)
{
    EnlightenSceneMapping mapping = Scene(2, {0, 1}, 2, 100);
    SetSingleSceneRange(1, 2, mapping.sceneRanges);
    AddSceneRange(2, 2, 0, mapping.sceneRanges);
    AddSceneRange(3, 1, 5, mapping.sceneRanges);
    AddSceneRange(4, 2, 0, mapping.sceneRanges);
    // Takes out the empty range of handle 2, so the range of handle 3 slides into position 1 for
    // the next call.
    EXPECT_EQ(mapping.RemoveSceneRange(1), std::make_pair(-1, 0));
    ReportCapture log;
    // This range claims systems 1 to 5 while only 2 exist. The entry goes with a report, and the
    // systems it names stay.
    EXPECT_EQ(mapping.RemoveSceneRange(1), std::make_pair(-1, 0));
    EXPECT_TRUE(log.Contains("lies outside the 2 systems"));
    // Only two ranges are left, so position 5 is past the end and nothing is removed.
    EXPECT_EQ(mapping.RemoveSceneRange(5), std::make_pair(-1, 0));
    EXPECT_EQ(mapping.sceneRanges.size(), 2u);
    EXPECT_EQ(mapping.systems.size(), 2u);
    EXPECT_EQ(mapping.renderers.size(), 2u);
}

TEST(EnlightenSceneMappingTest, LookupKeepsTheLowestIndexOfAnInstanceID)
{
    EnlightenSceneMapping mapping = Scene(4, {0}, 1, 100);
    mapping.renderers[0].rendererInstanceID = 50;
    // The instance IDs are now 50, 101, 50, 103, a duplicate at positions 0 and 2.
    mapping.renderers[2].rendererInstanceID = 50;
    mapping.renderers[2].systemId = 9;
    // The IDs were changed directly in the array, so the lookup has to be built before searching
    // by ID.
    mapping.BuildRendererLookup();
    // Four renderers give three entries, since the two with ID 50 share one.
    ASSERT_EQ(mapping.rendererLookup.size(), 3u);
    EXPECT_EQ(mapping.rendererLookup[0], std::make_pair(50, 0));
    // Comparing addresses proves that position 0 was returned and not position 2, whose systemId
    // is 9.
    EXPECT_EQ(mapping.GetRendererInformation(50), &mapping.renderers[0]);
    EXPECT_EQ(mapping.GetRendererInformation(77), nullptr);
}

namespace
{
// An Object that differs only in its class ID, enough to be created through the class table
// without a real renderer.
template <int ID> class KindRenderer : public Object
{
public:
    static constexpr int32_t kClassID = ID;
    static constexpr const char* GetClassStringStatic() { return "KindRenderer"; }
    KindRenderer(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    int32_t GetClassID() const override { return ID; }
};
template <int ID> void RegisterKind()
{
    // The table gets a factory and the object size, which is what CreateObjectOfClass needs to
    // build this class by number; the three remaining entries stay null.
    SetClassImplementation(ID,
                           ClassImplementation{FactoryOf<KindRenderer<ID>>(),
                                               int32_t(sizeof(KindRenderer<ID>)), nullptr, nullptr, nullptr});
}
// A mesh renderer stands for the classes derived from the renderer class.
const bool g_KindsRegistered = (RegisterKind<23>(), true);
} // namespace

// Scene renderers of any renderer class are collected; assets are not.
TEST(EnlightenSceneMappingTest, CollectsSceneRenderersOfDerivedClasses)
{
    ASSERT_TRUE(g_KindsRegistered);
    Object* scene = CreateObjectOfClass(23);
    Object* asset = CreateObjectOfClass(23);
    // The persistent flag is the only difference between the two objects, so it alone must decide
    // which one is collected.
    asset->SetIsPersistent(true);
    dynamic_array<Object*> found(kMemTempAlloc);
    CollectSceneRenderers(found);
    // The exact count also requires that no other scene renderer is alive, so a test that creates
    // one has to destroy it again.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], scene);
    asset->SetIsPersistent(false);
    // The array holds plain pointers and destroys nothing, so both objects are released by hand.
    DestroyObjectUnchecked(scene);
    DestroyObjectUnchecked(asset);
}
