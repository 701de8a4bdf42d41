// The rendering classes over the bridge's own natives and the real engine
// objects: the mesh, renderer, texture, material and immediate-drawing rules
// that the natives decide.
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/CullingGroup.h"
#include "managed/engine/rendering/GL.h"
#include "managed/engine/rendering/Graphics.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/engine/rendering/RenderTexture.h"
#include "managed/engine/rendering/Renderer.h"
#include "managed/engine/rendering/Shader.h"
#include "managed/engine/rendering/Texture2D.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/foundation/jobs/BackgroundJobQueue.h"
#include "runtime/foundation/object/MessageHandler.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CullingGroup.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/shaders/Material.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace RenderingNativesTests
{
namespace
{
using managed_tests::RaisedClass;
using managed_tests::RaisedMessage;
using TavroEngine::Camera;
using TavroEngine::Color;
using TavroEngine::Color32;
using TavroEngine::GL;
using TavroEngine::Shader;
using TavroEngine::TextureFormat;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using TavroEngine::Vector4;
template <typename T> using List = System::Collections::Generic::List<T>;

// Gives the tests a scene and a recording graphics device that stands as the current one from
// SetUp to TearDown. Tests make managed objects, call them as scripts would, and reach through
// Native to the engine object behind when a rule can be seen or set up only there.
class RenderingNatives : public SceneTest
{
protected:
    void SetUp() override
    {
        // The scene comes up before the device is swapped, and TearDown goes the other way round.
        // A fixture built on this one has to keep that nesting.
        SceneTest::SetUp();
        m_Current = new ScopedCurrentGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // Deleted by hand because the swap has to end before the scene goes down. Left to the
        // fixture's destructor it would last past SceneTest::TearDown.
        delete m_Current;
        SceneTest::TearDown();
    }

    // A quad's four corners.
    static pravik::Array<Vector3>* Corners()
    {
        // A fresh array for each call, so a test may move a corner of the one it holds and still
        // compare against an untouched Corners().
        auto* corners = pravik::Array<Vector3>::New(4);
        corners->Data()[0] = Vector3(0, 0, 0);
        corners->Data()[1] = Vector3(1, 0, 0);
        corners->Data()[2] = Vector3(0, 1, 0);
        corners->Data()[3] = Vector3(1, 1, 0);
        return corners;
    }
    // Reads the engine pointer held in the managed object. The cast is unchecked, so T has to be
    // the engine type that really backs the object, written with a leading :: where the managed
    // class has the same name.
    template <typename T> static T* Native(TavroEngine::Object* object)
    {
        return static_cast<T*>(object->m_CachedPtr.m_value);
    }

    // m_Current is given this device's address, so the device has to outlive it. TearDown deletes
    // m_Current while this member still stands.
    RecordingGfxDevice m_Device;
    ScopedCurrentGfxDevice* m_Current = nullptr;
};

TEST_F(RenderingNatives, ATextureCoordinateCountPastTheArrayIsRefused)
{
    auto* mesh = pravik::New<TavroEngine::Mesh>();
    mesh->set_vertices(Corners());
    auto* uvs = pravik::Array<Vector2>::New(2);
    // The arguments are the array, the channel, the dimension and the count: two coordinates are
    // given and four claimed. Accepting that count would read past the end of the array.
    EXPECT_EQ(RaisedClass([&] { mesh->SetUVsInternal(uvs, 0, 2, 4); }), "ArgumentException");
    EXPECT_EQ(RaisedClass([&] { mesh->SetUVsInternal(uvs, 0, 2, -1); }), "ArgumentException");
    // Neither refused call may leave a half-made channel behind, so the mesh still reads as having
    // no coordinates.
    EXPECT_EQ(mesh->get_uv()->Length(), 0u);
    // Dimensions other than 2, 3 and 4 change nothing and say nothing.
    ReportCapture reports;
    // The count of 4 is past the two-element array here as well, yet nothing is raised: an unknown
    // dimension ends the call before the count matters.
    mesh->SetUVsInternal(uvs, 0, 5, 4);
    EXPECT_EQ(reports.Count(), 0u);
}

TEST_F(RenderingNatives, ListSettersCopyOnlyTheListsCount)
{
    auto* mesh = pravik::New<TavroEngine::Mesh>();
    // Room for 16 but four added. A setter that took the length of the list's backing array
    // instead of its count would give the mesh 16 vertices, which the count of 4 below would
    // catch.
    auto* vertices = pravik::New<List<Vector3>>(16);
    pravik::Array<Vector3>* corners = Corners();
    for (uint32_t i = 0; i < 4; ++i)
        vertices->Add(corners->Data()[i]);
    mesh->SetVertices(vertices);
    auto* uvs = pravik::New<List<Vector2>>(16);
    for (int i = 0; i < 4; ++i)
        uvs->Add(Vector2(float(i), 1));
    // Channels count from 0, so channel 1 is the one read back below through get_uv2.
    mesh->SetUVs(1, uvs);
    auto* triangles = pravik::New<List<int32_t>>(32);
    for (int32_t index : {0, 2, 1, 2, 3, 1})
        triangles->Add(index);
    mesh->SetTriangles(triangles, 0);

    EXPECT_EQ(Native<::Mesh>(mesh)->GetVertexCount(), 4u);
    pravik::Array<Vector2>* read = mesh->get_uv2();
    ASSERT_EQ(read->Length(), 4u);
    // The x of each coordinate is its index, so 3 in the last place shows that the elements
    // arrived in order.
    EXPECT_EQ(read->Data()[3].x, 3.0f);
    EXPECT_EQ(mesh->GetTriangles(0)->Length(), 6u);
}

TEST_F(RenderingNatives, SettingTrianglesLeavesOneSubMeshAndNegativeCountsAreRefused)
{
    auto* mesh = pravik::New<TavroEngine::Mesh>();
    mesh->set_vertices(Corners());
    // Three sub-meshes first, so that the count of 1 after set_triangles is a real change and not
    // the state the mesh began in.
    mesh->set_subMeshCount(3);
    auto* triangles = pravik::Array<int32_t>::New(3);
    triangles->Data()[0] = 0;
    triangles->Data()[1] = 2;
    triangles->Data()[2] = 1;
    mesh->set_triangles(triangles);
    EXPECT_EQ(mesh->get_subMeshCount(), 1);
    EXPECT_EQ(mesh->get_triangles()->Length(), 3u);

    ReportCapture reports;
    // A negative count is reported rather than raised, and the single sub-mesh stays. A caller
    // gets no exception to catch here.
    mesh->set_subMeshCount(-1);
    EXPECT_TRUE(reports.Contains("subMeshCount can't be set to negative value"));
    EXPECT_EQ(mesh->get_subMeshCount(), 1);
}

TEST_F(RenderingNatives, AnUnreadableMeshLogsAndGivesEmptyArrays)
{
    auto* mesh = pravik::New<TavroEngine::Mesh>();
    mesh->set_vertices(Corners());
    // Read before the mesh is locked, to compare with the same question asked afterwards.
    int32_t subMeshes = mesh->get_subMeshCount();
    ::Mesh* native = Native<::Mesh>(mesh);
    // The name goes into the reported text, so it has to be set before the refused calls.
    native->SetName("locked");
    native->SetIsReadable(false);
    ReportCapture reports;
    // The caller gets an empty array and not null, so script code that loops over the result goes
    // on working.
    EXPECT_EQ(mesh->get_vertices()->Length(), 0u);
    EXPECT_TRUE(reports.Contains("Not allowed to access vertices on mesh 'locked'"));
    mesh->RecalculateNormals();
    EXPECT_TRUE(reports.Contains("Not allowed to call RecalculateNormals() on mesh 'locked'"));
    EXPECT_EQ(mesh->get_subMeshCount(), subMeshes); // no readability rule
}

TEST_F(RenderingNatives, PositionsAndBoundsGoInOneCallAndAnUnreadableMeshStillTakesItsBounds)
{
    auto* mesh = pravik::New<TavroEngine::Mesh>();
    mesh->set_vertices(Corners());
    pravik::Array<Vector3>* moved = Corners();
    // Moving the last corner to (2, 2, 0) makes the positions span 0 to 2 in x and y, which is the
    // box given below: centre (1, 1, 0), size (2, 2, 0).
    moved->Data()[3] = Vector3(2, 2, 0);
    const TavroEngine::Bounds given(Vector3(1, 1, 0), Vector3(2, 2, 0));
    mesh->SetVerticesAndBounds(moved, given);
    pravik::Array<Vector3>* read = mesh->get_vertices();
    ASSERT_EQ(read->Length(), 4u);
    EXPECT_EQ(read->Data()[3].x, 2.0f);
    EXPECT_EQ(mesh->get_bounds().get_center().x, 1.0f);
    EXPECT_EQ(mesh->get_bounds().get_size().y, 2.0f);

    // As set_vertices then set_bounds: the positions are refused, the bounds taken.
    ::Mesh* native = Native<::Mesh>(mesh);
    native->SetName("locked");
    native->SetIsReadable(false);
    ReportCapture reports;
    // A centre at x = 5 lies outside the positions, so reading 5 back can come only from the
    // bounds argument.
    mesh->SetVerticesAndBounds(Corners(), TavroEngine::Bounds(Vector3(5, 0, 0), Vector3(1, 1, 1)));
    EXPECT_TRUE(reports.Contains("Not allowed to access vertices on mesh 'locked'"));
    EXPECT_EQ(mesh->get_bounds().get_center().x, 5.0f);
    // The positions can be read only once the mesh is readable again. Corner 3 still has the x of
    // 2 from the first call; the refused array would have made it 1.
    native->SetIsReadable(true);
    EXPECT_EQ(mesh->get_vertices()->Data()[3].x, 2.0f);
}

TEST_F(RenderingNatives, ScaledPositionsGoInPlaceWithTheirBoundsOrAreLeftToTheGeneralCall)
{
    auto* mesh = pravik::New<TavroEngine::Mesh>();
    mesh->set_vertices(Corners());
    const TavroEngine::Bounds given(Vector3(1, 1, 0), Vector3(2, 2, 0));
    ReportCapture reports;
    // Each corner is multiplied by the scale on its way into the mesh: corner 3, (1, 1, 0),
    // becomes (2, -1, 0). The negative y shows that a mirrored scale is taken like any other.
    EXPECT_TRUE(mesh->SetScaledVerticesAndBounds(Corners(), Vector3(2, -1, 1), given));
    pravik::Array<Vector3>* read = mesh->get_vertices();
    ASSERT_EQ(read->Length(), 4u);
    for (uint32_t i = 0; i < 4; ++i)
    {
        const Vector3 corner = Corners()->Data()[i];
        EXPECT_EQ(read->Data()[i], Vector3(corner.x * 2, -corner.y, corner.z)) << i;
    }
    EXPECT_EQ(mesh->get_bounds().get_center().x, 1.0f);

    // Another count, no source, or a mesh scripts may not read: refused
    // without a word, the positions and bounds as they were.
    pravik::Array<Vector3>* three = pravik::Array<Vector3>::New(3);
    const TavroEngine::Bounds other(Vector3(9, 9, 9), Vector3(1, 1, 1));
    // The false answer is the whole signal. A caller is expected to fall back to the general call,
    // which does its own reporting, so a report here would come too early.
    EXPECT_FALSE(mesh->SetScaledVerticesAndBounds(three, Vector3(1, 1, 1), other));
    EXPECT_FALSE(mesh->SetScaledVerticesAndBounds(nullptr, Vector3(1, 1, 1), other));
    ::Mesh* native = Native<::Mesh>(mesh);
    native->SetIsReadable(false);
    EXPECT_FALSE(mesh->SetScaledVerticesAndBounds(Corners(), Vector3(1, 1, 1), other));
    EXPECT_EQ(reports.Count(), 0u);
    native->SetIsReadable(true);
    // Corner 1 still has x = 2 from the first scale. Any of the three refused calls, had it
    // written, would have left another value.
    EXPECT_EQ(mesh->get_vertices()->Data()[1].x, Corners()->Data()[1].x * 2);
    EXPECT_EQ(mesh->get_bounds().get_center().x, 1.0f);
}

TEST_F(RenderingNatives, OneColourFillsTheColoursInPlaceOrLeavesThemToSetColors32)
{
    auto* mesh = pravik::New<TavroEngine::Mesh>();
    mesh->set_vertices(Corners());
    auto* colours = pravik::Array<Color32>::New(4);
    // The old colours have alpha 4 and the tint has 80, so a vertex the fill missed would show.
    for (uint32_t i = 0; i < 4; ++i)
        colours->Data()[i] = Color32(uint8_t(i), 2, 3, 4);
    mesh->set_colors32(colours);
    const Color32 tint(50, 60, 70, 80);

    ReportCapture reports;
    // The count is the caller's idea of how many vertices there are. It has to equal the mesh's
    // own count, here 4, for the fill to go in place.
    EXPECT_TRUE(mesh->FillColors32InPlace(tint, 4));
    pravik::Array<Color32>* read = mesh->get_colors32();
    ASSERT_EQ(read->Length(), 4u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(read->Data()[i].a, 80) << i;

    // A count unlike the vertices', none, or a mesh scripts may not read:
    // refused without a word, the colours as they were.
    ::Mesh* native = Native<::Mesh>(mesh);
    native->SetName("locked");
    // 3 and 5 lie on either side of the true count. The smaller is refused too: a fill of part of
    // the vertices is not offered.
    for (const int32_t count : {3, 5, 0, -1})
        EXPECT_FALSE(mesh->FillColors32InPlace(Color32(1, 1, 1, 1), count)) << count;
    native->SetIsReadable(false);
    EXPECT_FALSE(mesh->FillColors32InPlace(Color32(1, 1, 1, 1), 4));
    EXPECT_EQ(reports.Count(), 0u);
    native->SetIsReadable(true);
    // Red is still 50 from the tint; the refused fills all carried 1.
    EXPECT_EQ(mesh->get_colors32()->Data()[3].r, 50);
}

// A writer that keeps where the colours lay writes straight there while the
// mesh stands as it was; any change since sends the fill the checked way,
// which answers as an unkept fill would (and keeps the new place).
TEST_F(RenderingNatives, AKeptFillWritesWhereTheColoursLieUntilTheMeshChanges)
{
    // One thing that can happen to the mesh between two kept fills, and the answer the second fill
    // then has to give. A row that leaves the vertex data acquired hands it out through the last
    // parameter, and the loop below releases it.
    struct Row
    {
        const char* what;
        std::function<void(TavroEngine::Mesh*, ::Mesh*, SharedMeshData*&)> change;
        bool filled;
    };
    auto* five = pravik::Array<Vector3>::New(5);
    // True does not mean the old place was still good. Adding a uv channel moves the colours, so
    // the kept place is stale, but the checked way finds them again and the fill succeeds. The
    // false rows are those where the checked way must refuse as well: a wrong count, no colours,
    // no read permission, or data shared with a holder.
    const Row rows[] = {
        {"nothing", [](TavroEngine::Mesh*, ::Mesh*, SharedMeshData*&) {}, true},
        {"more vertices", [&](TavroEngine::Mesh* m, ::Mesh*, SharedMeshData*&) { m->set_vertices(five); },
         false},
        {"the colours removed",
         [](TavroEngine::Mesh* m, ::Mesh*, SharedMeshData*&)
         { m->set_colors32(pravik::Array<Color32>::New(0)); },
         false},
        {"made unreadable", [](TavroEngine::Mesh*, ::Mesh* n, SharedMeshData*&) { n->SetIsReadable(false); },
         false},
        {"held by a draw",
         [](TavroEngine::Mesh*, ::Mesh* n, SharedMeshData*& held) { held = n->AcquireSharedMeshData(); },
         false},
        {"held and let go",
         [](TavroEngine::Mesh*, ::Mesh* n, SharedMeshData*&)
         { ThreadSharedObject::Release(n->AcquireSharedMeshData(), kMemVertexData); },
         true},
        {"held by a draw, an unkept fill refused",
         [](TavroEngine::Mesh* m, ::Mesh* n, SharedMeshData*& held)
         {
             // The plain fill in between is refused while the data is held. It must not leave the
             // mesh looking unshared, or the kept fill that follows would write into the held
             // data.
             held = n->AcquireSharedMeshData();
             m->FillColors32InPlace(Color32(1, 1, 1, 1), 4);
         },
         false},
        {"held, let go and held again",
         [](TavroEngine::Mesh*, ::Mesh* n, SharedMeshData*& held)
         {
             // The first acquire is released at once and the second is kept. A mesh that noted
             // only the first release would wrongly take its data to be its own again.
             ThreadSharedObject::Release(n->AcquireSharedMeshData(), kMemVertexData);
             held = n->AcquireSharedMeshData();
         },
         false},
        {"a uv channel added, the colours moved",
         [](TavroEngine::Mesh* m, ::Mesh*, SharedMeshData*&) { m->set_uv(pravik::Array<Vector2>::New(4)); },
         true},
    };
    const Color32 first(10, 20, 30, 40), second(50, 60, 70, 80);
    for (const Row& row : rows)
    {
        auto* mesh = pravik::New<TavroEngine::Mesh>();
        mesh->set_vertices(Corners());
        mesh->set_colors32(pravik::Array<Color32>::New(4));
        ::Mesh* native = Native<::Mesh>(mesh);
        TavroEngine::KeptColors32 kept;
        // The place is still empty, so this fill goes the checked way and records where the
        // colours lie. Without that the second fill would have nothing kept to test.
        ASSERT_TRUE(mesh->FillColors32InPlace(first, 4, kept)) << row.what;
        ASSERT_NE(kept.mesh, nullptr) << row.what;
        SharedMeshData* held = nullptr;
        row.change(mesh, native, held);

        ReportCapture reports;
        EXPECT_EQ(mesh->FillColors32InPlace(second, 4, kept), row.filled) << row.what;
        EXPECT_EQ(reports.Count(), 0u) << row.what;
        // A refusal also empties the place, so a later call cannot follow a pointer from before
        // the change.
        EXPECT_EQ(kept.mesh != nullptr, row.filled) << row.what << ": kept only what was written";
        native->SetIsReadable(true);
        if (row.filled)
        {
            pravik::Array<Color32>* read = mesh->get_colors32();
            ASSERT_EQ(read->Length(), 4u) << row.what;
            for (uint32_t i = 0; i < 4; ++i)
                EXPECT_EQ(std::memcmp(&read->Data()[i], &second, 4), 0) << row.what << ", vertex " << i;
        }
        if (held != nullptr)
        {
            // The held data still shows alpha 40 from the first fill and not 80 from the second:
            // whoever holds the data goes on seeing what it acquired.
            EXPECT_EQ(held->vertexData.MakeStrideIterator<ColorRGBA>(kVertexChannelColor)[0].a, 40)
                << row.what;
            // Balances the row's AcquireSharedMeshData, with the same memory label that the other
            // releases of vertex data use.
            ThreadSharedObject::Release(held, kMemVertexData);
        }
    }
}

// The kept place writes a quad's four colours apart from any other count's:
// every count writes each vertex's colour, between the other channels, and
// leaves the marks a fill through set_colors32 would.
TEST_F(RenderingNatives, AKeptFillOfAnyCountWritesEveryColourAndNothingBeside)
{
    const Color32 first(10, 20, 30, 40), second(50, 60, 70, 80);
    // Counts on both sides of 4, the one with a path of its own, with 1 as the smallest and 9 as a
    // longer run.
    for (const uint32_t count : {1u, 2u, 3u, 4u, 5u, 9u})
    {
        auto* positions = pravik::Array<Vector3>::New(count);
        auto* uvs = pravik::Array<Vector2>::New(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            // Every vertex gets its own position and coordinate, so a colour written at a wrong
            // offset would damage a value that can be told apart. Vertex 2, for one, has (2, 2.5,
            // -2) and (0.5, 0.75).
            positions->Data()[i] = Vector3(float(i), float(i) + 0.5f, -float(i));
            uvs->Data()[i] = Vector2(float(i) * 0.25f, 1.0f - float(i) * 0.125f);
        }
        // Two meshes built alike: one is filled through the kept place, the other through
        // set_colors32 as the measure of what the fill should leave behind.
        auto* kept = pravik::New<TavroEngine::Mesh>();
        auto* given = pravik::New<TavroEngine::Mesh>();
        for (TavroEngine::Mesh* mesh : {kept, given})
        {
            mesh->set_vertices(positions);
            mesh->set_uv(uvs);
            mesh->set_colors32(pravik::Array<Color32>::New(count));
        }
        TavroEngine::KeptColors32 place;
        ASSERT_TRUE(kept->FillColors32InPlace(first, int32_t(count), place)) << count;
        ASSERT_NE(place.mesh, nullptr) << count;
        // A colour takes 4 bytes, so a stride of 4 would mean tightly packed colours. With that
        // layout the checks on positions and coordinates below would prove nothing.
        EXPECT_NE(place.stride, 4u) << count << ": the colours lie between other channels";
        // The second fill is the one under test: nothing has changed since the first, so it can
        // use the place recorded there.
        ASSERT_TRUE(kept->FillColors32InPlace(second, int32_t(count), place)) << count;
        auto* same = pravik::Array<Color32>::New(count);
        for (uint32_t i = 0; i < count; ++i)
            same->Data()[i] = second;
        given->set_colors32(same);

        // A kept fill that wrote the right bytes but missed a mark would pass the colour checks,
        // so the state flags are compared too.
        EXPECT_EQ(Native<::Mesh>(kept)->GetStateFlags(), Native<::Mesh>(given)->GetStateFlags()) << count;
        pravik::Array<Color32>* read = kept->get_colors32();
        pravik::Array<Vector3>* readPositions = kept->get_vertices();
        pravik::Array<Vector2>* readUvs = kept->get_uv();
        ASSERT_EQ(read->Length(), count);
        ASSERT_EQ(readPositions->Length(), count);
        ASSERT_EQ(readUvs->Length(), count);
        for (uint32_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(std::memcmp(&read->Data()[i], &second, 4), 0) << count << ", vertex " << i;
            // Compared byte for byte, since a stray write of even one byte into a neighbouring
            // channel counts as a failure.
            EXPECT_EQ(std::memcmp(&readPositions->Data()[i], &positions->Data()[i], sizeof(Vector3)), 0)
                << count << ", vertex " << i;
            EXPECT_EQ(std::memcmp(&readUvs->Data()[i], &uvs->Data()[i], sizeof(Vector2)), 0)
                << count << ", vertex " << i;
        }
    }
}

// A rescale that keeps where the positions lay writes straight there while
// the mesh stands as it was, the same positions, bounds and marks as the
// unkept call; any change since sends it the checked way, which answers as
// the unkept call would (and keeps the new place).
TEST_F(RenderingNatives, AKeptRescaleWritesWhereThePositionsLieUntilTheMeshChanges)
{
    // The same scheme as for the colours: a change made between two kept calls, and whether the
    // second call should write.
    struct Row
    {
        const char* what;
        std::function<void(TavroEngine::Mesh*, ::Mesh*, SharedMeshData*&)> change;
        bool written;
    };
    auto* five = pravik::Array<Vector3>::New(5);
    // The uv row again succeeds although the place is stale: the positions' stride has changed, so
    // the old stride would put vertex 1 onward in the wrong spot. The checked way has to notice
    // and find the new layout.
    const Row rows[] = {
        {"nothing", [](TavroEngine::Mesh*, ::Mesh*, SharedMeshData*&) {}, true},
        {"more vertices", [&](TavroEngine::Mesh* m, ::Mesh*, SharedMeshData*&) { m->set_vertices(five); },
         false},
        {"made unreadable", [](TavroEngine::Mesh*, ::Mesh* n, SharedMeshData*&) { n->SetIsReadable(false); },
         false},
        {"held by a draw",
         [](TavroEngine::Mesh*, ::Mesh* n, SharedMeshData*& held) { held = n->AcquireSharedMeshData(); },
         false},
        {"held and let go",
         [](TavroEngine::Mesh*, ::Mesh* n, SharedMeshData*&)
         { ThreadSharedObject::Release(n->AcquireSharedMeshData(), kMemVertexData); },
         true},
        {"a uv channel added, the positions' stride changed",
         [](TavroEngine::Mesh* m, ::Mesh*, SharedMeshData*&) { m->set_uv(pravik::Array<Vector2>::New(4)); },
         true},
    };
    // Neither box fits the scaled corners. The first scale gives x from 0 to 2 and y from 0 to 3,
    // centred on (1, 1.5, 0), while the box is centred on (1, 2, 3). Bounds worked out from the
    // positions would therefore fail the comparison at the end.
    const TavroEngine::Bounds firstBounds(Vector3(1, 2, 3), Vector3(4, 5, 6));
    const TavroEngine::Bounds secondBounds(Vector3(-1, 0.5f, 2), Vector3(3, 3, 0.25f));
    const Vector3 firstScale(2, 3, 4), secondScale(-0.5f, 1.5f, 0.75f);
    for (const Row& row : rows)
    {
        auto* mesh = pravik::New<TavroEngine::Mesh>();
        // The measure for the kept call: it goes through the same fills and the same change, but
        // by the call that keeps nothing.
        auto* unkept = pravik::New<TavroEngine::Mesh>();
        for (TavroEngine::Mesh* m : {mesh, unkept})
        {
            m->set_vertices(Corners());
            m->set_colors32(pravik::Array<Color32>::New(4));
        }
        ::Mesh* native = Native<::Mesh>(mesh);
        TavroEngine::KeptPositions kept;
        ASSERT_TRUE(mesh->SetScaledVerticesAndBounds(Corners(), firstScale, firstBounds, kept)) << row.what;
        ASSERT_NE(kept.mesh, nullptr) << row.what;
        ASSERT_TRUE(unkept->SetScaledVerticesAndBounds(Corners(), firstScale, firstBounds)) << row.what;
        SharedMeshData* held = nullptr;
        row.change(mesh, native, held);
        SharedMeshData* unkeptHeld = nullptr;
        // The change is made to this mesh as well, so that both have the same layout and history
        // when their flags are compared. Its lock and its hold are undone at once, because it has
        // to accept the next write.
        row.change(unkept, Native<::Mesh>(unkept), unkeptHeld);
        Native<::Mesh>(unkept)->SetIsReadable(true);
        if (unkeptHeld != nullptr)
            ThreadSharedObject::Release(unkeptHeld, kMemVertexData);

        ReportCapture reports;
        EXPECT_EQ(mesh->SetScaledVerticesAndBounds(Corners(), secondScale, secondBounds, kept), row.written)
            << row.what;
        EXPECT_EQ(reports.Count(), 0u) << row.what;
        // As with the colours, a refused call leaves the place empty.
        EXPECT_EQ(kept.mesh != nullptr, row.written) << row.what << ": kept only what was written";
        native->SetIsReadable(true);
        if (row.written)
        {
            ASSERT_TRUE(unkept->SetScaledVerticesAndBounds(Corners(), secondScale, secondBounds)) << row.what;
            EXPECT_EQ(native->GetStateFlags(), Native<::Mesh>(unkept)->GetStateFlags()) << row.what;
            pravik::Array<Vector3>* read = mesh->get_vertices();
            pravik::Array<Vector3>* expected = unkept->get_vertices();
            ASSERT_EQ(read->Length(), 4u) << row.what;
            // Bytes, not values: 0 times -0.5 is negative zero, which equals zero but has other
            // bits. The kept path has to do the same arithmetic as the unkept one to match here.
            for (uint32_t i = 0; i < 4; ++i)
                EXPECT_EQ(std::memcmp(&read->Data()[i], &expected->Data()[i], sizeof(Vector3)), 0)
                    << row.what << ", vertex " << i;
            const TavroEngine::Bounds bounds = mesh->get_bounds();
            EXPECT_EQ(std::memcmp(&bounds, &secondBounds, sizeof(bounds)), 0) << row.what;
        }
        if (held != nullptr)
        {
            // Corner 1 is (1, 0, 0), so the first scale made its x 2. The second scale would have
            // made it -0.5.
            EXPECT_EQ(held->vertexData.MakeStrideIterator<Vector3f>(kVertexChannelPosition)[1].x, 2.0f)
                << row.what << ": the held payload is never written";
            ThreadSharedObject::Release(held, kMemVertexData);
        }
    }
}

TEST_F(RenderingNatives, AKeptFillOfAnotherOrADestroyedMeshGoesTheCheckedWay)
{
    auto* a = pravik::New<TavroEngine::Mesh>();
    auto* b = pravik::New<TavroEngine::Mesh>();
    for (TavroEngine::Mesh* mesh : {a, b})
    {
        mesh->set_vertices(Corners());
        mesh->set_colors32(pravik::Array<Color32>::New(4));
    }
    TavroEngine::KeptColors32 kept;
    ASSERT_TRUE(a->FillColors32InPlace(Color32(1, 2, 3, 4), 4, kept));
    // The place still points into a's colours when it is passed with b. The fill has to see that
    // the meshes differ, go the checked way for b, and keep b's place instead.
    EXPECT_TRUE(b->FillColors32InPlace(Color32(9, 9, 9, 9), 4, kept));
    // Alpha 4 is from a's own fill; a write through the old place would have made it 9.
    EXPECT_EQ(a->get_colors32()->Data()[0].a, 4) << "the kept place was a's";
    EXPECT_EQ(b->get_colors32()->Data()[3].a, 9);
    // The place now belongs to b, so destroying b leaves it pointing at colours that are gone. The
    // next fill has to raise before it touches them.
    TavroEngine::Object::DestroyImmediate(b);
    EXPECT_EQ(RaisedClass([&] { b->FillColors32InPlace(Color32(7, 7, 7, 7), 4, kept); }),
              "NullReferenceException");
}

// A kept fill tells the engine mesh nothing only while telling it would
// change nothing: each way the mesh's notice or marks can move since makes
// the next kept fill tell it again, which holds the notice and marks the
// mesh as a fill through set_colors32 would.
TEST_F(RenderingNatives, AKeptFillSkipsItsNoticeOnlyWhileTheNoticeIsHeldAndTheMeshMarked)
{
    // Something that can move the mesh's held notice or its marks between two kept fills; quiet
    // says whether the next fill may still skip telling the mesh.
    struct Row
    {
        const char* what;
        std::function<void(::Mesh*)> change;
        bool quiet;
    };
    // These capabilities are shared by the whole program, and one row turns the colour order. The
    // original value is noted so that the loop can put it back.
    GraphicsCapabilities& caps = GetGraphicsCapabilities();
    const uint8_t order = caps.usesVertexColorBGRA;
    const Row rows[] = {
        {"nothing", [](::Mesh*) {}, true},
        {"the held notice sent", [](::Mesh*) { FlushMeshNotices(); }, false},
        {"the receivers changed", [](::Mesh*) { MessageHandlerRegistry::NextReceiverGeneration(); }, false},
        {"uploaded", [](::Mesh* n) { n->UploadToDevice(); }, false},
        {"the device's colour order turned", [&](::Mesh*) { caps.usesVertexColorBGRA = order != 0 ? 0 : 1; },
         false},
    };
    for (const Row& row : rows)
    {
        GameObject* object = CreateGameObject("faded", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        auto* mesh = pravik::New<TavroEngine::Mesh>();
        mesh->set_vertices(Corners());
        mesh->set_colors32(pravik::Array<Color32>::New(4));
        ::Mesh* native = Native<::Mesh>(mesh);
        // Gives the mesh a renderer that is told of its changes. A notice can then be held, which
        // the assertions below depend on.
        object->QueryComponent<MeshFilter>()->SetSharedMesh(native);
        // Setting up the mesh may have left a notice waiting. Sending it now means that the one
        // held afterwards comes from the fill.
        FlushMeshNotices();
        TavroEngine::KeptColors32 kept;
        ASSERT_TRUE(mesh->FillColors32InPlace(Color32(1, 2, 3, 4), 4, kept)) << row.what;
        ASSERT_NE(kept.mesh, nullptr) << row.what;
        ASSERT_TRUE(native->HasHeldNotice()) << row.what << ": the renderer lets the notice wait";
        ASSERT_TRUE(TavroEngine::mesh_bindings::KeptNoticeHeld(kept)) << row.what;

        row.change(native);
        // Asked after the change and before the next fill, because that fill holds the notice
        // again and would hide the difference.
        EXPECT_EQ(TavroEngine::mesh_bindings::KeptNoticeHeld(kept), row.quiet) << row.what;
        // Whatever the row did, the write succeeds and ends with the notice held again. Skipping
        // is only a saving and must not change the outcome.
        ASSERT_TRUE(mesh->FillColors32AtKeptPlace(Color32(5, 6, 7, 8), 4, kept)) << row.what;
        EXPECT_TRUE(native->HasHeldNotice()) << row.what;
        EXPECT_TRUE(TavroEngine::mesh_bindings::KeptNoticeHeld(kept)) << row.what;
        // An untouched mesh given the same colours through set_colors32 shows which flags are
        // right. In the last row it is built while the colour order is still turned, so both
        // meshes are judged under the same order.
        auto* given = pravik::New<TavroEngine::Mesh>();
        given->set_vertices(Corners());
        auto* same = pravik::Array<Color32>::New(4);
        for (uint32_t i = 0; i < 4; ++i)
            same->Data()[i] = Color32(5, 6, 7, 8);
        given->set_colors32(same);
        EXPECT_EQ(native->GetStateFlags(), Native<::Mesh>(given)->GetStateFlags()) << row.what;
        EXPECT_EQ(mesh->get_colors32()->Data()[2].a, 8) << row.what;

        // Put back only after the comparisons, and before the next row, which expects the device's
        // own order.
        caps.usesVertexColorBGRA = order;
        // No notice of this row's mesh may stay waiting while its renderer is destroyed or while
        // the next row begins.
        FlushMeshNotices();
        DestroyGameObjectHierarchy(*object);
    }
}

TEST_F(RenderingNatives, ADestroyedMeshRaisesNullReference)
{
    auto* mesh = pravik::New<TavroEngine::Mesh>();
    // The managed object stays in hand after its engine mesh is gone. Using it has to raise an
    // exception that scripts can catch, not follow a dead pointer.
    TavroEngine::Object::DestroyImmediate(mesh);
    EXPECT_EQ(RaisedClass([&] { mesh->get_uv(); }), "NullReferenceException");
}

// Adds one object with a mesh renderer and holds both sides of that component: m_Native to set up
// and inspect engine state, m_Renderer to call what scripts call.
class RendererNatives : public RenderingNatives
{
protected:
    void SetUp() override
    {
        RenderingNatives::SetUp();
        m_Object = CreateGameObject("drawn", "Transform", "MeshRenderer", nullptr);
        m_Native = m_Object->QueryComponent<MeshRenderer>();
        // The wrapper comes back as the engine's own handle type, so it is reinterpreted as a
        // managed object before the cast to the class.
        m_Renderer = pravik::Cast<TavroEngine::Renderer>(
            reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(m_Native)));
    }
    void TearDown() override
    {
        // Goes first, while the scene and the recording device it was made under are still in
        // place.
        DestroyGameObjectHierarchy(*m_Object);
        RenderingNatives::TearDown();
    }

    GameObject* m_Object = nullptr;
    MeshRenderer* m_Native = nullptr;
    TavroEngine::Renderer* m_Renderer = nullptr;
};

TEST_F(RendererNatives, SortingOrderKeepsSixteenBits)
{
    struct Case
    {
        int32_t written, read;
    };
    // The value wraps instead of being clamped: 40000 - 65536 = -25536, and 65536 loses its only
    // set bit and reads 0. The ends of the range, -32768 and 32767, come back unchanged.
    for (Case c : {Case{40000, -25536}, Case{-32768, -32768}, Case{32767, 32767}, Case{65536, 0}})
    {
        m_Renderer->set_sortingOrder(c.written);
        EXPECT_EQ(m_Renderer->get_sortingOrder(), c.read) << c.written;
    }
}

TEST_F(RendererNatives, MaterialSlotsFollowTheSetters)
{
    m_Native->SetMaterialCount(3);
    // Setting one material to null empties a slot but does not remove it, so three remain. The
    // empty array below does remove them.
    m_Renderer->set_material(nullptr);
    EXPECT_EQ(m_Native->GetMaterialCount(), 3);
    m_Renderer->set_sharedMaterials(pravik::Array<TavroEngine::Material*>::New(0));
    EXPECT_EQ(m_Native->GetMaterialCount(), 0);
    EXPECT_EQ(m_Renderer->get_sharedMaterial(), nullptr);
    // With no slots at all the same call makes one, so the count goes from 0 to 1 even for a null
    // material.
    m_Renderer->set_material(nullptr);
    EXPECT_EQ(m_Native->GetMaterialCount(), 1);
    // A null array is not treated as an empty one: it raises, with a message of its own.
    EXPECT_EQ(RaisedMessage([&] { m_Renderer->set_materials(nullptr); }, "NullReferenceException"),
              "material array is null");
}

TEST_F(RendererNatives, MaterialIsTheRenderersOwnCopyMadeOnce)
{
    ::Material* shared = ::Material::CreateMaterial(nullptr, 0);
    shared->SetName("Stone");
    m_Native->SetMaterialAt(shared->GetInstanceID(), 0);
    // The first read makes the renderer's own copy and puts it in the slot. That is why the second
    // read gives the same object and get_sharedMaterial now gives the copy too.
    TavroEngine::Material* first = m_Renderer->get_material();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->GetInstanceID(), shared->GetInstanceID());
    EXPECT_EQ(first->get_name()->ToUtf8(), "Stone (Instance)");
    EXPECT_EQ(m_Renderer->get_material(), first);
    EXPECT_EQ(m_Renderer->get_sharedMaterial(), first);
    // The test made this material itself and the renderer no longer refers to it, so it is
    // destroyed here.
    DestroyObjectWithChecks(shared, true);
}

TEST_F(RenderingNatives, TexturesOfNoSizeOrTooLargeAreNotMade)
{
    for (int32_t width : {0, -3, 16385})
    {
        // Allocation and constructor are kept apart so that the object is still in hand after the
        // constructor raises; New would not have returned it.
        auto* texture = static_cast<TavroEngine::Texture2D*>(
            pravik::AllocateObject(pravik::ClassOf<TavroEngine::Texture2D>()));
        EXPECT_EQ(RaisedMessage([&] { texture->Ctor(width, 4); }, "TavroException"),
                  "Failed to create texture because of invalid parameters.")
            << width;
        // The failed constructor attached no engine texture, so the object acts like a destroyed
        // one.
        EXPECT_EQ(RaisedClass([&] { texture->get_format(); }), "NullReferenceException");
    }
}

TEST_F(RenderingNatives, PixelsGoInAndComeBackOut)
{
    auto* texture = pravik::New<TavroEngine::Texture2D>(2, 2);
    EXPECT_EQ(texture->get_format(), TextureFormat::ARGB32);
    EXPECT_GT(Native<::Texture2D>(texture)->CountMipmaps(), 1);
    auto* colors = pravik::Array<Color32>::New(4);
    // Each pixel has its own colour, so a swap of channels between Color32 and the texture's
    // ARGB32 storage, or a wrong pixel order, would show on reading back.
    colors->Data()[0] = Color32(255, 0, 0, 255);
    colors->Data()[1] = Color32(0, 255, 0, 255);
    colors->Data()[2] = Color32(0, 0, 255, 255);
    colors->Data()[3] = Color32(255, 255, 255, 255);
    texture->SetPixels32(colors);
    texture->Apply();
    pravik::Array<Color32>* read = texture->GetPixels32();
    ASSERT_EQ(read->Length(), 4u);
    EXPECT_EQ(read->Data()[1].g, 255);
    EXPECT_EQ(read->Data()[2].b, 255);

    ReportCapture reports;
    int mipCount = Native<::Texture2D>(texture)->CountMipmaps();
    // Levels run from 0 to mipCount - 1, so mipCount itself is the first one refused. The answer
    // is null with a report, unlike the exception for an unreadable texture.
    EXPECT_EQ(texture->GetPixels32(mipCount), nullptr);
    EXPECT_TRUE(reports.Contains("GetPixels32 failed: invalid miplevel, must be between 0 and " +
                                 std::to_string(mipCount)));

    pravik::Array<uint8_t>* png = texture->EncodeToPNG();
    ASSERT_NE(png, nullptr);
    // Made at 1 by 1 on purpose: LoadImage has to take its size from the image. PNG loses nothing,
    // so the blue pixel comes back as exactly 255.
    auto* decoded = pravik::New<TavroEngine::Texture2D>(1, 1);
    EXPECT_TRUE(decoded->LoadImage(png));
    EXPECT_EQ(decoded->get_width(), 2);
    EXPECT_EQ(decoded->GetPixels32()->Data()[2].b, 255);
}

TEST_F(RenderingNatives, AnUnreadableTextureRaisesNamingIt)
{
    auto* texture = pravik::New<TavroEngine::Texture2D>(4, 4);
    Native<::Texture2D>(texture)->SetName("Atlas");
    // The second argument gives up the script-readable pixels once they are uploaded, which is the
    // state this test needs.
    texture->Apply(false, true);
    EXPECT_EQ(
        RaisedMessage([&] { texture->GetPixels32(); }, "TavroException"),
        "Texture 'Atlas' is not readable, the texture memory can not be accessed from scripts. You can make "
        "the texture readable in the Texture Import Settings.");
}

TEST_F(RenderingNatives, BlockFormatsReadBackAtLeastTheirBlockSize)
{
    auto* texture = pravik::New<TavroEngine::Texture2D>(1, 1, TextureFormat(10), false);
    pravik::Array<Color32>* read = texture->GetPixels32();
    ASSERT_NE(read, nullptr);
    // One pixel was asked for and sixteen come back, a whole 4 by 4 block. Code that sizes its
    // buffer from width times height would be too small here.
    EXPECT_EQ(read->Length(), 16u);
}

// The permission never comes back, so no other test of this program reads the screen.
TEST_F(RenderingNatives, ScreenReadsStopForGoodOnceForbidden)
{
    auto* texture = pravik::New<TavroEngine::Texture2D>(4, 4);
    ForbidScreenRead();
    EXPECT_FALSE(IsScreenReadAllowed());
    EXPECT_EQ(
        RaisedMessage([&] { texture->ReadPixels(TavroEngine::Rect(0, 0, 4, 4), 0, 0); }, "SecurityException"),
        "Reading from the screen is not allowed when you have used a downloaded texture without proper "
        "crossdomain.xml authorization");
}

TEST_F(RenderingNatives, PropertyIDsAreStableAndNullIsMinusOne)
{
    // The name is passed as two separate calls, so the id has to depend on its text. Null gets -1
    // and raises nothing.
    EXPECT_EQ(Shader::PropertyToID(pravik::Str("_ScriptProbe")),
              Shader::PropertyToID(pravik::Str("_ScriptProbe")));
    EXPECT_EQ(Shader::PropertyToID(nullptr), -1);
}

TEST_F(RenderingNatives, MaterialValuesKeepTheirHalvesAndKinds)
{
    ::Material* native = ::Material::CreateMaterial(nullptr, 0);
    native->SetName("Probe");
    auto* material = pravik::Cast<TavroEngine::Material>(
        reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(native)));
    // Offset and scale are two halves of one value for the texture. The scale is set second, so
    // reading the offset afterwards shows that the other half was kept.
    material->SetTextureOffset(pravik::Str("_MainTex"), Vector2(0.25f, 0.5f));
    material->SetTextureScale(pravik::Str("_MainTex"), Vector2(2, 3));
    EXPECT_EQ(material->GetTextureOffset(pravik::Str("_MainTex")).y, 0.5f);
    EXPECT_EQ(material->GetTextureScale(pravik::Str("_MainTex")).x, 2.0f);
    material->SetVector(pravik::Str("_Probe"), Vector4(1, 2, 3, 4));
    // Vectors and colours share their storage, so the third component, 3, reads back as blue.
    Color color = material->GetColor(pravik::Str("_Probe"));
    EXPECT_EQ(color.b, 3.0f);
    material->SetInt(pravik::Str("_Count"), 7);
    // There is no separate kind for integers: the 7 set by SetInt is held as the float 7.
    EXPECT_EQ(native->GetFloat(Shader::PropertyToID(pravik::Str("_Count"))), 7.0f);

    ReportCapture reports;
    EXPECT_FALSE(material->SetPass(-1));
    // Passes count from 0, so the pass count itself is one too far. With the -1 above that makes
    // two refusals, and each adds one report.
    EXPECT_FALSE(material->SetPass(material->get_passCount()));
    EXPECT_EQ(reports.CountContaining("but material 'Probe' subshader (0) has only"), 2);
    DestroyObjectWithChecks(native, true);
}

TEST_F(RenderingNatives, BlitsNeedAMaterialAndTheCopyShader)
{
    // Null source and target are fine for a blit; what raises here is the null material in the
    // form that takes one.
    EXPECT_EQ(
        RaisedMessage([] { TavroEngine::Graphics::Blit(nullptr, nullptr, nullptr, 0); }, "ArgumentException"),
        "material is null");
    // Without "Hidden/BlitCopy" a plain blit draws nothing and says why.
    ReportCapture reports;
    // Draws may already have been recorded, so the test compares with the number before the blit
    // and not with zero.
    const size_t draws = m_Device.Draws().size();
    TavroEngine::Graphics::Blit(nullptr, nullptr);
    EXPECT_TRUE(reports.Contains("Unable to use Blit. Shader is not yet initialized!"));
    EXPECT_EQ(m_Device.Draws().size(), draws);
}

TEST_F(RenderingNatives, GLTakesFourModesAndStacksFifteenSaves)
{
    // A refused mode raises before anything is begun, so no End is due for these.
    for (int32_t mode : {0, 2, 3, 6, 8})
        EXPECT_EQ(RaisedMessage([&] { GL::Begin(mode); }, "TavroException"), "Invalid mode for GL.Begin")
            << mode;
    GL::Begin(GL::TRIANGLES);
    GL::End();

    ReportCapture reports;
    for (int i = 0; i < 15; ++i)
        GL::PushMatrix();
    EXPECT_EQ(reports.Count(), 0u);
    // The sixteenth save finds the stack full. This one call makes three reports, and what was
    // saved before stays as it is.
    GL::PushMatrix();
    EXPECT_EQ(reports.CountContaining("Matrix stack full depth reached"), 3);
    // Fifteen restores match the fifteen saves that went in. The refused one left nothing to take
    // off, so the next PopMatrix is the first to find the stack empty.
    for (int i = 0; i < 15; ++i)
        GL::PopMatrix();
    GL::PopMatrix();
    EXPECT_EQ(reports.CountContaining("Matrix stack empty"), 3);
}

TEST_F(RenderingNatives, CameraListsCheckTheirArrayAndClearWhatIsPastTheCameras)
{
    EXPECT_EQ(RaisedClass([] { Camera::GetAllCameras(nullptr); }), "NullReferenceException");
    int32_t count = Camera::get_allCamerasCount();
    auto* cameras = pravik::Array<Camera*>::New(uint32_t(count + 2));
    // The array has two places more than there are cameras, and it is filled with objects first.
    // Finding null there then means the call cleared them, not that they had never been set.
    for (uint32_t i = 0; i < cameras->Length(); ++i)
        cameras->Data()[i] = static_cast<Camera*>(pravik::AllocateObject(pravik::ClassOf<Camera>()));
    EXPECT_EQ(Camera::GetAllCameras(cameras), count);
    EXPECT_EQ(cameras->Data()[count], nullptr);
    EXPECT_EQ(cameras->Data()[count + 1], nullptr);
}

TEST_F(RenderingNatives, TheMainCameraIsTheEnabledOneTaggedMainCamera)
{
    EXPECT_EQ(Camera::get_main(), nullptr);
    GameObject* untagged = CreateGameObject("side", "Transform", "Camera", nullptr);
    GameObject* tagged = CreateGameObject("main", "Transform", "Camera", nullptr);
    // Only this object gets the tag, so the two cameras differ in that alone.
    tagged->SetTag(5);
    Camera* main = Camera::get_main();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->m_CachedPtr.m_value, tagged->QueryComponent<::Camera>());
    // With the tagged camera off the answer is null. The other camera is still enabled but does
    // not stand in for it.
    tagged->QueryComponent<::Camera>()->SetEnabled(false);
    EXPECT_EQ(Camera::get_main(), nullptr);
    DestroyGameObjectHierarchy(*tagged);
    DestroyGameObjectHierarchy(*untagged);
}

