/*
 * Builds and uploads the mesh of a sprite sized by dimensions. Build is the full path: it
 * allocates the arrays, fills them through px2dSpriteMeshBuilder and gives each channel to the
 * mesh. The narrower refreshes reuse those arrays, so RefreshPositions and RefreshColors fall back
 * to Build while their array is missing or empty. SetInsets and SetEdgesOnly rerun only the part
 * that depends on them. FillGeometry has to come before RefreshCollider, because the collider
 * fields it hands to the builder are the ones RefreshCollider passes on.
 */
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"

#include <cmath>

#include "game/toolkit2d/sprites/px2dSpriteMeshBuilder.h"
#include "managed/engine/core/Debug.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using TavroEngine::Vector4;

// The mesh, its arrays and the collider box are marked not serialized: Awake and Build make them
// again from the public settings.
#define MESH_FIELD(field)                                                                                    \
    PRAVIK_FIELD(px2dSlicedSprite, field, pravik::kFieldPrivate | pravik::kFieldNotSerialized)
#define SLICED_FIELD(field) PRAVIK_FIELD(px2dSlicedSprite, field, pravik::kFieldPublic)
pravik::FieldInfo kSlicedSpriteFields[] = {
    MESH_FIELD(mesh),           MESH_FIELD(meshUvs),
    MESH_FIELD(meshPositions),  MESH_FIELD(meshColors),
    MESH_FIELD(meshNormals),    MESH_FIELD(meshTangents),
    MESH_FIELD(meshTriangles),  SLICED_FIELD(dimensions),
    SLICED_FIELD(anchor),       SLICED_FIELD(edgesOnly),
    SLICED_FIELD(scaleDriven),  SLICED_FIELD(insetTop),
    SLICED_FIELD(insetBottom),  SLICED_FIELD(insetLeft),
    SLICED_FIELD(insetRight),   SLICED_FIELD(makeBoxCollider),
    MESH_FIELD(colliderCentre), MESH_FIELD(colliderHalfSize),
};
#undef MESH_FIELD
#undef SLICED_FIELD
pravik::MethodInfo kSlicedSpriteMethods[] = {
    PRAVIK_CTOR(px2dSlicedSprite, kPublicMethod),
    PRAVIK_METHOD(px2dSlicedSprite, ApplyMaterial, kVirtualMethod),
    PRAVIK_METHOD(px2dSlicedSprite, RefreshColors, kVirtualMethod),
    PRAVIK_METHOD(px2dSlicedSprite, RefreshPositions, kVirtualMethod),
    PRAVIK_METHOD(px2dSlicedSprite, RefreshGeometry, kVirtualMethod),
    PRAVIK_METHOD(px2dSlicedSprite, VertexCount, kVirtualMethod),
    PRAVIK_METHOD(px2dSlicedSprite, Build, kVirtualMethod),
    PRAVIK_METHOD(px2dSlicedSprite, ResizeBy, kVirtualMethod),
    PRAVIK_METHOD(px2dSlicedSprite, RefreshCollider, kVirtualMethod),
    PRAVIK_METHOD(px2dSlicedSprite, BuildCollider, kVirtualMethod),
    PRAVIK_METHOD(px2dSlicedSprite, GetDimensions, kPublicMethod),
    PRAVIK_METHOD(px2dSlicedSprite, SetDimensions, kPublicMethod),
    PRAVIK_METHOD(px2dSlicedSprite, GetAnchor, kPublicMethod),
    PRAVIK_METHOD(px2dSlicedSprite, SetAnchor, kPublicMethod),
    PRAVIK_METHOD(px2dSlicedSprite, SetInsets, kPublicMethod),
    PRAVIK_METHOD(px2dSlicedSprite, GetEdgesOnly, kPublicMethod),
    PRAVIK_METHOD(px2dSlicedSprite, SetEdgesOnly, kPublicMethod),
    PRAVIK_METHOD(px2dSlicedSprite, GetMakeBoxCollider, kPublicMethod),
    PRAVIK_METHOD(px2dSlicedSprite, SetMakeBoxCollider, kPublicMethod),
    PRAVIK_METHOD(px2dSlicedSprite, Awake, kPrivateMethod),
    PRAVIK_METHOD(px2dSlicedSprite, OnDestroy, kPrivateMethod),
};

// Whether value lies within one percent of size from target. With size 2 and target -1, a value of
// -0.99 gives 0.005 and passes, while -0.97 gives 0.015 and fails. A zero size never matches,
// since the division yields infinity or NaN and both fail the comparison.
bool NearEnough(float value, float target, float size)
{
    return std::fabs(value - target) / std::fabs(size) < 0.01f;
}
} // namespace

PRAVIK_DEFINE_CLASS(px2dSlicedSprite, {.image = kGameImage,
                                       .name = "px2dSlicedSprite",
                                       .fields = kSlicedSpriteFields,
                                       .methods = kSlicedSpriteMethods});

void px2dSlicedSprite::Ctor()
{
    px2dBaseSprite::Ctor();
    dimensions = Vector2(50, 50);
    insetTop = insetBottom = insetLeft = insetRight = 0.2f;
}

