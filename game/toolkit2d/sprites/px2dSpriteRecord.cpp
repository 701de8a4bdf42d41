/*
 * Describes a sprite record, its collider paths, attach points and enumerations to the pravik
 * runtime, and implements the few methods those records have. The name, field and method tables in
 * the unnamed namespace feed the PRAVIK_DEFINE macros below them, so a table and the declaration
 * in the header have to change together. A record starts out through Ctor, which leaves its name
 * and bounds null. IsUsable and the two bounds getters therefore need those filled in first.
 */
#include "game/toolkit2d/sprites/px2dSpriteRecord.h"

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Throw.h"

namespace game
{

namespace
{
using TavroEngine::Bounds;
using TavroEngine::Vector3;

// The numbers repeat the enumerators' values in the header, whose grid rule depends on them:
// CenterRight is 5, giving column 5 % 3 = 2 (right) and row 5 / 3 = 1 (middle).
const pravik::EnumValue kAnchorNames[] = {
    {"BottomLeft", 0},  {"BottomCenter", 1}, {"BottomRight", 2}, {"CenterLeft", 3}, {"Center", 4},
    {"CenterRight", 5}, {"TopLeft", 6},      {"TopCenter", 7},   {"TopRight", 8},
};
const pravik::EnumValue kRotationNames[] = {{"Upright", 0}, {"Rotated", 1}, {"RotatedAlt", 2}};
const pravik::EnumValue kPhysicsNames[] = {{"Physics3D", 0}, {"Physics2D", 1}};
const pravik::EnumValue kColliderNames[] = {{"Unspecified", 0}, {"Disabled", 1}, {"Box", 2}, {"Shape", 3}};

pravik::FieldInfo kPathFields[] = {PRAVIK_FIELD(px2dColliderPath2D, points, pravik::kFieldPublic)};
pravik::MethodInfo kPathMethods[] = {PRAVIK_CTOR(px2dColliderPath2D, kPublicMethod)};

pravik::FieldInfo kAttachFields[] = {
    PRAVIK_FIELD(px2dAttachPointRecord, name, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dAttachPointRecord, position, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dAttachPointRecord, angle, pravik::kFieldPublic),
};
pravik::MethodInfo kAttachMethods[] = {
    PRAVIK_CTOR(px2dAttachPointRecord, kPublicMethod),
    PRAVIK_METHOD(px2dAttachPointRecord, CopyFrom, kPublicMethod),
    PRAVIK_METHOD(px2dAttachPointRecord, SameAs, kPublicMethod),
};

// Shortens the entries of the table below to the field name alone, and is undefined right after
// it.
#define RECORD_FIELD(field) PRAVIK_FIELD(px2dSpriteRecord, field, pravik::kFieldPublic)
// A field added to the record needs an entry here too, or the class metadata will not list it.
pravik::FieldInfo kRecordFields[] = {
    RECORD_FIELD(spriteName),
    RECORD_FIELD(trimmedBounds),
    RECORD_FIELD(fullBounds),
    RECORD_FIELD(unitsPerTexel),
    RECORD_FIELD(vertexPositions),
    RECORD_FIELD(vertexNormals),
    RECORD_FIELD(vertexTangents),
    RECORD_FIELD(vertexUvs),
    RECORD_FIELD(unitUvs),
    RECORD_FIELD(triangleIndices),
    RECORD_FIELD(sourceMaterial),
    RECORD_FIELD(activeMaterial),
    RECORD_FIELD(materialIndex),
    RECORD_FIELD(editorSourceName),
    RECORD_FIELD(editorRegion),
    RECORD_FIELD(rotation),
    RECORD_FIELD(irregularGeometry),
    RECORD_FIELD(physicsKind),
    RECORD_FIELD(colliderKind),
    RECORD_FIELD(colliderShapes),
    RECORD_FIELD(colliderPoints),
    RECORD_FIELD(colliderTrianglesFront),
    RECORD_FIELD(colliderTrianglesMirrored),
    RECORD_FIELD(colliderConvex),
    RECORD_FIELD(colliderSmooth),
    RECORD_FIELD(polygonPaths2D),
    RECORD_FIELD(edgePaths2D),
    RECORD_FIELD(attachPointList),
};
#undef RECORD_FIELD
// The static NewQuadIndices has no entry, so it is reached from C++ only and not described in the
// metadata.
pravik::MethodInfo kRecordMethods[] = {
    PRAVIK_CTOR(px2dSpriteRecord, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteRecord, IsUsable, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteRecord, GetBounds, kPublicMethod),
    PRAVIK_METHOD(px2dSpriteRecord, GetFullBounds, kPublicMethod),
};

// Shared by both getters: element 0 is the centre and element 1 the full size, not a maximum
// corner. Centre (1, 2, 0) with size (4, 2, 0) spans x from -1 to 3 and y from 1 to 3.
Bounds BoundsOf(pravik::Array<Vector3>* pair)
{
    pravik::NotNull(pair);
    // Checked once before both reads through Data(); elements past the second are ignored.
    if (pair->Length() < 2)
        pravik::ThrowIndexOutOfRange();
    return Bounds(pair->Data()[0], pair->Data()[1]);
}
} // namespace

// The enumBase of int32_t here and in the next three definitions matches the underlying type the
// header gives each enumeration.
PRAVIK_DEFINE_ENUM(px2dSpriteAnchor, {.image = kGameImage,
                                      .name = "px2dSpriteAnchor",
                                      .enumBase = &pravik::ClassOf<int32_t>,
                                      .enumValues = kAnchorNames});
PRAVIK_DEFINE_ENUM(px2dSpriteRotation, {.image = kGameImage,
                                        .name = "px2dSpriteRotation",
                                        .enumBase = &pravik::ClassOf<int32_t>,
                                        .enumValues = kRotationNames});
PRAVIK_DEFINE_ENUM(px2dSpritePhysicsKind, {.image = kGameImage,
                                           .name = "px2dSpritePhysicsKind",
                                           .enumBase = &pravik::ClassOf<int32_t>,
                                           .enumValues = kPhysicsNames});
PRAVIK_DEFINE_ENUM(px2dSpriteColliderKind, {.image = kGameImage,
                                            .name = "px2dSpriteColliderKind",
                                            .enumBase = &pravik::ClassOf<int32_t>,
                                            .enumValues = kColliderNames});
PRAVIK_DEFINE_CLASS(px2dColliderPath2D, {.image = kGameImage,
                                         .name = "px2dColliderPath2D",
                                         .flags = kSerializable,
                                         .fields = kPathFields,
                                         .methods = kPathMethods});
PRAVIK_DEFINE_CLASS(px2dAttachPointRecord, {.image = kGameImage,
                                            .name = "px2dAttachPointRecord",
                                            .flags = kSerializable,
                                            .fields = kAttachFields,
                                            .methods = kAttachMethods});
PRAVIK_DEFINE_CLASS(px2dSpriteRecord, {.image = kGameImage,
                                       .name = "px2dSpriteRecord",
                                       .flags = kSerializable,
                                       .fields = kRecordFields,
                                       .methods = kRecordMethods});

void px2dAttachPointRecord::CopyFrom(px2dAttachPointRecord* other)
{
    pravik::NotNull(other);
    // Copies the reference, so both records then share one string object; position and angle are
    // copied by value.
    name = other->name;
    position = other->position;
    angle = other->angle;
}

bool px2dAttachPointRecord::SameAs(px2dAttachPointRecord* other)
{
    pravik::NotNull(other);
    // The comparison stops at the first difference. As the angles are compared as plain floats, 0
    // and 360 degrees count as different.
    return System::String::Equals(name, other->name) && position == other->position && angle == other->angle;
}

pravik::Array<int32_t>* px2dSpriteRecord::NewQuadIndices()
{
    // The triangles are (0, 3, 1) and (2, 3, 0), sharing the diagonal from bottom-left to
    // top-right. Both run clockwise with x to the right and y up, so reordering one alone would
    // make the two halves face opposite ways. Each call builds a new array, so changing one
    // record's indices leaves other records alone.
    return pravik::Array<int32_t>::New({0, 3, 1, 2, 3, 0});
}

void px2dSpriteRecord::Ctor()
{
    // The empty arrays let code loop over these lists on a new record without a null test.
    unitUvs = pravik::Array<TavroEngine::Vector2>::New(0);
    colliderShapes = pravik::Array<px2dColliderPath2D*>::New(0);
    polygonPaths2D = pravik::Array<px2dColliderPath2D*>::New(0);
    edgePaths2D = pravik::Array<px2dColliderPath2D*>::New(0);
    attachPointList = pravik::Array<px2dAttachPointRecord*>::New(0);
    triangleIndices = NewQuadIndices();
}

bool px2dSpriteRecord::IsUsable()
{
    // A record fresh from Ctor still has a null name, so it raises here instead of returning
    // false.
    return pravik::NotNull(spriteName)->Length() > 0;
}

TavroEngine::Bounds px2dSpriteRecord::GetBounds()
{
    return BoundsOf(trimmedBounds);
}

TavroEngine::Bounds px2dSpriteRecord::GetFullBounds()
{
    return BoundsOf(fullBounds);
}

} // namespace game
