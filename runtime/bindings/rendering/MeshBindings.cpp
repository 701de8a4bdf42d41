// Natives of the managed TavroEngine.Mesh and TavroEngine.MeshFilter. Every
// vertex and index call on a mesh scripts may not read logs its refusal and
// does nothing (getters hand back an empty array); lengths and ranges are the
// mesh operations' to check.
#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "runtime/bindings/rendering/RenderingBindingSupport.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/mesh/VertexData.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/scripting/BindingReceiver.h"

namespace
{
Mesh& MeshSelf(ScriptingObjectPtr self)
{
    return GetBindingReceiver<Mesh>(self);
}

// The readability rule: false, after the error naming the mesh, when scripts
// may not touch its geometry.
bool Readable(const Mesh& mesh, const char* format)
{
    if (mesh.IsReadable())
        return true;
    char message[512];
    std::snprintf(message, sizeof(message), format, mesh.GetName());
    ErrorString(message);
    return false;
}

constexpr const char* kVerticesDenied = "Not allowed to access vertices on mesh '%s'";
constexpr const char* kNormalsDenied = "Not allowed to access normals on mesh '%s'";
constexpr const char* kTangentsDenied = "Not allowed to access tangents on mesh '%s'";
constexpr const char* kUvDenied = "Not allowed to access uv on mesh '%s'";
constexpr const char* kColorsDenied = "Not allowed to access colors on mesh '%s'";
constexpr const char* kTrianglesDenied = "Not allowed to access triangles on mesh '%s'";
constexpr const char* kGetTrianglesDenied = "Not allowed to call GetTriangles() on mesh '%s'";
constexpr const char* kSetTrianglesDenied = "Not allowed to call SetTriangles() on mesh '%s'";
constexpr const char* kGetIndicesDenied = "Not allowed to call GetIndices() on mesh '%s'";
constexpr const char* kRecalculateBoundsDenied = "Not allowed to call RecalculateBounds() on mesh '%s'";
constexpr const char* kRecalculateNormalsDenied = "Not allowed to call RecalculateNormals() on mesh '%s'";

template <class T> const T* ArrayData(ScriptingArrayPtr array)
{
    return array != nullptr && ScriptingArrayLength(array) > 0
               ? static_cast<const T*>(ScriptingArrayElementPtr(array, 0, sizeof(T)))
               : nullptr;
}

// A list's items, never more than its item array holds.
template <class T> const T* ListData(ScriptingObjectPtr list, uint32_t& count)
{
    ManagedListView view = ReadManagedList(list);
    uint32_t length = ScriptingArrayLength(view.items);
    count = view.count < 0 ? 0u : std::min(uint32_t(view.count), length);
    return ArrayData<T>(view.items);
}

bool HasChannel(const Mesh& mesh, int channel)
{
    return (mesh.GetChannelMask() & (1u << channel)) != 0;
}

// A copy of a float channel of `dimension` components into a new array of the
// value type `name` (empty when the mesh lacks the channel).
ScriptingArrayPtr CopyChannel(ScriptingObjectPtr self, Mesh& mesh, int channel, int dimension,
                              const char* name)
{
    uint32_t count = HasChannel(mesh, channel) ? mesh.GetVertexCount() : 0;
    ScriptingArrayPtr array = NewEngineValueArray(self, name, dimension * 4, count);
    if (count > 0)
        ExtractVertexChannel(mesh.GetVertexData(), channel, kChannelFormatFloat, uint8_t(dimension),
                             ScriptingArrayElementPtr(array, 0, dimension * 4));
    return array;
}

ScriptingArrayPtr CopyIndices(const dynamic_array<uint32_t>& indices)
{
    ScriptingArrayPtr array = NewInt32Array(uint32_t(indices.size()));
    if (!indices.empty())
        std::memcpy(ScriptingArrayElementPtr(array, 0, 4), indices.data(), indices.size() * 4);
    return array;
}

// ---- MeshFilter

ScriptingObjectPtr MeshFilter_get_mesh(ScriptingObjectPtr self)
{
    MeshFilter& filter = GetBindingReceiver<MeshFilter>(self);
    return BindingWrapperOf(filter.GetInstantiatedMesh());
}
void MeshFilter_set_mesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    GetBindingReceiver<MeshFilter>(self).SetSharedMeshID(BindingInstanceID(mesh));
}
ScriptingObjectPtr MeshFilter_get_sharedMesh(ScriptingObjectPtr self)
{
    MeshFilter& filter = GetBindingReceiver<MeshFilter>(self);
    return ScriptingWrapperForInstanceID(filter.GetSharedMeshID());
}
void MeshFilter_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    GetBindingReceiver<MeshFilter>(self).SetSharedMeshID(BindingInstanceID(mesh));
}

