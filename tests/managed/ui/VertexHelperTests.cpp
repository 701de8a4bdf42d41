// The UI mesh builder against real engine meshes and the canvas renderer's
// stream natives: appended quads and their indices, the flat triangle forms
// both ways, the vertex limit and the builder's end.
#include <gtest/gtest.h>

#include <vector>

#include "managed/engine/rendering/Mesh.h"
#include "managed/ui/graphics/VertexHelper.h"
#include "managed/ui/utility/SharedListPool.h"
#include "platform/pravik/Exception.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"

namespace VertexHelperTests
{
namespace
{
using TavroEngine::Color32;
using TavroEngine::Mesh;
using TavroEngine::UIVertex;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using TavroEngine::UI::VertexHelper;
using VertexList = System::Collections::Generic::List<UIVertex>;

// Builds small meshes from quads and compares the vertices and indices that come out with values
// worked out by hand. Vertex and Quad make the input and Indices copies the helper's index list
// into a plain vector, so a test can state the whole expected order at once. The tests move from
// single vertices to flat triangle lists, then through a Mesh and back, and end with Release,
// after which the lists belong to a shared pool again.
class MeshBuilder : public SceneTest
{
protected:
    static UIVertex Vertex(float x, float y)
    {
        // Starting from simpleVert fills the fields that are not set here. uv0 is a tenth of the
        // position, so (7, 7) gives (0.7, 0.7).
        UIVertex v = UIVertex::simpleVert;
        v.position = Vector3(x, y, 0.0f);
        v.uv0 = Vector2(x / 10.0f, y / 10.0f);
        return v;
    }
    static pravik::Array<UIVertex>* Quad(float x)
    {
        // The corners run bottom left, top left, top right, bottom right. The expected indices and
        // the coordinate tables in the tests depend on this order.
        auto* quad = pravik::Array<UIVertex>::New(4);
        quad->Data()[0] = Vertex(x, 0);
        quad->Data()[1] = Vertex(x, 1);
        quad->Data()[2] = Vertex(x + 1, 1);
        quad->Data()[3] = Vertex(x + 1, 0);
        return quad;
    }
    static std::vector<int32_t> Indices(VertexHelper* helper)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < helper->get_indexCount(); ++i)
            out.push_back(helper->m_Indices->get_Item(i));
        return out;
    }
};

TEST_F(MeshBuilder, TheShortVertexTakesTheDefaultsAndQuadsIndexFromTheEnd)
{
    auto* helper = pravik::New<VertexHelper>();
    // This overload takes only position, colour and uv0; the checks below pin what the helper
    // fills in for the rest.
    helper->AddVertex(Vector3(1, 2, 3), Color32(10, 20, 30, 40), Vector2(0.5f, 0.25f));
    UIVertex read{};
    helper->ReadVertex(read, 0);
    EXPECT_EQ(read.uv1.x, 0.0f);
    EXPECT_EQ(read.uv1.y, 0.0f);
    EXPECT_EQ(read.normal.z, -1.0f);
    EXPECT_EQ(read.normal.x, 0.0f);
    EXPECT_EQ(read.tangent.x, 1.0f);
    EXPECT_EQ(read.tangent.w, -1.0f);
    EXPECT_EQ(read.color.a, 40);
    EXPECT_EQ(read.uv0.y, 0.25f);

    // Without this the vertex added above would shift each expected index by one.
    helper->Clear();
    helper->AppendQuad(Quad(0));
    helper->AppendQuad(Quad(2));
    EXPECT_EQ(helper->get_vertexCount(), 8);
    helper->AppendQuad(Quad(4));
    EXPECT_EQ(helper->get_vertexCount(), 12);
    // Each quad adds six indices, so skipping 12 leaves those of the third. Its vertices start at
    // 8, and 8 plus 0, 1, 2, 2, 3, 0 gives 8, 9, 10, 10, 11, 8.
    const std::vector<int32_t> indices = Indices(helper);
    EXPECT_EQ(std::vector<int32_t>(indices.begin() + 12, indices.end()),
              (std::vector<int32_t>{8, 9, 10, 10, 11, 8}));

    UIVertex moved = Vertex(7, 7);
    // Overwrites in place: the count stays at 12, which makes index 12 the first one out of range.
    helper->WriteVertex(moved, 3);
    helper->ReadVertex(read, 3);
    EXPECT_EQ(read.position.x, 7.0f);
    EXPECT_THROW(helper->ReadVertex(read, 12), pravik::ManagedException) << "the list's range error";
}

TEST_F(MeshBuilder, TriangleStreamsDeIndexAndReIndexWithoutSharing)
{
    auto* helper = pravik::New<VertexHelper>();
    helper->AppendQuad(Quad(0));
    auto* stream = pravik::New<VertexList>();
    stream->Add(Vertex(99, 99)); // replaced, not appended to
    helper->ReadTriangleStream(stream);
    ASSERT_EQ(stream->get_Count(), 6);
    // The quad's vertices 0, 1, 2, 2, 3, 0 written out one after the other, so corners 0 and 2
    // appear twice.
    const float xs[] = {0, 0, 1, 1, 1, 0};
    const float ys[] = {0, 1, 1, 1, 0, 0};
    for (int32_t k = 0; k < 6; ++k)
    {
        EXPECT_EQ(stream->get_Item(k).position.x, xs[k]) << k;
        EXPECT_EQ(stream->get_Item(k).position.y, ys[k]) << k;
    }

    auto* other = pravik::New<VertexHelper>();
    other->AppendQuad(Quad(5));
    other->AppendQuad(Quad(6));
    // The two quads leave 8 vertices and 12 indices here, and both are replaced. The doubled
    // corners are not merged again: six vertices in, six vertices and indices 0 to 5 out.
    other->AppendTriangleStream(stream);
    EXPECT_EQ(other->get_vertexCount(), 6);
    EXPECT_EQ(Indices(other), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));

    // A null list means that side is left as it is, so this call changes nothing.
    other->AppendVertexStream(nullptr, nullptr);
    EXPECT_EQ(other->get_vertexCount(), 6);
    auto* extra = pravik::New<System::Collections::Generic::List<int32_t>>();
    extra->Add(5);
    extra->Add(4);
    extra->Add(3);
    // Three indices join the six already there, while the vertices are untouched.
    other->AppendVertexStream(nullptr, extra);
    EXPECT_EQ(other->get_indexCount(), 9) << "indices add on";
    // Appending would have given 12 vertices.
    other->AppendVertexStream(stream, nullptr);
    EXPECT_EQ(other->get_vertexCount(), 6) << "vertices replace";
}

