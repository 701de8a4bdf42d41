/*
 * Gathers UI geometry in seven pooled lists, six parallel vertex streams and one index list, and
 * copies it into an engine mesh. The constructor takes the lists from shared pools, the append
 * methods grow them, WriteToMesh uploads them and Release hands them back. Single vertices go
 * through the six-value AddVertex, so vertex i sits at entry i of each stream, while bulk streams
 * are split and joined by CanvasRenderer. The lists are taken and dropped together, which is why a
 * null check on m_Positions usually speaks for them all.
 */
#include "managed/ui/graphics/VertexHelper.h"

#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/utility/SharedListPool.h"
#include "platform/pravik/Throw.h"

namespace TavroEngine::UI
{

namespace
{
using Self = VertexHelper;
pravik::FieldInfo kVertexHelperFields[] = {
    PRAVIK_FIELD(Self, m_Positions, pravik::kFieldPrivate),
    PRAVIK_FIELD(Self, m_Colours, pravik::kFieldPrivate),
    PRAVIK_FIELD(Self, m_TexCoord0, pravik::kFieldPrivate),
    PRAVIK_FIELD(Self, m_TexCoord1, pravik::kFieldPrivate),
    PRAVIK_FIELD(Self, m_Normals, pravik::kFieldPrivate),
    PRAVIK_FIELD(Self, m_Tangents, pravik::kFieldPrivate),
    PRAVIK_FIELD(Self, m_Indices, pravik::kFieldPrivate),
};
constexpr uint16_t kCtor = kUiPublicMethod | pravik::kMethodSpecialName;
// Ctor and AddVertex are overloaded, so a bare member pointer would be ambiguous; the static_cast
// picks one signature for each entry. A changed parameter list has to be changed here too.
pravik::MethodInfo kVertexHelperMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<void (Self::*)()>(&Self::Ctor), kCtor),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (Self::*)(Mesh*)>(&Self::Ctor), kCtor),
    PRAVIK_METHOD(Self, Clear, kUiPublicMethod),
    PRAVIK_METHOD(Self, get_vertexCount, kUiAccessor),
    PRAVIK_METHOD(Self, get_indexCount, kUiAccessor),
    PRAVIK_METHOD(Self, ReadVertex, kUiPublicMethod),
    PRAVIK_METHOD(Self, WriteVertex, kUiPublicMethod),
    PRAVIK_METHOD_AS(
        "AddVertex",
        static_cast<void (Self::*)(Vector3, Color32, Vector2, Vector2, Vector3, Vector4)>(&Self::AddVertex),
        kUiPublicMethod),
    PRAVIK_METHOD_AS("AddVertex", static_cast<void (Self::*)(Vector3, Color32, Vector2)>(&Self::AddVertex),
                     kUiPublicMethod),
    PRAVIK_METHOD_AS("AddVertex", static_cast<void (Self::*)(UIVertex)>(&Self::AddVertex), kUiPublicMethod),
    PRAVIK_METHOD(Self, AppendTriangle, kUiPublicMethod),
    PRAVIK_METHOD(Self, AppendQuad, kUiPublicMethod),
    PRAVIK_METHOD(Self, AppendVertexStream, kUiPublicMethod),
    PRAVIK_METHOD(Self, AppendTriangleStream, kUiPublicMethod),
    PRAVIK_METHOD(Self, ReadTriangleStream, kUiPublicMethod),
    PRAVIK_METHOD(Self, WriteToMesh, kUiPublicMethod),
    PRAVIK_METHOD(Self, Release, kUiPublicMethod),
};

// A null or empty array adds nothing, so a mesh that lacks an attribute leaves that stream shorter
// than m_Positions. ReadVertex and WriteVertex index all six streams and need them filled to the
// same length.
template <typename T, typename A> void AppendArray(System::Collections::Generic::List<T>* list, A* array)
{
    if (array == nullptr)
        return;
    for (uint32_t i = 0; i < array->Length(); ++i)
        list->Add(array->Data()[i]);
}
} // namespace

PRAVIK_DEFINE_CLASS(VertexHelper, {.image = kUiImage,
                                   .nameSpace = "TavroEngine.UI",
                                   .name = "VertexHelper",
                                   .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                   .fields = kVertexHelperFields,
                                   .methods = kVertexHelperMethods});