TEST_F(RenderingNatives, AGroupLeftToTheFinaliserIsReportedAndFreedOnTheMainThread)
{
    // Allocated without its constructor, so that the handle can be set by hand and the finaliser
    // called at a known moment.
    auto* group = static_cast<TavroEngine::CullingGroup*>(
        pravik::AllocateObject(pravik::ClassOf<TavroEngine::CullingGroup>()));
    // Counts are compared with this starting number, since other groups may exist.
    int32_t before = CullingGroupManager::GetGroupCount();
    group->m_Ptr.m_value = CreateCullingGroup();
    ASSERT_EQ(CullingGroupManager::GetGroupCount(), before + 1);
    ReportCapture reports;
    // The finaliser reports, clears the handle and leaves the freeing to a main-thread callback.
    // The group is therefore still counted until ExecuteMainThreadCallbacks runs.
    group->Finalize();
    EXPECT_TRUE(
        reports.Contains("Culling group was not disposed. You have to call Dispose explicitly from the main "
                         "thread. This will likely result in a crash."));
    EXPECT_EQ(group->m_Ptr.m_value, nullptr);
    EXPECT_EQ(CullingGroupManager::GetGroupCount(), before + 1); // queued, not yet freed
    BackgroundJobQueue::Get().ExecuteMainThreadCallbacks();
    EXPECT_EQ(CullingGroupManager::GetGroupCount(), before);

    group->m_Ptr.m_value = CreateCullingGroup();
    // Dispose, in contrast, needs no queue: the count is back at its start without the callbacks
    // being run again.
    group->Dispose();
    group->Dispose(); // finds a zero handle
    EXPECT_EQ(CullingGroupManager::GetGroupCount(), before);
}

