/*
 * Describes the vertex, character and line records to the runtime's type system and supplies the
 * static default vertex. Each field table lists members of one C++ struct, and the matching type
 * definition ties that table to a type name in the engine image. The statics at the end build on
 * one another, so their order matters.
 */
#include "managed/engine/rendering/UIVertex.h"

#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
// Shared by the three records. The sequential layout flag goes with the fixed sizes and offsets
// that the header asserts, so a field that is added or moved has to change in the struct, its
// table and the asserts together.
constexpr uint32_t kRecordFlags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeSequentialLayout;

pravik::FieldInfo kUIVertexFields[] = {
    PRAVIK_FIELD(UIVertex, position, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, normal, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, color, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, uv0, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, uv1, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, tangent, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(UIVertex, s_DefaultColor, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(UIVertex, s_DefaultTangent, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(UIVertex, simpleVert, pravik::kFieldPublic),
};
pravik::FieldInfo kUICharInfoFields[] = {
    PRAVIK_FIELD(UICharInfo, cursorPos, pravik::kFieldPublic),
    PRAVIK_FIELD(UICharInfo, charWidth, pravik::kFieldPublic),
};
pravik::FieldInfo kUILineInfoFields[] = {
    PRAVIK_FIELD(UILineInfo, startCharIdx, pravik::kFieldPublic),
    PRAVIK_FIELD(UILineInfo, height, pravik::kFieldPublic),
    PRAVIK_FIELD(UILineInfo, topY, pravik::kFieldPublic),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(UIVertex, {.image = kEngineImage,
                                    .nameSpace = "TavroEngine",
                                    .name = "UIVertex",
                                    .flags = kRecordFlags,
                                    .fields = kUIVertexFields});
PRAVIK_DEFINE_VALUE_TYPE(UICharInfo, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "UICharInfo",
                                      .flags = kRecordFlags,
                                      .fields = kUICharInfoFields});
PRAVIK_DEFINE_VALUE_TYPE(UILineInfo, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "UILineInfo",
                                      .flags = kRecordFlags,
                                      .fields = kUILineInfoFields});

Color32 UIVertex::s_DefaultColor = Color32(255, 255, 255, 255);
Vector4 UIVertex::s_DefaultTangent = Vector4(1.0f, 0.0f, 0.0f, -1.0f);
// Copies the two defaults above. Statics in one source file are initialised from top to bottom, so
// placed above them this vertex could pick up a zeroed colour and tangent. The designators must
// also keep the struct's declaration order, or C++ rejects them.
UIVertex UIVertex::simpleVert = {.position = Vector3(0.0f, 0.0f, 0.0f),
                                 .normal = Vector3(0.0f, 0.0f, -1.0f),
                                 .color = s_DefaultColor,
                                 .uv0 = Vector2(0.0f, 0.0f),
                                 .uv1 = Vector2(0.0f, 0.0f),
                                 .tangent = s_DefaultTangent};

} // namespace TavroEngine