void VertexHelper::Ctor()
{
    pravik::Object::Ctor();
    m_Positions = SharedListPool<Vector3>::Take();
    m_Colours = SharedListPool<Color32>::Take();
    m_TexCoord0 = SharedListPool<Vector2>::Take();
    m_TexCoord1 = SharedListPool<Vector2>::Take();
    m_Normals = SharedListPool<Vector3>::Take();
    m_Tangents = SharedListPool<Vector4>::Take();
    m_Indices = SharedListPool<int32_t>::Take();
}

void VertexHelper::Ctor(Mesh* mesh)
{
    // The lists must exist before anything is appended, so the plain constructor runs first.
    Ctor();
    pravik::NotNull(mesh);
    AppendArray(m_Positions, mesh->get_vertices());
    AppendArray(m_Colours, mesh->get_colors32());
    AppendArray(m_TexCoord0, mesh->get_uv());
    AppendArray(m_TexCoord1, mesh->get_uv2());
    AppendArray(m_Normals, mesh->get_normals());
    AppendArray(m_Tangents, mesh->get_tangents());
    AppendArray(m_Indices, mesh->GetIndices(0));
}

void VertexHelper::Clear()
{
    // Only the contents go; the lists stay with the builder, which can be refilled at once without
    // another trip to the pools.
    pravik::NotNull(m_Positions)->Clear();
    m_Colours->Clear();
    m_TexCoord0->Clear();
    m_TexCoord1->Clear();
    m_Normals->Clear();
    m_Tangents->Clear();
    m_Indices->Clear();
}

// Gathers entry i of the six streams into one record. Since the record is a copy, an edit takes
// effect only when it is passed back through WriteVertex.
void VertexHelper::ReadVertex(UIVertex& vertex, int32_t i)
{
    vertex.position = pravik::NotNull(m_Positions)->get_Item(i);
    vertex.color = m_Colours->get_Item(i);
    vertex.uv0 = m_TexCoord0->get_Item(i);
    vertex.uv1 = m_TexCoord1->get_Item(i);
    vertex.normal = m_Normals->get_Item(i);
    vertex.tangent = m_Tangents->get_Item(i);
}

// Overwrites an existing vertex in place. The vertex count and the index list stay as they are, so
// triangles that use vertex i pick up the new values.
void VertexHelper::WriteVertex(UIVertex vertex, int32_t i)
{
    pravik::NotNull(m_Positions)->set_Item(i, vertex.position);
    m_Colours->set_Item(i, vertex.color);
    m_TexCoord0->set_Item(i, vertex.uv0);
    m_TexCoord1->set_Item(i, vertex.uv1);
    m_Normals->set_Item(i, vertex.normal);
    m_Tangents->set_Item(i, vertex.tangent);
}

void VertexHelper::AddVertex(Vector3 position, Color32 color, Vector2 texCoord0, Vector2 texCoord1,
                             Vector3 normal, Vector4 tangent)
{
    // One entry goes to each of the six streams. Leaving one out would shift that attribute
    // against the others for every later vertex.
    pravik::NotNull(m_Positions)->Add(position);
    m_Colours->Add(color);
    m_TexCoord0->Add(texCoord0);
    m_TexCoord1->Add(texCoord1);
    m_Normals->Add(normal);
    m_Tangents->Add(tangent);
}

void VertexHelper::AddVertex(Vector3 position, Color32 color, Vector2 texCoord0)
{
    // The second texture coordinate is filled with zero, and the normal and tangent with the class
    // defaults, to keep the streams equally long.
    AddVertex(position, color, texCoord0, Vector2::get_zero(), kDefaultNormal, kDefaultTangent);
}

void VertexHelper::AddVertex(UIVertex vertex)
{
    AddVertex(vertex.position, vertex.color, vertex.uv0, vertex.uv1, vertex.normal, vertex.tangent);
}

// The indices are absolute positions in the streams and are stored in the order given, without a
// check against the vertex count.
void VertexHelper::AppendTriangle(int32_t a, int32_t b, int32_t c)
{
    pravik::NotNull(m_Indices)->Add(a);
    m_Indices->Add(b);
    m_Indices->Add(c);
}