// ---- Mesh

void Mesh_Internal_Create(ScriptingObjectPtr self)
{
    Mesh* mesh =
        static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    ScriptingTieWrapper(self, mesh);
    mesh->OnLoaded(4);
}
void Mesh_Clear(ScriptingObjectPtr self, int32_t keepVertexLayout)
{
    MeshSelf(self).Clear(keepVertexLayout != 0);
}

ScriptingArrayPtr Mesh_get_vertices(ScriptingObjectPtr self)
{
    Mesh& mesh = MeshSelf(self);
    if (!Readable(mesh, kVerticesDenied))
        return NewEngineValueArray(self, "Vector3", 12, 0);
    return CopyChannel(self, mesh, kVertexChannelPosition, 3, "Vector3");
}
void Mesh_set_vertices(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = MeshSelf(self);
    if (Readable(mesh, kVerticesDenied))
        mesh.SetVertices(ArrayData<Vector3f>(values), ScriptingArrayLength(values));
}
void Mesh_INTERNAL_CALL_SetVerticesAndBounds(ScriptingObjectPtr self, ScriptingArrayPtr values,
                                             const AABB* bounds)
{
    Mesh& mesh = MeshSelf(self);
    if (Readable(mesh, kVerticesDenied))
        mesh.SetVerticesAndBounds(ArrayData<Vector3f>(values), ScriptingArrayLength(values), *bounds);
    else
        mesh.SetBounds(*bounds);
}
// A mesh scripts may not read refuses without a word: the general way the
// caller takes then logs it.
int32_t Mesh_INTERNAL_CALL_SetScaledVerticesAndBounds(ScriptingObjectPtr self, ScriptingArrayPtr source,
                                                      const Vector3f* scale, const AABB* bounds)
{
    Mesh& mesh = MeshSelf(self);
    return mesh.IsReadable() && mesh.SetScaledVerticesAndBounds(ArrayData<Vector3f>(source),
                                                                ScriptingArrayLength(source), *scale, *bounds)
               ? 1
               : 0;
}
// What the managed writer keeps of a write in place (TavroEngine.Mesh's
// KeptPositions and KeptColors32, field for field, the data where the
// positions or colours lie): the engine mesh first, all zero when nothing is
// kept.
struct KeptPlaceRecord
{
    void* mesh;
    uint8_t* data;
    const uint64_t* edits;
    const std::atomic<int32_t>* references;
    uint16_t stride;
    int16_t noticesAt; // the colours' only
    uint32_t count;
    uint64_t editsSeen;
};
static_assert(sizeof(KeptPlaceRecord) == 48 && offsetof(KeptPlaceRecord, editsSeen) == 40);
template <class Place> KeptPlaceRecord KeptRecord(ScriptingObjectPtr self, uint8_t* data, const Place& place)
{
    return {ScriptingObjectGetCachedPtr(self),
            data,
            place.edits,
            place.references,
            uint16_t(place.stride),
            0,
            place.count,
            place.editsSeen};
}
// TavroEngine.Mesh's KeptNoticeRule, field for field.
struct QuietFillRuleRecord
{
    const uint32_t* receiverGeneration;
    const uint8_t* deviceOrder;
    uint64_t mask;
    uint64_t plain;
    uint64_t deviceOrdered;
    uint64_t lentMask;
    uint64_t lentClear;
};
static_assert(sizeof(QuietFillRuleRecord) == 56);
int32_t Mesh_INTERNAL_CALL_SetScaledVerticesAndBoundsKept(ScriptingObjectPtr self, ScriptingArrayPtr source,
                                                          const Vector3f* scale, const AABB* bounds,
                                                          KeptPlaceRecord* kept)
{
    Mesh& mesh = MeshSelf(self);
    *kept = {};
    if (!mesh.IsReadable() || !mesh.SetScaledVerticesAndBounds(ArrayData<Vector3f>(source),
                                                               ScriptingArrayLength(source), *scale, *bounds))
        return 0;
    Mesh::KeptPositions place;
    if (mesh.GetKeptPositions(place))
        *kept = KeptRecord(self, place.positions, place);
    return 1;
}
// As the colours' notice: the engine mesh was checked just before.
void Mesh_INTERNAL_CALL_NoteKeptPositionsWrittenAt(void* engineMesh, const AABB* bounds)
{
    static_cast<Mesh*>(engineMesh)->NoteKeptPositionsWritten(*bounds);
}
void Mesh_SetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    Mesh& mesh = MeshSelf(self);
    uint32_t count = 0;
    const Vector3f* data = ListData<Vector3f>(list, count);
    if (Readable(mesh, kVerticesDenied))
        mesh.SetVertices(data, count);
}