TEST_F(MeshBuilder, AMeshTakesAtMost64999VerticesAndIsLeftClearedBeyond)
{
    auto* mesh = pravik::New<Mesh>();
    auto* helper = pravik::New<VertexHelper>();
    helper->AppendQuad(Quad(0));
    helper->WriteToMesh(mesh);
    EXPECT_EQ(mesh->get_vertices()->Length(), 4u);
    EXPECT_EQ(mesh->GetIndices(0)->Length(), 6u);
    // The quad spans x from 0 to 1, so a maximum of 1 has to come from the vertices just written.
    EXPECT_EQ(mesh->get_bounds().get_max().x, 1.0f) << "bounds recalculated";

    auto* copy = pravik::New<VertexHelper>(mesh);
    EXPECT_EQ(copy->get_vertexCount(), 4);
    EXPECT_EQ(copy->get_indexCount(), 6);
    EXPECT_EQ(copy->m_Tangents->get_Count(), 4);

    auto* bare = pravik::New<Mesh>();
    // With positions alone in the mesh, the builder's lists differ in length: 3 positions beside 0
    // colours and 0 tangents. The vertex count therefore does not tell how long the other lists
    // are.
    auto* positions = pravik::Array<Vector3>::New(3);
    bare->set_vertices(positions);
    auto* fromBare = pravik::New<VertexHelper>(bare);
    EXPECT_EQ(fromBare->get_vertexCount(), 3);
    EXPECT_EQ(fromBare->m_Colours->get_Count(), 0) << "no colours in the mesh, none in the stream";
    EXPECT_EQ(fromBare->m_Tangents->get_Count(), 0);

    helper->Clear();
    // Lays the vertices out in rows of 100, with i / 100 as an integer division: 12345 lands at
    // (45, 123).
    for (int32_t i = 0; i < 64999; ++i)
        helper->AddVertex(Vector3(float(i % 100), float(i / 100), 0), Color32(255, 255, 255, 255), Vector2());
    helper->WriteToMesh(mesh);
    EXPECT_EQ(mesh->get_vertices()->Length(), 64999u);
    // Vertex 65000 goes over the limit. The helper accepts it, and only the write to the mesh
    // fails. The mesh loses its earlier 64999 vertices too, so a caller that catches the exception
    // cannot count on the old content.
    helper->AddVertex(Vector3(), Color32(255, 255, 255, 255), Vector2());
    EXPECT_EQ(managed_tests::RaisedClass([&] { helper->WriteToMesh(mesh); }), "ArgumentException");
    EXPECT_EQ(mesh->get_vertices()->Length(), 0u) << "left cleared";
}

TEST_F(MeshBuilder, AReleasedBuilderGivesItsListsBackAndFailsAfterwards)
{
    // Pools are kept per element type. Positions and normals are both Vector3, so one builder
    // accounts for two lists of this pool.
    auto* vectors = TavroEngine::UI::SharedListPool<Vector3>::Pool();
    auto* helper = pravik::New<VertexHelper>();
    helper->AppendQuad(Quad(0));
    // Taken while the builder holds its lists and compared as differences, so lists in use
    // elsewhere do not matter.
    const int32_t inUse = vectors->get_inUseCount();
    const int32_t created = vectors->get_createdCount();
    helper->Release();
    EXPECT_EQ(helper->m_Positions, nullptr);
    EXPECT_EQ(vectors->get_inUseCount(), inUse - 2) << "positions and normals went back";
    auto* next = pravik::New<VertexHelper>();
    // An unchanged count means the new builder was served with returned lists instead of fresh
    // ones.
    EXPECT_EQ(vectors->get_createdCount(), created) << "the pool hands the lists out again";
    EXPECT_EQ(next->get_vertexCount(), 0) << "emptied on their way back";
    EXPECT_EQ(next->m_Normals->get_Count(), 0);
    // The lambdas capture nothing and so convert to plain function pointers. A second Release is
    // among them: it raises like the other calls instead of passing silently.
    for (auto call :
         std::vector<void (*)(VertexHelper*)>{[](VertexHelper* h) { h->Clear(); },
                                              [](VertexHelper* h)
                                              { h->AddVertex(Vector3(), Color32(), Vector2()); },
                                              [](VertexHelper* h) { h->WriteToMesh(pravik::New<Mesh>()); },
                                              [](VertexHelper* h) { h->Release(); }})
        EXPECT_EQ(managed_tests::RaisedClass([&] { call(helper); }), "NullReferenceException");
}

} // namespace
} // namespace VertexHelperTests