void px2dSlicedSprite::Awake()
{
    InitialiseBase();
    mesh = NewSpriteMesh();
    if (!Object::op_Implicit(boxCollider3D))
        boxCollider3D = GetComponent<TavroEngine::BoxCollider>();
    if (!Object::op_Implicit(boxCollider2D))
        boxCollider2D = GetComponent<TavroEngine::BoxCollider2D>();
    // Build hands the filter the mesh once it is filled, so that the filter
    // and its renderer are not told of each of the empty mesh's first edits.
    if (!Object::op_Implicit(spriteCollection))
    {
        // Build does not run on this path, so the filter gets the still empty mesh now.
        GiveMeshToFilter(mesh);
        return;
    }
    // Build looks up the current record, so a stored index outside the collection is brought back
    // to 0 first. An index equal to the count is already outside.
    if (spriteIndex < 0 || spriteIndex >= spriteCollection->SpriteCount())
        spriteIndex = 0;
    Build();
}

void px2dSlicedSprite::OnDestroy()
{
    // The mesh was made by this component and belongs to it alone, so it goes when the component
    // does.
    if (Object::op_Implicit(mesh))
        Object::Destroy(mesh);
}

void px2dSlicedSprite::SetDimensions(Vector2 value)
{
    ChangeArea(dimensions, value);
}

void px2dSlicedSprite::SetAnchor(px2dSpriteAnchor value)
{
    ChangeArea(anchor, value);
}

void px2dSlicedSprite::SetInsets(float left, float bottom, float right, float top)
{
    // The comparison is exact, so setting the same insets again costs no refill and no upload.
    if (left == insetLeft && bottom == insetBottom && right == insetRight && top == insetTop)
        return;
    insetLeft = left;
    insetBottom = bottom;
    insetRight = right;
    insetTop = top;
    RefreshPositions();
}

void px2dSlicedSprite::SetEdgesOnly(bool value)
{
    if (value == edgesOnly)
        return;
    // The full and the hollow form share the same 16 vertices and differ only in their indices, so
    // no other channel is uploaded.
    edgesOnly = value;
    RefreshTriangles();
}

void px2dSlicedSprite::SetMakeBoxCollider(bool value)
{
    ChangeBoxCollider(makeBoxCollider, value);
}

void px2dSlicedSprite::RefreshTriangles()
{
    // Without a mesh the changed flag is enough, as Build fills the triangles from it later.
    if (!Object::op_Implicit(mesh))
        return;
    FillTriangles();
    mesh->set_triangles(meshTriangles);
}

void px2dSlicedSprite::FillColors()
{
    // The premultiplied flag is read through collectionInstance, so that has to be resolved first.
    ResolveCollectionInstance();
    px2dSpriteMeshBuilder::FillSpriteColors(meshColors, 0, 16, tint, collectionInstance->alphaPremultiplied);
}

void px2dSlicedSprite::FillTriangles()
{
    // Each cell is two triangles, six indices: nine cells take 54, and eight without the middle
    // take 48. The length depends on edgesOnly, hence a new array on each call.
    meshTriangles = pravik::Array<int32_t>::New(edgesOnly ? 48 : 54);
    px2dSpriteMeshBuilder::FillSlicedSpriteIndices(meshTriangles, 0, 0, GetCurrentRecord(), edgesOnly);
}

void px2dSlicedSprite::FillGeometry(pravik::Array<Vector3>* positions)
{
    px2dSpriteRecord* record = GetCurrentRecord();
    float offsetZ = 0;
    float extentZ = 0;
    AreaBoxDepth(offsetZ, extentZ);
    px2dSpriteMeshBuilder::FillSlicedSpriteGeometry(
        positions, meshUvs, 0, colliderCentre, colliderHalfSize, record, anchor, spriteScale, dimensions,
        Vector2(insetLeft, insetBottom), Vector2(insetRight, insetTop), offsetZ, extentZ);
    // Build leaves these arrays empty when the record has no normals or tangents, and the blend is
    // then skipped. Elements 0 and 15 are the first and last vertices of the grid, its opposite
    // corners.
    if (meshNormals->Length() != 0 || meshTangents->Length() != 0)
        px2dSpriteMeshBuilder::BlendQuadNormals(positions, record->vertexNormals, record->vertexTangents,
                                                meshNormals, meshTangents, (*positions)[0], (*positions)[15]);
    // Slicing needs a plain quad of four corners. For any other record all 16 vertices go to the
    // origin, so the triangles have no area and nothing shows, while the array lengths still fit
    // the mesh.
    if (record->vertexPositions->Length() != 4 || record->irregularGeometry)
    {
        for (Vector3& position : *positions)
            position = Vector3(0, 0, 0);
    }
}

