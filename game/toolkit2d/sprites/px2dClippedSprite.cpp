/*
 * Keeps a four-vertex mesh cut to the corners clipMin and clipMax. Build is the full path: it
 * allocates the vertex arrays, fills them through FillGeometry and FillColours, uploads everything
 * with the indices, then refreshes the collider and material. Changing a clip corner goes through
 * Build, while RefreshPositions and RefreshColors refill the existing arrays and upload just their
 * own part. Both fall back to Build when their array is missing or empty. Awake makes the mesh
 * before the first Build, and OnDestroy releases it.
 */
#include "game/toolkit2d/sprites/px2dClippedSprite.h"

#include <cmath>

#include "game/toolkit2d/sprites/px2dSpriteMeshBuilder.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Mathf.h"

namespace game
{

namespace
{
using TavroEngine::Object;
using TavroEngine::Rect;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using TavroEngine::Vector4;

// The mesh is registered as not serialized because Awake makes a new one for each component; the
// clip corners and vertex arrays use the plain public form.
#define MESH_FIELD(field)                                                                                    \
    PRAVIK_FIELD(px2dClippedSprite, field, pravik::kFieldPrivate | pravik::kFieldNotSerialized)
#define CLIP_FIELD(field) PRAVIK_FIELD(px2dClippedSprite, field, pravik::kFieldPublic)
pravik::FieldInfo kClippedSpriteFields[] = {
    MESH_FIELD(meshObject),    CLIP_FIELD(texCoords),      CLIP_FIELD(positions), CLIP_FIELD(colours),
    CLIP_FIELD(normals),       CLIP_FIELD(tangents),       CLIP_FIELD(clipMin),   CLIP_FIELD(clipMax),
    CLIP_FIELD(clipRectValue), CLIP_FIELD(ownBoxCollider), CLIP_FIELD(boxCentre), CLIP_FIELD(boxHalfSize),
};
#undef MESH_FIELD
#undef CLIP_FIELD
// FillGeometry, FillColours and UploadGeometry are left out of this table, so they are reached
// through C++ calls within the class.
pravik::MethodInfo kClippedSpriteMethods[] = {
    PRAVIK_CTOR(px2dClippedSprite, kPublicMethod),
    PRAVIK_METHOD(px2dClippedSprite, ApplyMaterial, kVirtualMethod),
    PRAVIK_METHOD(px2dClippedSprite, RefreshColors, kVirtualMethod),
    PRAVIK_METHOD(px2dClippedSprite, RefreshPositions, kVirtualMethod),
    PRAVIK_METHOD(px2dClippedSprite, RefreshGeometry, kVirtualMethod),
    PRAVIK_METHOD(px2dClippedSprite, VertexCount, kVirtualMethod),
    PRAVIK_METHOD(px2dClippedSprite, Build, kVirtualMethod),
    PRAVIK_METHOD(px2dClippedSprite, ResizeBy, kVirtualMethod),
    PRAVIK_METHOD(px2dClippedSprite, RefreshCollider, kVirtualMethod),
    PRAVIK_METHOD(px2dClippedSprite, BuildCollider, kVirtualMethod),
    PRAVIK_METHOD(px2dClippedSprite, GetClipRect, kPublicMethod),
    PRAVIK_METHOD(px2dClippedSprite, SetClipRect, kPublicMethod),
    PRAVIK_METHOD(px2dClippedSprite, GetClipMin, kPublicMethod),
    PRAVIK_METHOD(px2dClippedSprite, SetClipMin, kPublicMethod),
    PRAVIK_METHOD(px2dClippedSprite, GetClipMax, kPublicMethod),
    PRAVIK_METHOD(px2dClippedSprite, SetClipMax, kPublicMethod),
    PRAVIK_METHOD(px2dClippedSprite, GetOwnBoxCollider, kPublicMethod),
    PRAVIK_METHOD(px2dClippedSprite, SetOwnBoxCollider, kPublicMethod),
    PRAVIK_METHOD(px2dClippedSprite, Awake, kPrivateMethod),
    PRAVIK_METHOD(px2dClippedSprite, OnDestroy, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dClippedSprite, {.image = kGameImage,
                                        .name = "px2dClippedSprite",
                                        .fields = kClippedSpriteFields,
                                        .methods = kClippedSpriteMethods});

void px2dClippedSprite::Ctor()
{
    px2dBaseSprite::Ctor();
    // With clipMin at (0, 0), this corner shows the whole sprite; leaving both corners at zero
    // would give an empty clip area.
    clipMax = Vector2(1, 1);
}

void px2dClippedSprite::Awake()
{
    InitialiseBase();
    meshObject = NewSpriteMesh();
    GiveMeshToFilter(meshObject);
    if (Object::op_Implicit(spriteCollection))
    {
        // An index that no longer fits the collection falls back to the first sprite, so index 7
        // in a collection of 5 becomes 0. This must come before Build, which looks up the current
        // record.
        if (spriteIndex < 0 || spriteIndex >= spriteCollection->SpriteCount())
            spriteIndex = 0;
        Build();
    }
}

void px2dClippedSprite::OnDestroy()
{
    // The mesh belongs to this component, which created it in Awake or Build, so it has to be
    // destroyed along with it. The test skips a mesh that was not made or is already gone.
    if (Object::op_Implicit(meshObject))
        Object::Destroy(meshObject);
}

// Works the rectangle out from the two corners on each call, so clipRectValue is just the last
// answer and writing to it does not move the clip. Corners (0.25, 0) and (0.75, 1) give x 0.25, y
// 0, width 0.5, height 1.
Rect px2dClippedSprite::GetClipRect()
{
    clipRectValue = Rect(clipMin.x, clipMin.y, clipMax.x - clipMin.x, clipMax.y - clipMin.y);
    return clipRectValue;
}

// Turns position and size back into corners: x 0.25 with width 0.5 gives a min x of 0.25 and a max
// x of 0.75. Each setter rebuilds on its own, so changing both corners builds the mesh twice, the
// first time with the new min and the old max.
void px2dClippedSprite::SetClipRect(Rect rect)
{
    SetClipMin(Vector2(rect.get_xMin(), rect.get_yMin()));
    SetClipMax(Vector2(rect.get_xMin() + rect.get_width(), rect.get_yMin() + rect.get_height()));
}

void px2dClippedSprite::SetClipMin(Vector2 value)
{
    // An unchanged corner returns before the rebuild, which keeps repeated calls with the same
    // value cheap.
    if (value == clipMin)
        return;
    // The corner is stored first because FillGeometry reads it during Build.
    clipMin = value;
    Build();
    RefreshCollider();
}

void px2dClippedSprite::SetClipMax(Vector2 value)
{
    if (value == clipMax)
        return;
    clipMax = value;
    Build();
    RefreshCollider();
}

void px2dClippedSprite::SetOwnBoxCollider(bool value)
{
    ChangeBoxCollider(ownBoxCollider, value);
}

// Recomputes positions and texture coordinates for the current record, scale and clip. It writes
// into arrays that already exist, so Build must have allocated them first.
void px2dClippedSprite::FillGeometry()
{
    px2dSpriteRecord* record = GetCurrentRecord();
    float offsetZ = 0;
    float extentZ = 0;
    AreaBoxDepth(offsetZ, extentZ);
    px2dSpriteMeshBuilder::FillClippedSpriteGeometry(positions, texCoords, 0, boxCentre, boxHalfSize, record,
                                                     spriteScale, clipMin, clipMax, offsetZ, extentZ);
    // Build gives these arrays length 4 or 0 depending on the record, so a length of 0 for both
    // means there is nothing to blend. This runs before the positions may be zeroed below, so the
    // blend sees the real corners 0 and 3.
    if (normals->Length() != 0 || tangents->Length() != 0)
        px2dSpriteMeshBuilder::BlendQuadNormals(positions, record->vertexNormals, record->vertexTangents,
                                                normals, tangents, (*positions)[0], (*positions)[3]);
    // A record with, say, 6 vertices, or one marked irregular, cannot be cut as a quad. Moving all
    // four corners to the origin gives triangles without area, so nothing is drawn while the array
    // lengths still match the mesh.
    if (record->vertexPositions->Length() != 4 || record->irregularGeometry)
    {
        for (Vector3& position : *positions)
            position = Vector3(0, 0, 0);
    }
}

void px2dClippedSprite::FillColours()
{
    px2dSpriteRecord* record = GetCurrentRecord();
    if (record->vertexPositions->Length() != 4)
        return;
    px2dSpriteMeshBuilder::FillSpriteColors(colours, 0, 4, tint, collectionInstance->alphaPremultiplied);
}

// Sends what FillGeometry changed. Colours and triangles stay as Build left them, which works
// because the vertex count stays at four.
void px2dClippedSprite::UploadGeometry()
{
    meshObject->set_vertices(positions);
    meshObject->set_uv(texCoords);
    meshObject->set_normals(normals);
    meshObject->set_tangents(tangents);
    PushAreaBounds(meshObject);
}

void px2dClippedSprite::Build()
{
    px2dSpriteRecord* record = GetCurrentRecord();
    texCoords = pravik::Array<Vector2>::New(4);
    positions = pravik::Array<Vector3>::New(4);
    colours = pravik::Array<Color32>::New(4);
    // The record may have no normals or tangents, as null or as an empty array; both cases lead to
    // a zero-length array here, not a null one, so later Length calls work.
    bool hasNormals = record->vertexNormals != nullptr && record->vertexNormals->Length() != 0;
    bool hasTangents = record->vertexTangents != nullptr && record->vertexTangents->Length() != 0;
    normals = pravik::Array<Vector3>::New(hasNormals ? 4 : 0);
    tangents = pravik::Array<Vector4>::New(hasTangents ? 4 : 0);
    FillGeometry();
    FillColours();
    if (!Object::op_Implicit(meshObject))
        meshObject = NewSpriteMesh();
    else
        meshObject->Clear();
    // Vertices go in before the triangles, since the six indices refer to them.
    meshObject->set_vertices(positions);
    meshObject->set_colors32(colours);
    meshObject->set_uv(texCoords);
    meshObject->set_normals(normals);
    meshObject->set_tangents(tangents);
    pravik::Array<int32_t>* triangles = pravik::Array<int32_t>::New(6);
    px2dSpriteMeshBuilder::FillClippedSpriteIndices(triangles, 0, 0, record);
    meshObject->set_triangles(triangles);
    PushAreaBounds(meshObject);
    GiveMeshToFilter(meshObject);
    RefreshCollider();
    ApplyMaterial();
}

void px2dClippedSprite::RefreshPositions()
{
    // No positions yet means Build has not run, and there would be neither arrays to fill nor a
    // finished mesh to update.
    if (positions == nullptr || positions->Length() == 0)
    {
        Build();
        return;
    }
    FillGeometry();
    UploadGeometry();
}

void px2dClippedSprite::RefreshColors()
{
    if (colours == nullptr || colours->Length() == 0)
    {
        Build();
        return;
    }
    FillColours();
    meshObject->set_colors32(colours);
}

// Resizing changes the sprite's scale, not its vertices directly: ResizeScale turns the two corner
// movements into a new scale, and SetScale applies it.
void px2dClippedSprite::ResizeBy(Vector3 minDelta, Vector3 maxDelta)
{
    SetScale(ResizeScale(minDelta, maxDelta));
}

} // namespace game
