/*
 * Forwards mesh calls to the engine and describes the Mesh class to the runtime. A call enters a
 * thin member function, which passes the object and its arguments to a file-local binding named by
 * a managed signature; vertex data is neither stored nor looped over here. The same members are
 * listed in a method table that the class definition at the end of the setup takes. Ctor has to
 * run first, because it has the engine mesh created that the other calls work on. Arrays go
 * through one set of bindings and lists through the Internal ones, which take the list as a plain
 * object.
 */
#include "managed/engine/rendering/Mesh.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Throw.h"

namespace TavroEngine
{

namespace
{
// Repeats the alias that Mesh declares, because the bindings and the return types written before
// Mesh:: are outside the class scope and cannot see that one.
template <typename T> using Array = pravik::Array<T>;
using Obj = pravik::Object;

// The text and the C++ type of a binding describe the same call, so change them together. For an
// instance method the mesh comes first in the C++ type but is left out of the text, as in
// Clear(System.Boolean) below; this one is static, so its mesh is written as a parameter.
Binding<void(Mesh*)> s_Create("TavroEngine.Mesh::Internal_Create(TavroEngine.Mesh)");
Binding<void(Mesh*, bool)> s_ClearMesh("TavroEngine.Mesh::Clear(System.Boolean)");
Binding<Array<Vector3>*(Mesh*)> s_GetVertices("TavroEngine.Mesh::get_vertices()");
Binding<void(Mesh*, Array<Vector3>*)> s_SetVertices("TavroEngine.Mesh::set_vertices(TavroEngine.Vector3[])");
// Takes the list object itself, typed as System.Object, so one non-generic signature serves and no
// count has to be passed beside it.
Binding<void(Mesh*, Obj*)> s_SetVerticesInternal("TavroEngine.Mesh::SetVerticesInternal(System.Object)");
Binding<Array<Vector3>*(Mesh*)> s_GetNormals("TavroEngine.Mesh::get_normals()");
Binding<void(Mesh*, Array<Vector3>*)> s_SetNormals("TavroEngine.Mesh::set_normals(TavroEngine.Vector3[])");
Binding<void(Mesh*, Obj*)> s_SetNormalsInternal("TavroEngine.Mesh::SetNormalsInternal(System.Object)");
Binding<Array<Vector4>*(Mesh*)> s_GetTangents("TavroEngine.Mesh::get_tangents()");
Binding<void(Mesh*, Array<Vector4>*)> s_SetTangents("TavroEngine.Mesh::set_tangents(TavroEngine.Vector4[])");
Binding<void(Mesh*, Obj*)> s_SetTangentsInternal("TavroEngine.Mesh::SetTangentsInternal(System.Object)");
Binding<Array<Vector2>*(Mesh*)> s_GetUv("TavroEngine.Mesh::get_uv()");
Binding<void(Mesh*, Array<Vector2>*)> s_SetUv("TavroEngine.Mesh::set_uv(TavroEngine.Vector2[])");
Binding<Array<Vector2>*(Mesh*)> s_GetUv2("TavroEngine.Mesh::get_uv2()");
Binding<void(Mesh*, Array<Vector2>*)> s_SetUv2("TavroEngine.Mesh::set_uv2(TavroEngine.Vector2[])");
Binding<void(Mesh*, Array<Vector2>*)> s_SetUv3("TavroEngine.Mesh::set_uv3(TavroEngine.Vector2[])");
// Unlike the other list bindings this one takes the item array, which says neither how many items
// are in use nor how wide they are to be read; hence the dimension and size after the channel.
Binding<void(Mesh*, Obj*, int32_t, int32_t, int32_t)>
    s_SetUVsInternal("TavroEngine.Mesh::SetUVsInternal(System.Array,System.Int32,System.Int32,System.Int32)");
Binding<Obj*(Obj*)> s_ExtractListData("TavroEngine.Mesh::ExtractListData(System.Object)");
// Bounds, vectors and single colours cross by reference, shown by the & in the text; the wrappers
// therefore pass a local or a by-value parameter, which lives until the call returns.
Binding<void(Mesh*, Bounds&)> s_GetBounds("TavroEngine.Mesh::INTERNAL_get_bounds(TavroEngine.Bounds&)");
Binding<void(Mesh*, Bounds&)> s_SetBounds("TavroEngine.Mesh::INTERNAL_set_bounds(TavroEngine.Bounds&)");
Binding<void(Mesh*, Array<Vector3>*, Bounds&)> s_SetVerticesAndBounds(
    "TavroEngine.Mesh::INTERNAL_CALL_SetVerticesAndBounds(TavroEngine.Vector3[],TavroEngine.Bounds&)");
Binding<bool(Mesh*, Array<Vector3>*, Vector3&, Bounds&)> s_SetScaledVerticesAndBounds(
    "TavroEngine.Mesh::INTERNAL_CALL_SetScaledVerticesAndBounds(TavroEngine.Vector3[],TavroEngine.Vector3&,"
    "TavroEngine.Bounds&)");
// The kept place is a pointer in the C++ type although the text writes it with &. It is an in-out
// record owned by the caller, not by the mesh.
Binding<bool(Mesh*, Array<Vector3>*, Vector3&, Bounds&, KeptPositions*)>
    s_SetScaledVerticesAndBoundsKept("TavroEngine.Mesh::INTERNAL_CALL_SetScaledVerticesAndBoundsKept("
                                     "TavroEngine.Vector3[],TavroEngine.Vector3&,"
                                     "TavroEngine.Bounds&,TavroEngine.KeptPositions&)");
Binding<void(Mesh*, Array<Color>*)> s_SetColors("TavroEngine.Mesh::set_colors(TavroEngine.Color[])");
Binding<Array<Color32>*(Mesh*)> s_GetColors32("TavroEngine.Mesh::get_colors32()");
Binding<void(Mesh*, Array<Color32>*)> s_SetColors32("TavroEngine.Mesh::set_colors32(TavroEngine.Color32[])");
Binding<void(Mesh*, Obj*)> s_SetColors32Internal("TavroEngine.Mesh::SetColors32Internal(System.Object)");
Binding<bool(Mesh*, Color32&, int32_t)> s_FillColors32InPlace(
    "TavroEngine.Mesh::INTERNAL_CALL_FillColors32InPlace(TavroEngine.Color32&,System.Int32)");
// Carries two records: the place kept for one writer, and the notice rule that is shared by every
// mesh.
Binding<bool(Mesh*, Color32&, int32_t, KeptColors32*, KeptNoticeRule*)> s_FillColors32InPlaceKept(
    "TavroEngine.Mesh::INTERNAL_CALL_FillColors32InPlaceKept(TavroEngine.Color32&,System.Int32,"
    "TavroEngine.KeptColors32&,TavroEngine.KeptNoticeRule&)");
Binding<void(Mesh*)> s_RecalculateBounds("TavroEngine.Mesh::RecalculateBounds()");
Binding<void(Mesh*)> s_RecalculateNormals("TavroEngine.Mesh::RecalculateNormals()");
Binding<Array<int32_t>*(Mesh*)> s_GetTriangles("TavroEngine.Mesh::get_triangles()");
Binding<void(Mesh*, Array<int32_t>*)> s_SetTriangles("TavroEngine.Mesh::set_triangles(System.Int32[])");
Binding<Array<int32_t>*(Mesh*, int32_t)>
    s_GetSubMeshTriangles("TavroEngine.Mesh::GetTriangles(System.Int32)");
Binding<void(Mesh*, Array<int32_t>*, int32_t)>
    s_SetSubMeshTriangles("TavroEngine.Mesh::SetTriangles(System.Int32[],System.Int32)");
Binding<void(Mesh*, Obj*, int32_t)>
    s_SetTrianglesInternal("TavroEngine.Mesh::SetTrianglesInternal(System.Object,System.Int32)");
Binding<Array<int32_t>*(Mesh*, int32_t)> s_GetIndices("TavroEngine.Mesh::GetIndices(System.Int32)");
Binding<int32_t(Mesh*)> s_GetSubMeshCount("TavroEngine.Mesh::get_subMeshCount()");
Binding<void(Mesh*, int32_t)> s_SetSubMeshCount("TavroEngine.Mesh::set_subMeshCount(System.Int32)");
Binding<Array<BoneWeight>*(Mesh*)> s_GetBoneWeights("TavroEngine.Mesh::get_boneWeights()");
Binding<void(Mesh*, Array<BoneWeight>*)>
    s_SetBoneWeights("TavroEngine.Mesh::set_boneWeights(TavroEngine.BoneWeight[])");
Binding<Array<Matrix4x4>*(Mesh*)> s_GetBindposes("TavroEngine.Mesh::get_bindposes()");
Binding<void(Mesh*, Array<Matrix4x4>*)>
    s_SetBindposes("TavroEngine.Mesh::set_bindposes(TavroEngine.Matrix4x4[])");
Binding<void(Mesh*)> s_MarkDynamic("TavroEngine.Mesh::MarkDynamic()");
Binding<int32_t(Mesh*)> s_GetBlendShapeCount("TavroEngine.Mesh::get_blendShapeCount()");

// An overloaded name needs PRAVIK_METHOD_AS with a cast, since &Mesh::Clear alone does not say
// which Clear is meant. The variants that take a kept place, and the helpers behind them, are not
// listed: they are reached from C++ only. A new member that managed code should find by name needs
// its own entry here.
pravik::MethodInfo kMeshMethods[] = {
    PRAVIK_CTOR(Mesh, kPublicMethod),
    PRAVIK_METHOD_AS("Clear", static_cast<void (Mesh::*)(bool)>(&Mesh::Clear), kPublicMethod),
    PRAVIK_METHOD_AS("Clear", static_cast<void (Mesh::*)()>(&Mesh::Clear), kPublicMethod),
    PRAVIK_METHOD(Mesh, get_vertices, kAccessorMethod),
    PRAVIK_METHOD(Mesh, set_vertices, kAccessorMethod),
    PRAVIK_METHOD(Mesh, SetVertices, kPublicMethod),
    PRAVIK_METHOD(Mesh, get_normals, kAccessorMethod),
    PRAVIK_METHOD(Mesh, set_normals, kAccessorMethod),
    PRAVIK_METHOD(Mesh, SetNormals, kPublicMethod),
    PRAVIK_METHOD(Mesh, get_tangents, kAccessorMethod),
    PRAVIK_METHOD(Mesh, set_tangents, kAccessorMethod),
    PRAVIK_METHOD(Mesh, SetTangents, kPublicMethod),
    PRAVIK_METHOD(Mesh, get_uv, kAccessorMethod),
    PRAVIK_METHOD(Mesh, set_uv, kAccessorMethod),
    PRAVIK_METHOD(Mesh, get_uv2, kAccessorMethod),
    PRAVIK_METHOD(Mesh, set_uv2, kAccessorMethod),
    PRAVIK_METHOD(Mesh, set_uv3, kAccessorMethod),
    PRAVIK_METHOD(Mesh, SetUVs, kPublicMethod),
    PRAVIK_METHOD(Mesh, get_bounds, kAccessorMethod),
    PRAVIK_METHOD(Mesh, set_bounds, kAccessorMethod),
    PRAVIK_METHOD(Mesh, SetVerticesAndBounds, kPublicMethod),
    PRAVIK_METHOD_AS(
        "SetScaledVerticesAndBounds",
        static_cast<bool (Mesh::*)(Array<Vector3>*, Vector3, Bounds)>(&Mesh::SetScaledVerticesAndBounds),
        kPublicMethod),
    PRAVIK_METHOD(Mesh, set_colors, kAccessorMethod),
    PRAVIK_METHOD(Mesh, get_colors32, kAccessorMethod),
    PRAVIK_METHOD(Mesh, set_colors32, kAccessorMethod),
    PRAVIK_METHOD_AS("FillColors32InPlace",
                     static_cast<bool (Mesh::*)(Color32, int32_t)>(&Mesh::FillColors32InPlace),
                     kPublicMethod),
    PRAVIK_METHOD(Mesh, SetColors, kPublicMethod),
    PRAVIK_METHOD(Mesh, RecalculateBounds, kPublicMethod),
    PRAVIK_METHOD(Mesh, RecalculateNormals, kPublicMethod),
    PRAVIK_METHOD(Mesh, get_triangles, kAccessorMethod),
    PRAVIK_METHOD(Mesh, set_triangles, kAccessorMethod),
    PRAVIK_METHOD(Mesh, GetTriangles, kPublicMethod),
    PRAVIK_METHOD_AS("SetTriangles",
                     static_cast<void (Mesh::*)(Array<int32_t>*, int32_t)>(&Mesh::SetTriangles),
                     kPublicMethod),
    PRAVIK_METHOD_AS("SetTriangles",
                     static_cast<void (Mesh::*)(Mesh::List<int32_t>*, int32_t)>(&Mesh::SetTriangles),
                     kPublicMethod),
    PRAVIK_METHOD(Mesh, GetIndices, kPublicMethod),
    PRAVIK_METHOD(Mesh, get_subMeshCount, kAccessorMethod),
    PRAVIK_METHOD(Mesh, set_subMeshCount, kAccessorMethod),
    PRAVIK_METHOD(Mesh, get_boneWeights, kAccessorMethod),
    PRAVIK_METHOD(Mesh, set_boneWeights, kAccessorMethod),
    PRAVIK_METHOD(Mesh, get_bindposes, kAccessorMethod),
    PRAVIK_METHOD(Mesh, set_bindposes, kAccessorMethod),
    PRAVIK_METHOD(Mesh, MarkDynamic, kPublicMethod),
    PRAVIK_METHOD(Mesh, get_blendShapeCount, kAccessorMethod),
    PRAVIK_METHOD(Mesh, Internal_Create, kPrivateStatic),
    PRAVIK_METHOD(Mesh, ExtractListData, kPrivateStatic),
    PRAVIK_METHOD(Mesh, SetVerticesInternal, pravik::kMethodPrivate),
    PRAVIK_METHOD(Mesh, SetNormalsInternal, pravik::kMethodPrivate),
    PRAVIK_METHOD(Mesh, SetTangentsInternal, pravik::kMethodPrivate),
    PRAVIK_METHOD(Mesh, SetColors32Internal, pravik::kMethodPrivate),
    PRAVIK_METHOD(Mesh, SetTrianglesInternal, pravik::kMethodPrivate),
    PRAVIK_METHOD(Mesh, SetUVsInternal, pravik::kMethodPrivate),
};
} // namespace

// Ties the table above to the managed name TavroEngine.Mesh; the sealed flag means that no managed
// class derives from it.
PRAVIK_DEFINE_CLASS(Mesh, {.image = kEngineImage,
                           .nameSpace = "TavroEngine",
                           .name = "Mesh",
                           .flags = pravik::kTypePublic | pravik::kTypeSealed,
                           .methods = kMeshMethods});

void Mesh::Ctor()
{
    // The base part is constructed before the object is handed to the engine on the next line.
    Object::Ctor();
    Internal_Create(this);
}

// The overload without an argument comes here with true, so keeping the vertex layout is the
// default.
void Mesh::Clear(bool keepVertexLayout)
{
    s_ClearMesh(this, keepVertexLayout);
}

Array<Vector3>* Mesh::get_vertices()
{
    return s_GetVertices(this);
}

// Hands over the whole array, so its length is the vertex count. To use only part of a buffer,
// fill a list and call SetVertices instead.
void Mesh::set_vertices(Array<Vector3>* value)
{
    s_SetVertices(this, value);
}

Array<Vector3>* Mesh::get_normals()
{
    return s_GetNormals(this);
}

void Mesh::set_normals(Array<Vector3>* value)
{
    s_SetNormals(this, value);
}

Array<Vector4>* Mesh::get_tangents()
{
    return s_GetTangents(this);
}

void Mesh::set_tangents(Array<Vector4>* value)
{
    s_SetTangents(this, value);
}

Array<Vector2>* Mesh::get_uv()
{
    return s_GetUv(this);
}

void Mesh::set_uv(Array<Vector2>* value)
{
    s_SetUv(this, value);
}

Array<Vector2>* Mesh::get_uv2()
{
    return s_GetUv2(this);
}

void Mesh::set_uv2(Array<Vector2>* value)
{
    s_SetUv2(this, value);
}

// The third set can only be written through this class: no matching getter is bound.
void Mesh::set_uv3(Array<Vector2>* value)
{
    s_SetUv3(this, value);
}

void Mesh::SetUVs(int32_t channel, List<Vector2>* uvs)
{
    // Checked before anything else because the count is read from the list below. ExtractListData
    // would turn null into null, but get_Count needs a real list.
    if (uvs == nullptr)
        pravik::ThrowNullReference();
    // The count comes from the list and not from its item array, which may be longer: with 3
    // coordinates in an array of 4, the engine is told 3 and the spare slot is left out. The 2 is
    // the number of floats in a Vector2 and must change if another element type is added. The
    // channel is passed on without a range check here.
    SetUVsInternal(ExtractListData(uvs), channel, 2, uvs->get_Count());
}

Bounds Mesh::get_bounds()
{
    // A local for the engine to write into through the reference; it starts zeroed and is returned
    // by value, so changing the result does not change the mesh until set_bounds is called.
    Bounds value{};
    s_GetBounds(this, value);
    return value;
}

void Mesh::set_bounds(Bounds value)
{
    s_SetBounds(this, value);
}

void Mesh::SetVerticesAndBounds(Array<Vector3>* value, Bounds bounds)
{
    s_SetVerticesAndBounds(this, value, bounds);
}

// The result must be looked at: on false the mesh still has its old positions and bounds, and the
// caller has to scale the source itself and call SetVerticesAndBounds.
bool Mesh::SetScaledVerticesAndBounds(Array<Vector3>* source, Vector3 scale, Bounds bounds)
{
    return s_SetScaledVerticesAndBounds(this, source, scale, bounds);
}

// The slow way of the inline overload that takes a kept place. It runs on the first call, when
// kept.mesh is null, and again whenever the mesh, vertex count, edit counter or reference count no
// longer matches. The caller's record goes along so that the engine can fill it in, letting the
// next rescale write directly.
bool Mesh::SetScaledVerticesAndBoundsAndKeep(Array<Vector3>* source, Vector3 scale, Bounds bounds,
                                             KeptPositions& kept)
{
    return s_SetScaledVerticesAndBoundsKept(this, source, scale, bounds, &kept);
}

void Mesh::set_colors(Array<Color>* value)
{
    s_SetColors(this, value);
}

Array<Color32>* Mesh::get_colors32()
{
    return s_GetColors32(this);
}

void Mesh::set_colors32(Array<Color32>* value)
{
    s_SetColors32(this, value);
}

// Here count has to equal the number of colours the mesh already holds: a mesh with 4 packed
// colours can take 4, while asking for 6 gives false and leaves it to set_colors32.
bool Mesh::FillColors32InPlace(Color32 color, int32_t count)
{
    return s_FillColors32InPlace(this, color, count);
}

// Called when FillColors32AtKeptPlace has returned false, which means it wrote nothing, so the
// colour is not applied twice. A fade of a quad comes here on its first frame with an empty
// record; once the place is kept with a count of 4, later frames skip this call until something
// about the mesh changes.
bool Mesh::FillColors32InPlaceAndKeep(Color32 color, int32_t count, KeptColors32& kept)
{
    // The rule is an inline variable of the header, so the object filled in here is the same one
    // that the inline fill reads in other source files.
    return s_FillColors32InPlaceKept(this, color, count, &kept, &mesh_bindings::s_KeptNoticeRule);
}

void Mesh::RecalculateBounds()
{
    s_RecalculateBounds(this);
}

void Mesh::RecalculateNormals()
{
    s_RecalculateNormals(this);
}

Array<int32_t>* Mesh::get_triangles()
{
    return s_GetTriangles(this);
}

// Replaces the triangles of the whole mesh; use SetTriangles with an index to change one sub-mesh
// and leave the mesh divided.
void Mesh::set_triangles(Array<int32_t>* value)
{
    s_SetTriangles(this, value);
}

Array<int32_t>* Mesh::GetTriangles(int32_t submesh)
{
    return s_GetSubMeshTriangles(this, submesh);
}

// Only the array overload ends here; the list overload is inline and goes to SetTrianglesInternal.
// The sub-mesh index is passed on unchecked.
void Mesh::SetTriangles(Array<int32_t>* triangles, int32_t submesh)
{
    s_SetSubMeshTriangles(this, triangles, submesh);
}

Array<int32_t>* Mesh::GetIndices(int32_t submesh)
{
    return s_GetIndices(this, submesh);
}

int32_t Mesh::get_subMeshCount()
{
    return s_GetSubMeshCount(this);
}

void Mesh::set_subMeshCount(int32_t value)
{
    s_SetSubMeshCount(this, value);
}

Array<BoneWeight>* Mesh::get_boneWeights()
{
    return s_GetBoneWeights(this);
}

void Mesh::set_boneWeights(Array<BoneWeight>* value)
{
    s_SetBoneWeights(this, value);
}

Array<Matrix4x4>* Mesh::get_bindposes()
{
    return s_GetBindposes(this);
}

void Mesh::set_bindposes(Array<Matrix4x4>* value)
{
    s_SetBindposes(this, value);
}

void Mesh::MarkDynamic()
{
    s_MarkDynamic(this);
}

int32_t Mesh::get_blendShapeCount()
{
    return s_GetBlendShapeCount(this);
}

// Static, so the object comes as an argument instead of this; Ctor is its caller here.
void Mesh::Internal_Create(Mesh* mono)
{
    s_Create(mono);
}

// Gives the item array itself and not a trimmed copy, so whoever uses it must carry the list's
// count separately, as SetUVs does.
pravik::Object* Mesh::ExtractListData(pravik::Object* list)
{
    return s_ExtractListData(list);
}

// Receives the list, not its item array, and passes null on as it is; the null check in SetUVs has
// no counterpart on this path. The normals, tangents, colours and triangles below work the same
// way.
void Mesh::SetVerticesInternal(pravik::Object* vertices)
{
    s_SetVerticesInternal(this, vertices);
}

void Mesh::SetNormalsInternal(pravik::Object* normals)
{
    s_SetNormalsInternal(this, normals);
}

void Mesh::SetTangentsInternal(pravik::Object* tangents)
{
    s_SetTangentsInternal(this, tangents);
}

void Mesh::SetColors32Internal(pravik::Object* colors)
{
    s_SetColors32Internal(this, colors);
}

void Mesh::SetTrianglesInternal(pravik::Object* triangles, int32_t submesh)
{
    s_SetTrianglesInternal(this, triangles, submesh);
}

// Expects an item array already taken out of its list. Here arraySize counts coordinates and not
// floats: 3 Vector2 items are passed as dim 2 and arraySize 3, not 6.
void Mesh::SetUVsInternal(pravik::Object* uvs, int32_t channel, int32_t dim, int32_t arraySize)
{
    s_SetUVsInternal(this, uvs, channel, dim, arraySize);
}

} // namespace TavroEngine
