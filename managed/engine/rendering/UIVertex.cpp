#include "managed/engine/rendering/UIVertex.h"

#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
constexpr uint32_t kRecordFlags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeSequentialLayout;

pravik::FieldInfo kUIVertexFields[] = {
    PRAVIK_FIELD(UIVertex, position, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, normal, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, color, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, uv0, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, uv1, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, tangent, pravik::kFieldPublic),
};
pravik::MethodInfo kUIVertexMethods[] = {
    PRAVIK_METHOD(UIVertex, get_simpleVert, pravik::kMethodPublic | pravik::kMethodStatic),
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
                                    .fields = kUIVertexFields,
                                    .methods = kUIVertexMethods});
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

UIVertex UIVertex::get_simpleVert()
{
    UIVertex vertex{};
    vertex.normal = Vector3(0.0f, 0.0f, -1.0f);
    vertex.color = Color32(255, 255, 255, 255);
    vertex.tangent = Vector4(1.0f, 0.0f, 0.0f, -1.0f);
    return vertex;
}

} // namespace TavroEngine
