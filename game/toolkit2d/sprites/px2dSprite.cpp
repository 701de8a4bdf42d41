#include "game/toolkit2d/sprites/px2dSprite.h"

#include <cmath>

#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Mathf.h"

namespace game
{

namespace
{
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using TavroEngine::Vector4;

#define SPRITE_FIELD(field)                                                                                  \
    PRAVIK_FIELD(px2dSprite, field, pravik::kFieldPrivate | pravik::kFieldNotSerialized)
pravik::FieldInfo kSpriteFields[] = {
    SPRITE_FIELD(mesh),
    SPRITE_FIELD(meshPositions),
    SPRITE_FIELD(meshNormals),
    SPRITE_FIELD(meshTangents),
    SPRITE_FIELD(meshColors),
    SPRITE_FIELD(uploadedUvs),
    SPRITE_FIELD(uploadedNormals),
    SPRITE_FIELD(uploadedTangents),
    SPRITE_FIELD(colorsLength),
    SPRITE_FIELD(emptyNormals),
    SPRITE_FIELD(emptyTangents),
};
#undef SPRITE_FIELD
pravik::MethodInfo kSpriteMethods[] = {
    PRAVIK_CTOR(px2dSprite, kPublicMethod),
    PRAVIK_METHOD(px2dSprite, ApplyMaterial, kVirtualMethod),
    PRAVIK_METHOD(px2dSprite, RefreshColors, kVirtualMethod),
    PRAVIK_METHOD(px2dSprite, RefreshPositions, kVirtualMethod),
    PRAVIK_METHOD(px2dSprite, RefreshGeometry, kVirtualMethod),
    PRAVIK_METHOD(px2dSprite, VertexCount, kVirtualMethod),
    PRAVIK_METHOD(px2dSprite, Build, kVirtualMethod),
    PRAVIK_METHOD(px2dSprite, ResizeBy, kVirtualMethod),
    PRAVIK_METHOD(px2dSprite, Rebuild, kVirtualMethod),
    PRAVIK_METHOD(px2dSprite, CreateFromTexture, kStaticMethod),
    PRAVIK_METHOD(px2dSprite, Awake, kPrivateMethod),
    PRAVIK_METHOD(px2dSprite, OnDestroy, kPrivateMethod),
};

int32_t SpriteLengthOf(pravik::Array<Vector3>* array)
{
    return array != nullptr ? int32_t(array->Length()) : 0;
}
int32_t SpriteLengthOf(pravik::Array<Vector4>* array)
{
    return array != nullptr ? int32_t(array->Length()) : 0;
}
} // namespace

PRAVIK_DEFINE_CLASS(px2dSprite, {.image = kGameImage,
                                 .name = "px2dSprite",
                                 .fields = kSpriteFields,
                                 .methods = kSpriteMethods});

void px2dSprite::Awake()
{
    InitialiseBase();
    mesh = NewSpriteMesh();
    GiveMeshToFilter(mesh);
    if (Object::op_Implicit(spriteCollection))
    {
        if (spriteIndex < 0 || spriteIndex >= spriteCollection->SpriteCount())
            spriteIndex = 0;
        Build();
    }
}

void px2dSprite::OnDestroy()
{
    if (Object::op_Implicit(mesh))
        Object::Destroy(mesh);
    if (Object::op_Implicit(colliderMesh))
        Object::Destroy(colliderMesh);
}

void px2dSprite::ApplyMaterial()
{
    ApplyRecordMaterial();
}

void px2dSprite::FitArrays(px2dSpriteRecord* record, bool positionsAndColours)
{
    int32_t count = SpriteLengthOf(record->vertexPositions);
    if (positionsAndColours)
    {
        if (SpriteLengthOf(meshPositions) != count || meshPositions == nullptr)
            meshPositions = pravik::Array<Vector3>::New(count);
        if (meshColors == nullptr || int32_t(meshColors->Length()) != count)
            NewColors(count);
    }
    if (meshNormals == nullptr || SpriteLengthOf(meshNormals) != SpriteLengthOf(record->vertexNormals))
        meshNormals = pravik::Array<Vector3>::New(SpriteLengthOf(record->vertexNormals));
    if (meshTangents == nullptr || SpriteLengthOf(meshTangents) != SpriteLengthOf(record->vertexTangents))
        meshTangents = pravik::Array<Vector4>::New(SpriteLengthOf(record->vertexTangents));
}

void px2dSprite::UploadVertexExtras(px2dSpriteRecord* record)
{
    bool normals = SpriteLengthOf(meshNormals) != 0;
    if (normals || uploadedNormals)
        mesh->set_normals(meshNormals);
    uploadedNormals = normals;
    bool tangents = SpriteLengthOf(meshTangents) != 0;
    if (tangents || uploadedTangents)
        mesh->set_tangents(meshTangents);
    uploadedTangents = tangents;
    if (record->vertexUvs != uploadedUvs)
        mesh->set_uv(record->vertexUvs);
    uploadedUvs = record->vertexUvs;
}

void px2dSprite::UploadBounds()
{
    UploadBoundsOf(GetCurrentRecord());
}

void px2dSprite::UploadBoundsOf(px2dSpriteRecord* record)
{
    mesh->set_bounds(MeshBoundsForOrder(BoundsOf(record), sortingOrderValue));
}

void px2dSprite::Build()
{
    px2dSpriteRecord* record = GetCurrentRecord();
    int32_t count = SpriteLengthOf(record->vertexPositions);
    meshPositions = pravik::Array<Vector3>::New(count);
    NewColors(count);
    meshNormals = pravik::Array<Vector3>::New(SpriteLengthOf(record->vertexNormals));
    meshTangents = pravik::Array<Vector4>::New(SpriteLengthOf(record->vertexTangents));
    FillPositions(meshPositions, meshNormals, meshTangents);
    FillColors(meshColors);
    if (!Object::op_Implicit(mesh))
    {
        mesh = NewSpriteMesh();
        GiveMeshToFilter(mesh);
    }
    mesh->Clear();
    mesh->set_vertices(meshPositions);
    mesh->set_normals(meshNormals);
    mesh->set_tangents(meshTangents);
    mesh->set_colors32(meshColors);
    mesh->set_uv(record->vertexUvs);
    mesh->set_triangles(record->triangleIndices);
    NoteFullUpload(record);
    UploadBounds();
    ApplyMaterial();
    BuildCollider();
}

void px2dSprite::RefreshGeometry()
{
    if (!Object::op_Implicit(mesh))
        return;
    px2dSpriteRecord* record = GetCurrentRecord();
    FitArrays(record, true);
    FillPositions(meshPositions, meshNormals, meshTangents);
    FillColors(meshColors);
    mesh->Clear();
    mesh->set_vertices(meshPositions);
    mesh->set_normals(meshNormals);
    mesh->set_tangents(meshTangents);
    mesh->set_colors32(meshColors);
    mesh->set_uv(record->vertexUvs);
    NoteFullUpload(record);
    UploadBounds();
    // Last: the triangles must only name vertices the mesh already has.
    mesh->set_triangles(record->triangleIndices);
}

void px2dSprite::RefreshPositions()
{
    // The position array is made with the colour array, of its length: that
    // is known without a look at either.
    if (!Object::op_Implicit(mesh) || colorsLength == 0)
        return;
    px2dSpriteRecord* record = GetCurrentRecord();
    if (HoldsAllButPositionsOf(record))
    {
        // A rescale of a plain quad (a piece of debris, every frame it
        // flies): the positions and bounds are all that change. The mesh
        // scales the record's positions where its own lie; else the array,
        // filled, goes the general way (the array is only ever filled for an
        // upload, so it need not be kept).
        const Bounds bounds = MeshBoundsForOrder(BoundsOf(record), sortingOrderValue);
        if (mesh->SetScaledVerticesAndBounds(record->vertexPositions, spriteScale, bounds, keptPositions))
            return;
        const Vector3* source = record->vertexPositions->Data();
        Vector3* out = meshPositions->Data();
        const Vector3 scale = spriteScale;
        for (uint32_t i = 0, n = meshPositions->Length(); i < n; ++i)
            out[i] = Vector3::Scale(source[i], scale);
        mesh->SetVerticesAndBounds(meshPositions, bounds);
        return;
    }
    FitArrays(record, false);
    FillPositionsFrom(record, meshPositions, meshNormals, meshTangents);
    // The bounds go with the positions (a rescale changes both): one call
    // and one notice.
    mesh->SetVerticesAndBounds(meshPositions, MeshBoundsForOrder(BoundsOf(record), sortingOrderValue));
    UploadVertexExtras(record);
}

bool px2dSprite::HoldsAllButPositionsOf(px2dSpriteRecord* record)
{
    // What the slow path would upload besides the positions is already the
    // mesh's: the same uvs, no normals and no tangents on either side, and
    // arrays of the record's lengths.
    return record != nullptr && record->vertexUvs == uploadedUvs && record->vertexPositions != nullptr &&
           !uploadedNormals && !uploadedTangents && SpriteLengthOf(record->vertexNormals) == 0 &&
           SpriteLengthOf(record->vertexTangents) == 0 && HoldsEmptyExtras() &&
           colorsLength == record->vertexPositions->Length();
}

bool px2dSprite::FindEmptyExtras()
{
    if (meshNormals == nullptr || meshNormals->Length() != 0 || meshTangents == nullptr ||
        meshTangents->Length() != 0)
        return false;
    emptyNormals = meshNormals;
    emptyTangents = meshTangents;
    return true;
}

void px2dSprite::NewColors(int32_t count)
{
    meshColors = pravik::Array<Color32>::New(count);
    colorsLength = meshColors->Length();
}

void px2dSprite::RefreshColors()
{
    // The colour array is only ever made by NewColors, which sets its
    // length beside it: the length alone says whether there is one, and
    // the in-place fill below reads neither the array nor its line.
    if (!Object::op_Implicit(mesh) || colorsLength == 0)
        return;
    // A fade changes the colour every frame: the tint is packed once and
    // written in one pass, the record looked up once. Arrays that no longer
    // match the record take the checked fill (and its error).
    px2dSpriteRecord* record = GetCurrentRecord();
    if (record != nullptr && record->vertexPositions != nullptr &&
        record->vertexPositions->Length() == colorsLength)
    {
        // The mesh takes the one colour where its colours lie, as it would
        // take the array. The fill at the kept place is all a fade's frame
        // does: every other way lies apart, out of its code.
        const TavroEngine::Color32 packed = PackedTint();
        if (!mesh->FillColors32AtKeptPlace(packed, int32_t(colorsLength), keptColors))
            RefreshColorsUnkept(packed);
    }
    else if (meshColors != nullptr)
        RefreshColorsChecked();
}

void px2dSprite::RefreshColorsUnkept(TavroEngine::Color32 packed)
{
    // Else the array, filled, goes the general way (the array is only ever
    // filled for an upload, so it need not be kept).
    const uint32_t n = colorsLength;
    if (mesh->FillColors32InPlaceAndKeep(packed, int32_t(n), keptColors) || meshColors == nullptr)
        return;
    TavroEngine::Color32* out = meshColors->Data();
    for (uint32_t i = 0; i < n; ++i)
        out[i] = packed;
    mesh->set_colors32(meshColors);
}

void px2dSprite::RefreshColorsChecked()
{
    FillColors(meshColors);
    mesh->set_colors32(meshColors);
}

int32_t px2dSprite::VertexCount()
{
    return SpriteLengthOf(meshPositions);
}

void px2dSprite::Rebuild()
{
    px2dBaseSprite::Rebuild();
    GiveMeshToFilter(mesh);
}

void px2dSprite::ResizeBy(Vector3 minDelta, Vector3 maxDelta)
{
    SetScale(ResizeScale(minDelta, maxDelta));
}

px2dSpriteCollectionData* px2dSprite::NewRegionCollection(TavroEngine::Texture* texture,
                                                          px2dPixelScaleSettings* settings,
                                                          TavroEngine::Rect region, Vector2 anchor)
{
    return px2dRuntimeCollectionBuilder::BuildFromRegion(texture, settings, region, anchor);
}

TavroEngine::GameObject* px2dSprite::CreateFromTexture(TavroEngine::Texture* texture,
                                                       px2dPixelScaleSettings* settings,
                                                       TavroEngine::Rect region, Vector2 anchor)
{
    return BuildFromTexture<px2dSprite>(texture, settings, region, anchor);
}

} // namespace game
