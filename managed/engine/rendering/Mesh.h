#pragma once
// TavroEngine.Mesh: meshes built and changed from script. Every array member
// copies (getters return new arrays, setters copy the elements in). The list
// setters hand the list itself to the engine, which copies exactly its count
// of items out of its item array, so a caller can refill one list every frame
// without an array allocation or a managed copy.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/Object.h"
#include "managed/engine/math/BoneWeight.h"
#include "managed/engine/math/Bounds.h"
#include "managed/engine/math/Color32.h"
#include "managed/engine/math/Matrix4x4.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector4.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{

// Where an engine mesh's packed colours lie, as a writer keeps it between
// one-colour fills (see Mesh::FillColors32InPlace); all zero when nothing is
// kept. The engine fills it in; only the fill reads it.
struct KeptColors32
{
    void* mesh = nullptr; // the engine mesh the place is of
    uint8_t* colours = nullptr;
    const uint64_t* edits = nullptr;
    const std::atomic<int32_t>* references = nullptr;
    uint16_t stride = 0;
    // How many bytes past *edits the engine mesh's notice word lies (see
    // KeptNoticeRule).
    int16_t noticesAt = 0;
    uint32_t count = 0;
    uint64_t editsSeen = 0;
};
static_assert(sizeof(KeptColors32) == 48 && offsetof(KeptColors32, editsSeen) == 40);

// When a fill at a kept colour place need not tell the engine mesh: the
// notice word's eight bytes, masked, read the pattern for the device's colour
// order with the receivers' generation in the upper half (the notice would
// then mark nothing new, its notice held already). Masked by lentMask they
// read lentClear while no draw can hold the payload, where its reference
// count need not be read. The same for every mesh; the engine fills it in
// with every place it keeps.
inline constexpr uint32_t kNoKeptNoticeGeneration = 0;
inline constexpr uint8_t kNoKeptNoticeOrder = 0;
struct KeptNoticeRule
{
    // Until the engine fills it in, a rule that never holds and reads only
    // these.
    const uint32_t* receiverGeneration = &kNoKeptNoticeGeneration;
    const uint8_t* deviceOrder = &kNoKeptNoticeOrder;
    uint64_t mask = 0;
    uint64_t plain = 1;
    uint64_t deviceOrdered = 1;
    uint64_t lentMask = 0;
    uint64_t lentClear = 1;
};
static_assert(sizeof(KeptNoticeRule) == 56);

// The same for where its positions lie, as a writer keeps it between
// rescales in place (see Mesh::SetScaledVerticesAndBounds).
struct KeptPositions
{
    void* mesh = nullptr;
    uint8_t* positions = nullptr;
    const uint64_t* edits = nullptr;
    const std::atomic<int32_t>* references = nullptr;
    uint16_t stride = 0;
    int16_t unused = 0;
    uint32_t count = 0;
    uint64_t editsSeen = 0;
};
static_assert(sizeof(KeptPositions) == 48 && offsetof(KeptPositions, editsSeen) == 40);

// The notice after a kept fill, called in line by the fill below: it goes
// to the engine mesh the place was checked to be, so the receiver is not
// looked up again.
namespace mesh_bindings
{
inline Binding<void(void*)>
    s_NoteKeptColors32Written("TavroEngine.Mesh::INTERNAL_CALL_NoteKeptColors32WrittenAt(System.IntPtr)");
inline KeptNoticeRule s_KeptNoticeRule;
// The engine mesh's notice word, of a place whose mesh is live.
inline uint64_t KeptNoticeWord(const KeptColors32& kept)
{
    uint64_t word;
    std::memcpy(&word, reinterpret_cast<const uint8_t*>(kept.edits) + kept.noticesAt, sizeof(word));
    return word;
}
// Whether the notice after a kept fill would change nothing (see
// KeptNoticeRule), by the word as it stood before the colours' stores,
// which cannot reach it.
inline bool KeptNoticeHeld(uint64_t word)
{
    const KeptNoticeRule& rule = s_KeptNoticeRule;
    const uint64_t pattern = *rule.deviceOrder != 0 ? rule.deviceOrdered : rule.plain;
    return (word & rule.mask) == (pattern | uint64_t(*rule.receiverGeneration) << 32);
}
inline bool KeptNoticeHeld(const KeptColors32& kept)
{
    return KeptNoticeHeld(KeptNoticeWord(kept));
}
// Whether a draw may hold the payload since its count was last seen at 1.
inline bool KeptPayloadMayBeLent(uint64_t word)
{
    return (word & s_KeptNoticeRule.lentMask) != s_KeptNoticeRule.lentClear;
}
inline Binding<void(void*, Bounds&)> s_NoteKeptPositionsWritten(
    "TavroEngine.Mesh::INTERNAL_CALL_NoteKeptPositionsWrittenAt(System.IntPtr,TavroEngine.Bounds&)");
} // namespace mesh_bindings