TEST_F(RenderingNatives, MouseRayCastsFindNothingWithoutPhysics)
{
    GameObject* holder = CreateGameObject("eye", "Transform", "Camera", nullptr);
    auto* camera = pravik::Cast<Camera>(
        reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(holder->QueryComponent<::Camera>())));
    TavroEngine::Ray ray(Vector3(0, 0, 0), Vector3(0, 0, 1));
    // Scripts get null, as for a ray that hits nothing, and need no special case for a program
    // without physics.
    EXPECT_EQ(camera->RaycastTry(ray, 100.0f, -1), nullptr);
    EXPECT_EQ(camera->RaycastTry2D(ray, 100.0f, -1), nullptr);
    DestroyGameObjectHierarchy(*holder);
}

TEST_F(RenderingNatives, JpegQualityIsClampedToZeroToAHundred)
{
    auto* texture = pravik::New<TavroEngine::Texture2D>(8, 8);
    // Copies the encoded bytes into a string so that whole images can be compared with ==. A
    // failed encode gives an empty string.
    auto bytes = [&](int32_t quality)
    {
        pravik::Array<uint8_t>* encoded = texture->EncodeToJPG(quality);
        return encoded ? std::string(reinterpret_cast<const char*>(encoded->Data()), encoded->Length())
                       : std::string();
    };
    std::string best = bytes(100);
    // Without this check two failed encodes would compare equal, and the test of 250 against 100
    // would pass for nothing.
    ASSERT_FALSE(best.empty());
    EXPECT_EQ(bytes(250), best);
    // The lower end works the same way: -5 encodes as 0 does and raises nothing.
    EXPECT_EQ(bytes(-5), bytes(0));
}