ScriptingArrayPtr Mesh_get_normals(ScriptingObjectPtr self)
{
    Mesh& mesh = MeshSelf(self);
    if (!Readable(mesh, kNormalsDenied))
        return NewEngineValueArray(self, "Vector3", 12, 0);
    return CopyChannel(self, mesh, kVertexChannelNormal, 3, "Vector3");
}
void Mesh_set_normals(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = MeshSelf(self);
    if (Readable(mesh, kNormalsDenied))
        mesh.SetNormals(ArrayData<Vector3f>(values), ScriptingArrayLength(values));
}
void Mesh_SetNormalsInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    Mesh& mesh = MeshSelf(self);
    uint32_t count = 0;
    const Vector3f* data = ListData<Vector3f>(list, count);
    if (Readable(mesh, kNormalsDenied))
        mesh.SetNormals(data, count);
}

ScriptingArrayPtr Mesh_get_tangents(ScriptingObjectPtr self)
{
    Mesh& mesh = MeshSelf(self);
    if (!Readable(mesh, kTangentsDenied))
        return NewEngineValueArray(self, "Vector4", 16, 0);
    return CopyChannel(self, mesh, kVertexChannelTangent, 4, "Vector4");
}
void Mesh_set_tangents(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = MeshSelf(self);
    if (Readable(mesh, kTangentsDenied))
        mesh.SetTangents(ArrayData<float>(values), ScriptingArrayLength(values));
}
void Mesh_SetTangentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    Mesh& mesh = MeshSelf(self);
    uint32_t count = 0;
    const float* data = ListData<float>(list, count);
    if (Readable(mesh, kTangentsDenied))
        mesh.SetTangents(data, count);
}

ScriptingArrayPtr GetUv(ScriptingObjectPtr self, int set)
{
    Mesh& mesh = MeshSelf(self);
    if (!Readable(mesh, kUvDenied))
        return NewEngineValueArray(self, "Vector2", 8, 0);
    return CopyChannel(self, mesh, kVertexChannelTexCoord0 + set, 2, "Vector2");
}
void SetUv(ScriptingObjectPtr self, int set, ScriptingArrayPtr values)
{
    Mesh& mesh = MeshSelf(self);
    if (Readable(mesh, kUvDenied))
        mesh.SetUvs(set, ArrayData<float>(values), 2, ScriptingArrayLength(values));
}
ScriptingArrayPtr Mesh_get_uv(ScriptingObjectPtr self)
{
    return GetUv(self, 0);
}
void Mesh_set_uv(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    SetUv(self, 0, values);
}
ScriptingArrayPtr Mesh_get_uv2(ScriptingObjectPtr self)
{
    return GetUv(self, 1);
}
void Mesh_set_uv2(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    SetUv(self, 1, values);
}
void Mesh_set_uv3(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    SetUv(self, 2, values);
}

ScriptingObjectPtr Mesh_ExtractListData(ScriptingObjectPtr list)
{
    return reinterpret_cast<ScriptingObjectPtr>(ReadManagedList(list).items);
}

// The count a script passes is checked against the array before anything is
// read: a count past the array's end would read beyond it.
void Mesh_SetUVsInternal(ScriptingObjectPtr self, ScriptingArrayPtr values, int32_t channel,
                         int32_t dimension, int32_t count)
{
    Mesh& mesh = MeshSelf(self);
    if (dimension < 2 || dimension > 4)
        return;
    if (!Readable(mesh, kUvDenied))
        return;
    if (values == nullptr)
    {
        mesh.SetUvs(channel, nullptr, dimension, 0);
        return;
    }
    if (count < 0 || uint32_t(count) > ScriptingArrayLength(values))
        ScriptingRaiseArgumentException(
            "The texture coordinate count %d is outside the %u elements of the array.", count,
            ScriptingArrayLength(values));
    mesh.SetUvs(channel, ArrayData<float>(values), dimension, uint32_t(count));
}

