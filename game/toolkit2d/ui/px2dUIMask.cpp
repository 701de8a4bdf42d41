/*
 * Builds a flat quad mesh, and if wanted a thin box collider, from the size, anchor and depth of
 * the mask. Rebuild is the centre: it finds or makes the components, has FillQuad write the mesh,
 * then fits the collider to the mesh's bounds. The fields are not watched, so a change to them
 * shows only after Rebuild; ResizeBy calls it itself.
 */
#include "game/toolkit2d/ui/px2dUIMask.h"
#include "game/plugins/Live.h"

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Bounds.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/rendering/Mesh.h"

namespace game
{

namespace
{
using TavroEngine::Bounds;
using TavroEngine::Mesh;
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

pravik::FieldInfo kMaskFields[] = {
    PRAVIK_FIELD(px2dUIMask, anchor, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIMask, size, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIMask, depth, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIMask, makeCollider, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIMask, meshFilterRef, kRunTime),
    PRAVIK_FIELD(px2dUIMask, colliderRef, kRunTime),
    PRAVIK_STATIC_FIELD(px2dUIMask, quadUvs, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(px2dUIMask, quadIndices, pravik::kFieldPrivate),
};
pravik::MethodInfo kMaskMethods[] = {
    PRAVIK_CTOR(px2dUIMask, kPublicMethod),
    PRAVIK_METHOD(px2dUIMask, Rebuild, kPublicMethod),
    PRAVIK_METHOD(px2dUIMask, ResizeBy, kPublicMethod),
    PRAVIK_METHOD(px2dUIMask, MeshFilterComponent, kPublicMethod),
    PRAVIK_METHOD(px2dUIMask, ColliderComponent, kPublicMethod),
    PRAVIK_METHOD(px2dUIMask, Start, kPrivateMethod),
    PRAVIK_METHOD(px2dUIMask, OnDestroy, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(
    px2dUIMask, {.image = kGameImage, .name = "px2dUIMask", .fields = kMaskFields, .methods = kMaskMethods});

// Shared by all masks and filled together by the first Ctor, so one null check covers both.
pravik::Array<Vector2>* px2dUIMask::quadUvs = nullptr;
pravik::Array<int32_t>* px2dUIMask::quadIndices = nullptr;

void px2dUIMask::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    anchor = px2dSpriteAnchor::Center;
    size = Vector2(1, 1);
    depth = 1.0f;
    makeCollider = true;
    if (quadUvs == nullptr)
    {
        quadUvs = pravik::Array<Vector2>::New({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
        // Two triangles, both wound the same way seen from the camera (-z).
        quadIndices = pravik::Array<int32_t>::New({0, 3, 1, 2, 3, 0});
    }
}

// Position of the quad's lower left corner relative to the object: size (4, 2) with a pivot of
// (0.5, 0.5) gives (-2, -1).
Vector2 px2dUIMask::AnchorOffset(px2dSpriteAnchor anchor, Vector2 size)
{
    const Vector2 pivot = PivotFraction(anchor);
    return Vector2(-pivot.x * size.x, -pivot.y * size.y);
}

Vector2 px2dUIMask::PivotFraction(px2dSpriteAnchor anchor)
{
    const int32_t value = int32_t(anchor);
    if (value < 0 || value > 8)
        return Vector2(0, 0);
    // Anchor values run row by row from the lower left, three to a row: 5 gives column 2 and row
    // 1, so (1, 0.5). Values outside 0 to 8 fall back to the lower left corner.
    return Vector2(0.5f * float(value % 3), 0.5f * float(value / 3));
}

// Looks the component up again if the cached one is missing or destroyed, so a failed search is
// retried on the next call.
TavroEngine::MeshFilter* px2dUIMask::MeshFilterComponent()
{
    if (!Live(meshFilterRef))
        meshFilterRef = GetComponent<TavroEngine::MeshFilter>();
    return meshFilterRef;
}

TavroEngine::BoxCollider* px2dUIMask::ColliderComponent()
{
    if (!Live(colliderRef))
        colliderRef = GetComponent<TavroEngine::BoxCollider>();
    return colliderRef;
}

void px2dUIMask::FillQuad(Mesh* mesh)
{
    const Vector2 o = AnchorOffset(anchor, size);
    const float w = size.x, h = size.y;
    // Corner order is lower left, lower right, upper left, upper right; quadUvs and quadIndices
    // rely on it. Vertices are set before the triangles that index them.
    mesh->set_vertices(
        pravik::Array<Vector3>::New({Vector3(o.x, o.y, -depth), Vector3(o.x + w, o.y, -depth),
                                     Vector3(o.x, o.y + h, -depth), Vector3(o.x + w, o.y + h, -depth)}));
    mesh->set_uv(quadUvs);
    mesh->set_triangles(quadIndices);
    Bounds bounds;
    bounds.SetMinMax(Vector3(o.x, o.y, 0), Vector3(o.x + w, o.y + h, 0));
    mesh->set_bounds(bounds);
}

void px2dUIMask::Rebuild()
{
    TavroEngine::MeshFilter* filter = MeshFilterComponent();
    if (!Live(filter)) // a bare object: the quad needs a filter to live in
        filter = meshFilterRef = get_gameObject()->AddComponent<TavroEngine::MeshFilter>();
    Mesh* mesh = filter->get_sharedMesh();
    // An existing mesh is refilled in place; a new one is made only when the filter has none.
    if (!Live(mesh))
    {
        mesh = pravik::New<Mesh>();
        mesh->MarkDynamic();
        mesh->set_hideFlags(TavroEngine::HideFlags(52));
        FillQuad(mesh);
        filter->set_mesh(mesh);
    }
    else
        FillQuad(mesh);

    TavroEngine::BoxCollider* collider = ColliderComponent();
    if (!makeCollider)
    {
        if (Live(collider))
            Object::DestroyImmediate(collider);
        // Cleared so that turning makeCollider on later adds a new collider.
        colliderRef = nullptr;
        return;
    }
    if (!Live(collider))
        collider = colliderRef = get_gameObject()->AddComponent<TavroEngine::BoxCollider>();
    const Bounds bounds = mesh->get_bounds();
    // The bounds are flat at z = 0, while the vertices sit at -depth, so z is set by hand.
    collider->set_center(Vector3(bounds.get_center().x, bounds.get_center().y, -depth));
    collider->set_size(Vector3(bounds.get_size().x, bounds.get_size().y, kColliderThickness));
}

// Moves the lower left edges by minDelta and the upper right ones by maxDelta, in local space,
// shifting the object so that the untouched edges stay put. Size (2, 2), centred, with maxDelta
// (2, 0): grown is (4, 2), a is (-1, -1), the new corner offset (-2, -1), so p is (1, 0) and the
// left edge remains at -1.
void px2dUIMask::ResizeBy(Vector3 minDelta, Vector3 maxDelta)
{
    const Vector3 old(size.x, size.y, 0);
    const Vector2 fraction = PivotFraction(anchor);
    const Vector3 a(-(fraction.x * old.x), -(fraction.y * old.y), 0);
    const Vector3 grown = old + maxDelta - minDelta;
    // A side of zero length has no ratio to scale by, so the division is skipped.
    const float sx = TavroEngine::Mathf::NearlyEqual(old.x, 0.0f) ? 0.0f : grown.x * a.x / old.x;
    const float sy = TavroEngine::Mathf::NearlyEqual(old.y, 0.0f) ? 0.0f : grown.y * a.y / old.y;
    const Vector3 p = a + minDelta - Vector3(sx, sy, 0);
    TavroEngine::Transform* transform = get_transform();
    transform->set_position(transform->TransformPoint(Vector3(p.x, p.y, 0)));
    size = Vector2(grown.x, grown.y);
    Rebuild();
}

// The mesh is an object of its own and does not go away with the component, so it is destroyed
// here.
void px2dUIMask::OnDestroy()
{
    TavroEngine::MeshFilter* filter = MeshFilterComponent();
    if (Live(filter) && Live(filter->get_sharedMesh()))
        Object::Destroy(filter->get_sharedMesh());
}

} // namespace game