void px2dSlicedSprite::Build()
{
    // Has to come first: it rewrites the anchor, dimensions and spriteScale that FillGeometry
    // reads below.
    if (scaleDriven)
        ConvertScaleDriven();
    px2dSpriteRecord* record = GetCurrentRecord();
    meshUvs = pravik::Array<Vector2>::New(16);
    meshPositions = pravik::Array<Vector3>::New(16);
    meshColors = pravik::Array<Color32>::New(16);
    bool hasNormals = record->vertexNormals != nullptr && record->vertexNormals->Length() != 0;
    bool hasTangents = record->vertexTangents != nullptr && record->vertexTangents->Length() != 0;
    // Empty arrays rather than null, since FillGeometry reads both lengths without a null check.
    meshNormals = pravik::Array<Vector3>::New(hasNormals ? 16 : 0);
    meshTangents = pravik::Array<Vector4>::New(hasTangents ? 16 : 0);
    FillTriangles();
    FillGeometry(meshPositions);
    FillColors();
    if (!Object::op_Implicit(mesh))
        mesh = NewSpriteMesh();
    else
        mesh->Clear();
    // Vertices go first and triangles last of the channels, so that the indices only name vertices
    // the mesh already has.
    mesh->set_vertices(meshPositions);
    mesh->set_colors32(meshColors);
    mesh->set_uv(meshUvs);
    mesh->set_normals(meshNormals);
    mesh->set_tangents(meshTangents);
    mesh->set_triangles(meshTriangles);
    PushAreaBounds(mesh);
    GiveMeshToFilter(mesh);
    RefreshCollider();
    ApplyMaterial();
}

void px2dSlicedSprite::RefreshPositions()
{
    // No positions yet means Build has not run; it fills and uploads everything, so nothing is
    // left to do here.
    if (meshPositions == nullptr || meshPositions->Length() == 0)
    {
        Build();
        return;
    }
    FillGeometry(meshPositions);
    // FillGeometry wrote into the arrays in place, which the mesh does not see until they are set
    // again. Colours and triangles do not depend on size, anchor or insets and stay as they are.
    mesh->set_vertices(meshPositions);
    mesh->set_uv(meshUvs);
    mesh->set_normals(meshNormals);
    mesh->set_tangents(meshTangents);
    PushAreaBounds(mesh);
    RefreshCollider();
}

void px2dSlicedSprite::RefreshColors()
{
    if (meshColors == nullptr || meshColors->Length() == 0)
    {
        Build();
        return;
    }
    FillColors();
    mesh->set_colors32(meshColors);
}

void px2dSlicedSprite::ResizeBy(Vector3 minDelta, Vector3 maxDelta)
{
    // A resize ends in new dimensions, not a new scale as in px2dSprite, so the borders are not
    // stretched.
    SetDimensions(ResizeArea(dimensions, anchor, minDelta, maxDelta));
}

void px2dSlicedSprite::ConvertScaleDriven()
{
    px2dSpriteRecord* record = GetCurrentRecord();
    // fullBounds holds the centre at 0 and the full size at 1, hence the factor of one half in the
    // rules below.
    Vector3 centre = (*record->fullBounds)[0];
    Vector3 size = (*record->fullBounds)[1];
    struct Rule
    {
        float cx, cy; // the centre's place, in half sizes
        px2dSpriteAnchor anchor;
    };
    // The box lies opposite its anchor: a box below the origin hangs from
    // its top edge.
    static const Rule kRules[] = {
        {0, -1, px2dSpriteAnchor::TopCenter},   {0, 0, px2dSpriteAnchor::Center},
        {0, 1, px2dSpriteAnchor::BottomCenter}, {-1, -1, px2dSpriteAnchor::TopRight},
        {-1, 0, px2dSpriteAnchor::CenterRight}, {-1, 1, px2dSpriteAnchor::BottomRight},
        {1, -1, px2dSpriteAnchor::TopLeft},     {1, 0, px2dSpriteAnchor::CenterLeft},
        {1, 1, px2dSpriteAnchor::BottomLeft},
    };
    bool matched = false;
    for (const Rule& rule : kRules)
    {
        // A box of size (2, 1) centred at (0, -0.5) fits cx 0 and cy -1, so its anchor is
        // TopCenter. Neighbouring targets lie half a size apart, far beyond the tolerance, so at
        // most one rule fits and their order does not matter.
        if (NearEnough(centre.x, rule.cx * size.x * 0.5f, size.x) &&
            NearEnough(centre.y, rule.cy * size.y * 0.5f, size.y))
        {
            anchor = rule.anchor;
            matched = true;
            break;
        }
    }
    if (!matched)
    {
        TavroEngine::Debug::LogError(String::Concat(String::New(kNoAnchorText), get_gameObject()->get_name(),
                                                    String::New(kNoAnchorSuffix)));
        anchor = px2dSpriteAnchor::Center;
    }
    // Dividing by the units per texel turns the box into source pixels. A width of 2 at 0.05 units
    // per texel and scale 3 becomes 2 / 0.05 * 3 = 120.
    dimensions = Vector2(size.x / record->unitsPerTexel.x * spriteScale.x,
                         size.y / record->unitsPerTexel.y * spriteScale.y);
    // The scale now lives in dimensions; left in place it would count twice, as FillGeometry
    // passes both to the builder. Clearing the flag keeps a later Build from converting again.
    spriteScale = Vector3(1, 1, 1);
    scaleDriven = false;
}

} // namespace game