void Mesh_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* out)
{
    *out = MeshSelf(self).GetBounds();
}
void Mesh_INTERNAL_set_bounds(ScriptingObjectPtr self, const AABB* value)
{
    MeshSelf(self).SetBounds(*value);
}

void Mesh_set_colors(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = MeshSelf(self);
    if (Readable(mesh, kColorsDenied))
        mesh.SetColors(ArrayData<ColorRGBAf>(values), ScriptingArrayLength(values));
}
ScriptingArrayPtr Mesh_get_colors32(ScriptingObjectPtr self)
{
    Mesh& mesh = MeshSelf(self);
    if (!Readable(mesh, kColorsDenied))
        return NewEngineValueArray(self, "Color32", 4, 0);
    uint32_t count = HasChannel(mesh, kVertexChannelColor) ? mesh.GetVertexCount() : 0;
    ScriptingArrayPtr array = NewEngineValueArray(self, "Color32", 4, count);
    if (count > 0)
        mesh.GetColors32(static_cast<ColorRGBA*>(ScriptingArrayElementPtr(array, 0, 4)));
    return array;
}
void Mesh_set_colors32(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = MeshSelf(self);
    if (Readable(mesh, kColorsDenied))
        mesh.SetColors32(ArrayData<ColorRGBA>(values), ScriptingArrayLength(values));
}
// The colours' own refusals (and their log) are set_colors32's: a mesh
// scripts may not read, or one that cannot take the colours in place,
// answers 0.
int32_t Mesh_INTERNAL_CALL_FillColors32InPlace(ScriptingObjectPtr self, const ColorRGBA* color, int32_t count)
{
    Mesh& mesh = MeshSelf(self);
    return mesh.IsReadable() && count > 0 && mesh.FillColors32InPlace(*color, uint32_t(count)) ? 1 : 0;
}
int32_t Mesh_INTERNAL_CALL_FillColors32InPlaceKept(ScriptingObjectPtr self, const ColorRGBA* color,
                                                   int32_t count, KeptPlaceRecord* kept,
                                                   QuietFillRuleRecord* rule)
{
    Mesh& mesh = MeshSelf(self);
    *kept = {};
    if (!mesh.IsReadable() || count <= 0 || !mesh.FillColors32InPlace(*color, uint32_t(count)))
        return 0;
    Mesh::KeptColors32 place;
    if (mesh.GetKeptColors32(place))
    {
        // The rule first: a writer reads it whenever a place is kept.
        const Mesh::QuietFillRule quiet = mesh.GetQuietFillRule();
        *rule = {quiet.receiverGeneration, quiet.deviceOrder, quiet.mask,     quiet.plain,
                 quiet.deviceOrdered,      quiet.lentMask,    quiet.lentClear};
        *kept = KeptRecord(self, place.colours, place);
        kept->noticesAt = place.noticesAt;
    }
    return 1;
}
// The writer hands back the engine mesh its kept place names, checked
// against its receiver's just before: it is live and needs no lookup.
void Mesh_INTERNAL_CALL_NoteKeptColors32WrittenAt(void* engineMesh)
{
    static_cast<Mesh*>(engineMesh)->NoteKeptColors32Written();
}
void Mesh_SetColors32Internal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    Mesh& mesh = MeshSelf(self);
    uint32_t count = 0;
    const ColorRGBA* data = ListData<ColorRGBA>(list, count);
    if (Readable(mesh, kColorsDenied))
        mesh.SetColors32(data, count);
}

void Mesh_RecalculateBounds(ScriptingObjectPtr self)
{
    Mesh& mesh = MeshSelf(self);
    if (Readable(mesh, kRecalculateBoundsDenied))
        mesh.RecalculateBounds();
}
void Mesh_RecalculateNormals(ScriptingObjectPtr self)
{
    Mesh& mesh = MeshSelf(self);
    if (Readable(mesh, kRecalculateNormalsDenied))
        mesh.RecalculateNormals();
}

