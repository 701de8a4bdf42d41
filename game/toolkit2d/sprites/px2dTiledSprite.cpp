/*
 * Keeps one Mesh filled from parallel arrays whose lengths follow the tile count. Awake makes the
 * mesh, hands it to the filter and builds when a collection is assigned. Position and geometry
 * refreshes run the whole of Build, while a colour change rewrites the colour array alone once a
 * build has made one. Build also computes the collider box that RefreshCollider reads, so geometry
 * has to be filled before the collider is refreshed. OnDestroy destroys the mesh.
 */
#include "game/toolkit2d/sprites/px2dTiledSprite.h"

#include "game/toolkit2d/sprites/px2dSpriteMeshBuilder.h"

namespace game
{

namespace
{
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using TavroEngine::Vector4;

// Derived data: Build can make all of it again from the record and the three public settings, so
// none of it is serialized.
#define MESH_FIELD(field)                                                                                    \
    PRAVIK_FIELD(px2dTiledSprite, field, pravik::kFieldPrivate | pravik::kFieldNotSerialized)
#define TILED_FIELD(field) PRAVIK_FIELD(px2dTiledSprite, field, pravik::kFieldPublic)
pravik::FieldInfo kTiledSpriteFields[] = {
    MESH_FIELD(mesh),           MESH_FIELD(meshUvs),          MESH_FIELD(meshUvMin),
    MESH_FIELD(meshUvMax),      MESH_FIELD(meshPositions),    MESH_FIELD(meshColors),
    MESH_FIELD(meshNormals),    MESH_FIELD(meshTangents),     MESH_FIELD(meshTriangles),
    TILED_FIELD(dimensions),    TILED_FIELD(anchor),          TILED_FIELD(makeBoxCollider),
    MESH_FIELD(colliderCentre), MESH_FIELD(colliderHalfSize),
};
#undef MESH_FIELD
#undef TILED_FIELD
pravik::MethodInfo kTiledSpriteMethods[] = {
    PRAVIK_CTOR(px2dTiledSprite, kPublicMethod),
    PRAVIK_METHOD(px2dTiledSprite, ApplyMaterial, kVirtualMethod),
    PRAVIK_METHOD(px2dTiledSprite, RefreshColors, kVirtualMethod),
    PRAVIK_METHOD(px2dTiledSprite, RefreshPositions, kVirtualMethod),
    PRAVIK_METHOD(px2dTiledSprite, RefreshGeometry, kVirtualMethod),
    PRAVIK_METHOD(px2dTiledSprite, VertexCount, kVirtualMethod),
    PRAVIK_METHOD(px2dTiledSprite, Build, kVirtualMethod),
    PRAVIK_METHOD(px2dTiledSprite, ResizeBy, kVirtualMethod),
    PRAVIK_METHOD(px2dTiledSprite, RefreshCollider, kVirtualMethod),
    PRAVIK_METHOD(px2dTiledSprite, BuildCollider, kVirtualMethod),
    PRAVIK_METHOD(px2dTiledSprite, GetDimensions, kPublicMethod),
    PRAVIK_METHOD(px2dTiledSprite, SetDimensions, kPublicMethod),
    PRAVIK_METHOD(px2dTiledSprite, GetAnchor, kPublicMethod),
    PRAVIK_METHOD(px2dTiledSprite, SetAnchor, kPublicMethod),
    PRAVIK_METHOD(px2dTiledSprite, GetMakeBoxCollider, kPublicMethod),
    PRAVIK_METHOD(px2dTiledSprite, SetMakeBoxCollider, kPublicMethod),
    PRAVIK_METHOD(px2dTiledSprite, Awake, kPrivateMethod),
    PRAVIK_METHOD(px2dTiledSprite, OnDestroy, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dTiledSprite, {.image = kGameImage,
                                      .name = "px2dTiledSprite",
                                      .fields = kTiledSpriteFields,
                                      .methods = kTiledSpriteMethods});

void px2dTiledSprite::Ctor()
{
    // Ctor is an ordinary method, so nothing chains to the base by itself; the call has to be
    // explicit.
    px2dBaseSprite::Ctor();
    // Over a sprite 20 pixels wide, 50 pixels give three columns, the last cut to 10 pixels.
    dimensions = Vector2(50, 50);
}

void px2dTiledSprite::Awake()
{
    InitialiseBase();
    mesh = NewSpriteMesh();
    // The filter gets the mesh even without a collection. A later Build then finds this mesh and
    // refills it instead of making a second one.
    GiveMeshToFilter(mesh);
    if (Object::op_Implicit(spriteCollection))
    {
        // Keeps the index inside the assigned collection: a stored index of 12 with 10 sprites
        // falls back to sprite 0. Build reads the record of this index, so the correction comes
        // first.
        if (spriteIndex < 0 || spriteIndex >= spriteCollection->SpriteCount())
            spriteIndex = 0;
        Build();
        if (!Object::op_Implicit(boxCollider3D))
            boxCollider3D = GetComponent<TavroEngine::BoxCollider>();
        if (!Object::op_Implicit(boxCollider2D))
            boxCollider2D = GetComponent<TavroEngine::BoxCollider2D>();
    }
}

void px2dTiledSprite::OnDestroy()
{
    // The mesh was made by this component, so it is released here; the test skips one that was
    // never made.
    if (Object::op_Implicit(mesh))
        Object::Destroy(mesh);
}

// Reports the arrays as last built, not what the current dimensions would need; 0 before the first
// build.
int32_t px2dTiledSprite::VertexCount()
{
    return meshPositions != nullptr ? int32_t(meshPositions->Length()) : 0;
}

// Leaves the assignment to ChangeArea, which gets both the field and the new value. Nothing here
// calls Build, so a change to that helper affects this setter and SetAnchor alike.
void px2dTiledSprite::SetDimensions(Vector2 value)
{
    ChangeArea(dimensions, value);
}

void px2dTiledSprite::SetAnchor(px2dSpriteAnchor value)
{
    ChangeArea(anchor, value);
}

void px2dTiledSprite::SetMakeBoxCollider(bool value)
{
    ChangeBoxCollider(makeBoxCollider, value);
}

// Counts the vertices again from the current record and dimensions, so meshColors must already
// have that length. Build allocates it before calling, and RefreshColors relies on the last Build.
void px2dTiledSprite::FillColors()
{
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    px2dSpriteMeshBuilder::DescribeTiledSprite(vertexCount, indexCount, GetCurrentRecord(), dimensions);
    // Has to precede the fill, which reads the premultiplied flag through collectionInstance.
    ResolveCollectionInstance();
    px2dSpriteMeshBuilder::FillSpriteColors(meshColors, 0, vertexCount, tint,
                                            collectionInstance->alphaPremultiplied);
}

void px2dTiledSprite::Build()
{
    px2dSpriteRecord* record = GetCurrentRecord();
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    px2dSpriteMeshBuilder::DescribeTiledSprite(vertexCount, indexCount, record, dimensions);
    // The five arrays are replaced together, so the length of meshUvs answers for all of them. A
    // count going from 24 to 32 reallocates; an equal count reuses the arrays and overwrites their
    // contents.
    if (meshUvs == nullptr || int32_t(meshUvs->Length()) != vertexCount)
    {
        meshUvs = pravik::Array<Vector2>::New(vertexCount);
        meshUvMin = pravik::Array<Vector2>::New(vertexCount);
        meshUvMax = pravik::Array<Vector2>::New(vertexCount);
        meshPositions = pravik::Array<Vector3>::New(vertexCount);
        meshColors = pravik::Array<Color32>::New(vertexCount);
    }
    if (meshTriangles == nullptr || int32_t(meshTriangles->Length()) != indexCount)
        meshTriangles = pravik::Array<int32_t>::New(indexCount);
    bool hasNormals = record->vertexNormals != nullptr && record->vertexNormals->Length() != 0;
    bool hasTangents = record->vertexTangents != nullptr && record->vertexTangents->Length() != 0;
    // A record without normals or tangents gets a zero-length array rather than null, so the
    // uploads below need no special case.
    meshNormals = pravik::Array<Vector3>::New(hasNormals ? vertexCount : 0);
    meshTangents = pravik::Array<Vector4>::New(hasTangents ? vertexCount : 0);

    float offsetZ = 0;
    float extentZ = 0;
    AreaBoxDepth(offsetZ, extentZ);
    // Takes the collider centre and half size along with the positions, so the box matches the
    // anchor, scale and dimensions of this build.
    px2dSpriteMeshBuilder::FillTiledSpriteGeometry(meshPositions, meshUvs, 0, colliderCentre,
                                                   colliderHalfSize, record, anchor, spriteScale, dimensions,
                                                   offsetZ, extentZ);
    px2dSpriteMeshBuilder::FillTiledSpriteIndices(meshTriangles, 0, 0, record, dimensions);
    // Corners 0 and 3 are the opposite ends of the quad, so the record needs four uv entries. The
    // same pair goes to every vertex and stays constant across a tile.
    Vector2 uvMin = (*record->vertexUvs)[0];
    Vector2 uvMax = (*record->vertexUvs)[3];
    for (int32_t i = 0; i < vertexCount; ++i)
    {
        meshUvMin->Data()[i] = uvMin;
        meshUvMax->Data()[i] = uvMax;
    }
    if (hasNormals || hasTangents)
    {
        Vector3 p0 = (*record->vertexPositions)[0];
        Vector3 p3 = (*record->vertexPositions)[3];
        // Size of the whole area after scaling: 50 pixels at 0.02 units per texel and scale 2 span
        // 2 units. Record corners at x -0.5 and 0.5 then become -1 and 1, the limits between which
        // the normals are blended.
        Vector2 span(dimensions.x * record->unitsPerTexel.x * spriteScale.x,
                     dimensions.y * record->unitsPerTexel.y * spriteScale.y);
        px2dSpriteMeshBuilder::BlendQuadNormals(
            meshPositions, record->vertexNormals, record->vertexTangents, meshNormals, meshTangents,
            Vector3(p0.x * span.x, p0.y * span.y, 0), Vector3(p3.x * span.x, p3.y * span.y, 0));
    }
    FillColors();
    // Clearing first matters when the sprite shrinks: old triangles would otherwise point past the
    // end of the shorter vertex array.
    if (!Object::op_Implicit(mesh))
        mesh = NewSpriteMesh();
    else
        mesh->Clear();
    mesh->set_vertices(meshPositions);
    mesh->set_colors32(meshColors);
    mesh->set_uv(meshUvs);
    mesh->set_uv2(meshUvMin);
    mesh->set_uv3(meshUvMax);
    mesh->set_normals(meshNormals);
    mesh->set_tangents(meshTangents);
    // Triangles go last, when the vertices they index are in place.
    mesh->set_triangles(meshTriangles);
    PushAreaBounds(mesh);
    GiveMeshToFilter(mesh);
    RefreshCollider();
    ApplyMaterial();
}

void px2dTiledSprite::RefreshColors()
{
    // Without colours from an earlier build there is nothing to rewrite, so the whole mesh is
    // built; Build fills the colours itself.
    if (meshColors == nullptr || meshColors->Length() == 0)
    {
        Build();
        return;
    }
    FillColors();
    mesh->set_colors32(meshColors);
}

void px2dTiledSprite::ResizeBy(Vector3 minDelta, Vector3 maxDelta)
{
    // Goes through SetDimensions instead of writing the field, so a resize takes the same path as
    // a direct size change.
    SetDimensions(ResizeArea(dimensions, anchor, minDelta, maxDelta));
}

} // namespace game
