#pragma once
// The mesh builder every UI graphic fills when its geometry is rebuilt: six
// vertex attribute streams and a triangle list, all pooled lists, appended
// to vertex by vertex or as flat triangle lists and finally written into an
// engine mesh. The streams keep one length only as long as callers append
// through the vertex operations; nothing checks it.
#include <cstdint>

#include "managed/engine/math/Color32.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "managed/engine/math/Vector4.h"
#include "managed/engine/rendering/UIVertex.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Object.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Mesh;
}

namespace TavroEngine::UI
{

class VertexHelper final : public pravik::Object
{
    PRAVIK_OBJECT(VertexHelper, pravik::Object)
public:
    template <typename T> using List = System::Collections::Generic::List<T>;

    void Ctor();
    // The mesh's vertex streams and the indices of its first sub-mesh.
    void Ctor(Mesh* mesh);

    void Clear();
    int32_t get_vertexCount() { return pravik::NotNull(m_Positions)->get_Count(); }
    int32_t get_indexCount() { return pravik::NotNull(m_Indices)->get_Count(); }
    void ReadVertex(UIVertex& vertex, int32_t i);
    void WriteVertex(UIVertex vertex, int32_t i);
    void AddVertex(Vector3 position, Color32 color, Vector2 texCoord0, Vector2 texCoord1, Vector3 normal,
                   Vector4 tangent);
    void AddVertex(Vector3 position, Color32 color, Vector2 texCoord0);
    void AddVertex(UIVertex vertex);
    void AppendTriangle(int32_t a, int32_t b, int32_t c);
    // Four vertices and the triangles (0, 1, 2) and (2, 3, 0) over them.
    void AppendQuad(pravik::Array<UIVertex>* quad);
    // Either list may be null; vertices replace the streams, indices add on.
    void AppendVertexStream(List<UIVertex>* vertices, List<int32_t>* indices);
    // A plain triangle list: n records become n vertices and indices 0 .. n - 1.
    void AppendTriangleStream(List<UIVertex>* vertices);
    // The mesh de-indexed: one record per index, in index order.
    void ReadTriangleStream(List<UIVertex>* stream);
    // Fails (the mesh left cleared) from 65,000 vertices on.
    void WriteToMesh(Mesh* mesh);
    // The lists go back to their pools; the builder is unusable afterwards.
    void Release();

    static inline const Vector3 kDefaultNormal{0.0f, 0.0f, -1.0f};
    static inline const Vector4 kDefaultTangent{1.0f, 0.0f, 0.0f, -1.0f};
    static constexpr int32_t kMaxVertexCount = 64999;

    List<Vector3>* m_Positions;
    List<Color32>* m_Colours;
    List<Vector2>* m_TexCoord0;
    List<Vector2>* m_TexCoord1;
    List<Vector3>* m_Normals;
    List<Vector4>* m_Tangents;
    List<int32_t>* m_Indices;
};

} // namespace TavroEngine::UI