ScriptingArrayPtr Mesh_get_triangles(ScriptingObjectPtr self)
{
    Mesh& mesh = MeshSelf(self);
    if (!Readable(mesh, kTrianglesDenied))
        return NewInt32Array(0);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh.GetTriangles(indices);
    return CopyIndices(indices);
}
void Mesh_set_triangles(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = MeshSelf(self);
    if (!Readable(mesh, kTrianglesDenied))
        return;
    mesh.SetSubMeshCount(1, true);
    mesh.SetTriangles(ArrayData<uint32_t>(values), ScriptingArrayLength(values), 0);
}
ScriptingArrayPtr Mesh_GetTriangles(ScriptingObjectPtr self, int32_t subMesh)
{
    Mesh& mesh = MeshSelf(self);
    if (!Readable(mesh, kGetTrianglesDenied))
        return NewInt32Array(0);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh.GetSubMeshTriangles(indices, uint32_t(subMesh));
    return CopyIndices(indices);
}
void Mesh_SetTriangles(ScriptingObjectPtr self, ScriptingArrayPtr values, int32_t subMesh)
{
    Mesh& mesh = MeshSelf(self);
    if (Readable(mesh, kSetTrianglesDenied))
        mesh.SetTriangles(ArrayData<uint32_t>(values), ScriptingArrayLength(values), uint32_t(subMesh));
}
void Mesh_SetTrianglesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list, int32_t subMesh)
{
    Mesh& mesh = MeshSelf(self);
    uint32_t count = 0;
    const uint32_t* data = ListData<uint32_t>(list, count);
    if (Readable(mesh, kSetTrianglesDenied))
        mesh.SetTriangles(data, count, uint32_t(subMesh));
}
ScriptingArrayPtr Mesh_GetIndices(ScriptingObjectPtr self, int32_t subMesh)
{
    Mesh& mesh = MeshSelf(self);
    if (!Readable(mesh, kGetIndicesDenied))
        return NewInt32Array(0);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh.GetIndices(indices, uint32_t(subMesh));
    return CopyIndices(indices);
}

int32_t Mesh_get_subMeshCount(ScriptingObjectPtr self)
{
    return int32_t(MeshSelf(self).GetSubMeshCount());
}
void Mesh_set_subMeshCount(ScriptingObjectPtr self, int32_t count)
{
    Mesh& mesh = MeshSelf(self);
    if (count < 0)
    {
        ErrorString("subMeshCount can't be set to negative value");
        return;
    }
    mesh.SetSubMeshCount(uint32_t(count), true);
}

ScriptingArrayPtr Mesh_get_boneWeights(ScriptingObjectPtr self)
{
    Mesh& mesh = MeshSelf(self);
    const dynamic_array<BoneInfluence>& skin = mesh.GetSharedData().skin;
    uint32_t count = skin.empty() ? 0 : mesh.GetVertexCount();
    count = std::min(count, uint32_t(skin.size()));
    ScriptingArrayPtr array = NewEngineValueArray(self, "BoneWeight", sizeof(BoneInfluence), count);
    if (count > 0)
        std::memcpy(ScriptingArrayElementPtr(array, 0, sizeof(BoneInfluence)), skin.data(),
                    count * sizeof(BoneInfluence));
    return array;
}
void Mesh_set_boneWeights(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    MeshSelf(self).SetBoneWeights(ArrayData<BoneInfluence>(values), ScriptingArrayLength(values));
}
ScriptingArrayPtr Mesh_get_bindposes(ScriptingObjectPtr self)
{
    Mesh& mesh = MeshSelf(self);
    const dynamic_array<Matrix4x4f>& poses = mesh.GetSharedData().bindPoses;
    ScriptingArrayPtr array =
        NewEngineValueArray(self, "Matrix4x4", sizeof(Matrix4x4f), uint32_t(poses.size()));
    if (!poses.empty())
        std::memcpy(ScriptingArrayElementPtr(array, 0, sizeof(Matrix4x4f)), poses.data(),
                    poses.size() * sizeof(Matrix4x4f));
    return array;
}
void Mesh_set_bindposes(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    MeshSelf(self).SetBindposes(ArrayData<Matrix4x4f>(values), ScriptingArrayLength(values));
}
void Mesh_MarkDynamic(ScriptingObjectPtr self)
{
    Mesh& mesh = MeshSelf(self);
    if (mesh.IsReadable())
        mesh.MarkDynamic();
}
int32_t Mesh_get_blendShapeCount(ScriptingObjectPtr self)
{
    return int32_t(MeshSelf(self).GetBlendShapes().shapes.size());
}