class Mesh : public Object
{
    PRAVIK_OBJECT(Mesh, Object)
public:
    template <typename T> using List = System::Collections::Generic::List<T>;
    template <typename T> using Array = pravik::Array<T>;

    // An empty engine mesh tied to this object.
    void Ctor();

    void Clear(bool keepVertexLayout);
    void Clear() { Clear(true); }

    Array<Vector3>* get_vertices();
    void set_vertices(Array<Vector3>* value);
    void SetVertices(List<Vector3>* inVertices) { SetVerticesInternal(inVertices); }
    Array<Vector3>* get_normals();
    void set_normals(Array<Vector3>* value);
    void SetNormals(List<Vector3>* inNormals) { SetNormalsInternal(inNormals); }
    Array<Vector4>* get_tangents();
    void set_tangents(Array<Vector4>* value);
    void SetTangents(List<Vector4>* inTangents) { SetTangentsInternal(inTangents); }
    Array<Vector2>* get_uv();
    void set_uv(Array<Vector2>* value);
    Array<Vector2>* get_uv2();
    void set_uv2(Array<Vector2>* value);
    void set_uv3(Array<Vector2>* value);
    // Two components per coordinate; a null list raises NullReferenceException.
    void SetUVs(int32_t channel, List<Vector2>* uvs);
    Bounds get_bounds();
    void set_bounds(Bounds value);
    // set_vertices then set_bounds in one call; a vertex count that stays
    // is written in place and tells the mesh's users once.
    void SetVerticesAndBounds(Array<Vector3>* value, Bounds bounds);
    // The same for source scaled per axis, when the mesh can take the
    // positions where they lie (as many, its payload its own); false, with
    // nothing done or logged, when SetVerticesAndBounds must be asked instead.
    bool SetScaledVerticesAndBounds(Array<Vector3>* source, Vector3 scale, Bounds bounds);
    // The same for a writer that rescales again and again (a piece of debris
    // in flight): while the engine mesh is the kept one, unedited and its
    // payload its own, the scaled positions go straight where they lie (the
    // same bytes, bounds, marks and notice); else the call above, which keeps
    // the place anew.
    bool SetScaledVerticesAndBounds(Array<Vector3>* source, Vector3 scale, Bounds bounds, KeptPositions& kept)
    {
        if (kept.mesh == nullptr || kept.mesh != GetCachedPtr().m_value || source == nullptr ||
            source->Length() != kept.count || *kept.edits != kept.editsSeen ||
            kept.references->load(std::memory_order_seq_cst) != 1)
            return SetScaledVerticesAndBoundsAndKeep(source, scale, bounds, kept);
        // Taken first, as the colours' fill takes its place's fields.
        const float sx = scale.x, sy = scale.y, sz = scale.z;
        const Vector3* in = source->Data();
        uint8_t* out = kept.positions;
        const uint32_t stride = kept.stride;
        for (uint32_t i = 0, n = kept.count; i < n; ++i, out += stride)
        {
            const float scaled[3] = {in[i].x * sx, in[i].y * sy, in[i].z * sz};
            std::memcpy(out, scaled, sizeof(scaled));
        }
        mesh_bindings::s_NoteKeptPositionsWritten(kept.mesh, bounds);
        return true;
    }
    void set_colors(Array<Color>* value);
    Array<Color32>* get_colors32();
    void set_colors32(Array<Color32>* value);
    // set_colors32 of `count` copies of one colour, when the mesh's colours
    // can take them where they lie (as many, already packed); false, with
    // nothing done or logged, when set_colors32 must be asked instead.
    bool FillColors32InPlace(Color32 color, int32_t count);
    // The same for a writer that fills again and again (a fade): while the
    // engine mesh is the kept one, unedited and its payload its own, the
    // colour goes straight where the colours lie (the same bytes, the same
    // marks and notice); else the fill above, which keeps the place anew.
    // The fill asks for none of its lines ahead: its loads issue together
    // as they stand, and prefetches of the colours for writing just before
    // them cost a fading frame more than they saved.
    bool FillColors32InPlace(Color32 color, int32_t count, KeptColors32& kept)
    {
        return FillColors32AtKeptPlace(color, count, kept) || FillColors32InPlaceAndKeep(color, count, kept);
    }
    // The fill above where the kept place stands, else false with nothing
    // done (the caller then asks the fill above's other way).
    bool FillColors32AtKeptPlace(Color32 color, int32_t count, KeptColors32& kept)
    {
        if (kept.mesh == nullptr || kept.mesh != GetCachedPtr().m_value || uint32_t(count) != kept.count ||
            *kept.edits != kept.editsSeen)
            return false;
        // The payload's reference count, on a line of its own, is read only
        // once a draw may have taken the payload since it was last 1.
        const uint64_t notices = mesh_bindings::KeptNoticeWord(kept);
        if (mesh_bindings::KeptPayloadMayBeLent(notices) &&
            kept.references->load(std::memory_order_seq_cst) != 1)
            return false;
        uint32_t word;
        std::memcpy(&word, &color, sizeof(word));
        // The place's fields taken first: written through a byte pointer, the
        // colours could otherwise be the place itself, read again each time.
        uint8_t* out = kept.colours;
        const uint32_t stride = kept.stride;
        if (count == 4)
        {
            // A quad, as nearly every sprite is: four stores and no loop.
            std::memcpy(out, &word, sizeof(word));
            std::memcpy(out + stride, &word, sizeof(word));
            std::memcpy(out + 2 * stride, &word, sizeof(word));
            std::memcpy(out + 3 * stride, &word, sizeof(word));
        }
        else
            for (uint32_t i = 0, n = uint32_t(count); i < n; ++i, out += stride)
                std::memcpy(out, &word, sizeof(word));
        // A fade's every frame between two reads of its users: the notice is
        // held already and the marks are made.
        if (!mesh_bindings::KeptNoticeHeld(notices))
            mesh_bindings::s_NoteKeptColors32Written(kept.mesh);
        return true;
    }
    void SetColors(List<Color32>* inColors) { SetColors32Internal(inColors); }
    void RecalculateBounds();
    void RecalculateNormals();
    Array<int32_t>* get_triangles();
    // Leaves the mesh with one sub-mesh holding the triangles.
    void set_triangles(Array<int32_t>* value);
    Array<int32_t>* GetTriangles(int32_t submesh);
    void SetTriangles(Array<int32_t>* triangles, int32_t submesh);
    void SetTriangles(List<int32_t>* triangles, int32_t submesh) { SetTrianglesInternal(triangles, submesh); }
    Array<int32_t>* GetIndices(int32_t submesh);
    int32_t get_subMeshCount();
    void set_subMeshCount(int32_t value);
    Array<BoneWeight>* get_boneWeights();
    void set_boneWeights(Array<BoneWeight>* value);
    Array<Matrix4x4>* get_bindposes();
    void set_bindposes(Array<Matrix4x4>* value);
    void MarkDynamic();
    int32_t get_blendShapeCount();

    static void Internal_Create(Mesh* mono);
    // A list's item array, null for null.
    static pravik::Object* ExtractListData(pravik::Object* list);
    void SetVerticesInternal(pravik::Object* vertices);
    void SetNormalsInternal(pravik::Object* normals);
    void SetTangentsInternal(pravik::Object* tangents);
    void SetColors32Internal(pravik::Object* colors);
    void SetTrianglesInternal(pravik::Object* triangles, int32_t submesh);
    void SetUVsInternal(pravik::Object* uvs, int32_t channel, int32_t dim, int32_t arraySize);
    bool FillColors32InPlaceAndKeep(Color32 color, int32_t count, KeptColors32& kept);
    bool SetScaledVerticesAndBoundsAndKeep(Array<Vector3>* source, Vector3 scale, Bounds bounds,
                                           KeptPositions& kept);
};

} // namespace TavroEngine