TEST_F(RenderingNatives, LoadImageWorksOnAnUnreadableTexture)
{
    auto* source = pravik::New<TavroEngine::Texture2D>(4, 2);
    pravik::Array<uint8_t>* png = source->EncodeToPNG();
    auto* target = pravik::New<TavroEngine::Texture2D>(1, 1);
    // Gives up the readable pixels first. LoadImage replaces the content and reads none of it, so
    // the missing permission does not stop it, and the width goes from 1 to 4.
    target->Apply(false, true);
    EXPECT_TRUE(target->LoadImage(png));
    EXPECT_EQ(target->get_width(), 4);
}

TEST_F(RenderingNatives, TemporaryDepthBitsChooseTheDepthFormat)
{
    // GetTemporary takes its textures from this pool, so it has to exist before the first request
    // and may go only after the last release.
    CreateRenderTextureTempPool();
    struct Case
    {
        int32_t bits, format;
    };
    // 24 bits choose format 2 and 16 bits format 1. Zero and a negative number both choose 0.
    for (Case c : {Case{24, 2}, Case{16, 1}, Case{0, 0}, Case{-1, 0}})
    {
        TavroEngine::RenderTexture* temporary = TavroEngine::RenderTexture::GetTemporary(
            32, 16, c.bits, TavroEngine::RenderTextureFormat::ARGB32);
        ASSERT_NE(temporary, nullptr) << c.bits;
        EXPECT_EQ(Native<::RenderTexture>(temporary)->GetDepthFormat(), c.format) << c.bits;
        EXPECT_EQ(temporary->get_width(), 32);
        // Handed back within the same pass, so nothing is still out when the pool is destroyed.
        TavroEngine::RenderTexture::ReleaseTemporary(temporary);
    }
    // Releasing null is accepted and does nothing that the test would notice.
    TavroEngine::RenderTexture::ReleaseTemporary(nullptr);
    DestroyRenderTextureTempPool();
}

} // namespace
} // namespace RenderingNativesTests