const ScriptingBindingEntry kMeshFilterBindings[] = {
    TAVRO_BINDING(MeshFilter, get_mesh),
    TAVRO_BINDING(MeshFilter, set_mesh),
    TAVRO_BINDING(MeshFilter, get_sharedMesh),
    TAVRO_BINDING(MeshFilter, set_sharedMesh),
};

const ScriptingBindingEntry kMeshBindings[] = {
    TAVRO_BINDING(Mesh, Internal_Create),
    TAVRO_BINDING(Mesh, Clear),
    TAVRO_BINDING(Mesh, get_vertices),
    TAVRO_BINDING(Mesh, set_vertices),
    TAVRO_BINDING(Mesh, SetVerticesInternal),
    TAVRO_BINDING(Mesh, INTERNAL_CALL_SetVerticesAndBounds),
    TAVRO_BINDING(Mesh, INTERNAL_CALL_SetScaledVerticesAndBounds),
    TAVRO_BINDING(Mesh, INTERNAL_CALL_SetScaledVerticesAndBoundsKept),
    TAVRO_BINDING(Mesh, INTERNAL_CALL_NoteKeptPositionsWrittenAt),
    TAVRO_BINDING(Mesh, get_normals),
    TAVRO_BINDING(Mesh, set_normals),
    TAVRO_BINDING(Mesh, SetNormalsInternal),
    TAVRO_BINDING(Mesh, get_tangents),
    TAVRO_BINDING(Mesh, set_tangents),
    TAVRO_BINDING(Mesh, SetTangentsInternal),
    TAVRO_BINDING(Mesh, get_uv),
    TAVRO_BINDING(Mesh, set_uv),
    TAVRO_BINDING(Mesh, get_uv2),
    TAVRO_BINDING(Mesh, set_uv2),
    TAVRO_BINDING(Mesh, set_uv3),
    TAVRO_BINDING(Mesh, ExtractListData),
    TAVRO_BINDING(Mesh, SetUVsInternal),
    TAVRO_BINDING(Mesh, INTERNAL_get_bounds),
    TAVRO_BINDING(Mesh, INTERNAL_set_bounds),
    TAVRO_BINDING(Mesh, set_colors),
    TAVRO_BINDING(Mesh, get_colors32),
    TAVRO_BINDING(Mesh, set_colors32),
    TAVRO_BINDING(Mesh, SetColors32Internal),
    TAVRO_BINDING(Mesh, INTERNAL_CALL_FillColors32InPlace),
    TAVRO_BINDING(Mesh, INTERNAL_CALL_FillColors32InPlaceKept),
    TAVRO_BINDING(Mesh, INTERNAL_CALL_NoteKeptColors32WrittenAt),
    TAVRO_BINDING(Mesh, RecalculateBounds),
    TAVRO_BINDING(Mesh, RecalculateNormals),
    TAVRO_BINDING(Mesh, get_triangles),
    TAVRO_BINDING(Mesh, set_triangles),
    TAVRO_BINDING(Mesh, GetTriangles),
    TAVRO_BINDING(Mesh, SetTriangles),
    TAVRO_BINDING(Mesh, SetTrianglesInternal),
    TAVRO_BINDING(Mesh, GetIndices),
    TAVRO_BINDING(Mesh, get_subMeshCount),
    TAVRO_BINDING(Mesh, set_subMeshCount),
    TAVRO_BINDING(Mesh, get_boneWeights),
    TAVRO_BINDING(Mesh, set_boneWeights),
    TAVRO_BINDING(Mesh, get_bindposes),
    TAVRO_BINDING(Mesh, set_bindposes),
    TAVRO_BINDING(Mesh, MarkDynamic),
    TAVRO_BINDING(Mesh, get_blendShapeCount),
};
} // namespace

ScriptingBindingTable GetMeshFilterBindings()
{
    return {kMeshFilterBindings, int(sizeof(kMeshFilterBindings) / sizeof(kMeshFilterBindings[0]))};
}

ScriptingBindingTable GetMeshBindings()
{
    return {kMeshBindings, int(sizeof(kMeshBindings) / sizeof(kMeshBindings[0]))};
}