void VertexHelper::AppendQuad(pravik::Array<UIVertex>* quad)
{
    // Read before the loop, because each AddVertex raises the count. With 8 vertices already held,
    // the quad becomes vertices 8 to 11 and the triangles (8, 9, 10) and (10, 11, 8).
    const int32_t start = get_vertexCount();
    // Tested before anything is added, so a short array leaves the builder unchanged. Of a longer
    // array only the first four records are used.
    if (pravik::NotNull(quad)->Length() < 4)
        pravik::ThrowIndexOutOfRange();
    for (int32_t i = 0; i < 4; ++i)
        AddVertex(quad->Data()[i]);
    AppendTriangle(start, start + 1, start + 2);
    AppendTriangle(start + 2, start + 3, start);
}

void VertexHelper::AppendVertexStream(List<UIVertex>* vertices, List<int32_t>* indices)
{
    pravik::NotNull(m_Positions);
    if (vertices != nullptr)
        CanvasRenderer::SplitUIVertexStreamsInternal(vertices, m_Positions, m_Colours, m_TexCoord0,
                                                     m_TexCoord1, m_Normals, m_Tangents);
    if (indices == nullptr)
        return;
    // The count is fixed before the loop, so even the builder's own index list can be passed: 6
    // entries become 12 and the loop ends. Indices are copied as given, with no offset added.
    const int32_t count = indices->get_Count();
    for (int32_t i = 0; i < count; ++i)
        m_Indices->Add(indices->get_Item(i));
}

void VertexHelper::AppendTriangleStream(List<UIVertex>* vertices)
{
    pravik::NotNull(m_Positions);
    if (vertices == nullptr)
        return;
    CanvasRenderer::SplitUIVertexStreamsInternal(vertices, m_Positions, m_Colours, m_TexCoord0, m_TexCoord1,
                                                 m_Normals, m_Tangents);
    // Both calls read the same records, which ties the index list to the vertex list. Six records
    // give two triangles that share no vertices, so a quad takes six vertices here against four in
    // AppendQuad.
    CanvasRenderer::SplitIndiciesStreamsInternal(vertices, m_Indices);
}

void VertexHelper::ReadTriangleStream(List<UIVertex>* stream)
{
    pravik::NotNull(m_Positions);
    if (stream == nullptr)
        return;
    // A quad held as four vertices and six indices comes out as six records, with corners 0 and 2
    // appearing twice.
    CanvasRenderer::CreateUIVertexStreamInternal(stream, m_Positions, m_Colours, m_TexCoord0, m_TexCoord1,
                                                 m_Normals, m_Tangents, m_Indices);
}

void VertexHelper::WriteToMesh(Mesh* mesh)
{
    pravik::NotNull(m_Positions);
    pravik::NotNull(mesh)->Clear(true);
    // Only the position count is measured: 64999 passes and 65000 throws.
    if (m_Positions->get_Count() > kMaxVertexCount)
        pravik::ThrowArgument("A UI mesh holds at most 64999 vertices.", "mesh");
    // The attribute streams go in ahead of the triangle list that refers to them, and the bounds
    // are worked out last, from the finished geometry.
    mesh->SetVertices(m_Positions);
    mesh->SetColors(m_Colours);
    mesh->SetUVs(0, m_TexCoord0);
    mesh->SetUVs(1, m_TexCoord1);
    mesh->SetNormals(m_Normals);
    mesh->SetTangents(m_Tangents);
    mesh->SetTriangles(m_Indices, 0);
    mesh->RecalculateBounds();
}

void VertexHelper::Release()
{
    // The null check stops a second Release here, before any list could be returned to its pool
    // twice.
    SharedListPool<Vector3>::Return(pravik::NotNull(m_Positions));
    SharedListPool<Color32>::Return(m_Colours);
    SharedListPool<Vector2>::Return(m_TexCoord0);
    SharedListPool<Vector2>::Return(m_TexCoord1);
    SharedListPool<Vector3>::Return(m_Normals);
    SharedListPool<Vector4>::Return(m_Tangents);
    SharedListPool<int32_t>::Return(m_Indices);
    // The pools may lend these lists to another builder, so a pointer kept here could change
    // someone else's geometry.
    m_Positions = nullptr;
    m_Colours = nullptr;
    m_TexCoord0 = nullptr;
    m_TexCoord1 = nullptr;
    m_Normals = nullptr;
    m_Tangents = nullptr;
    m_Indices = nullptr;
}

} // namespace TavroEngine::UI
