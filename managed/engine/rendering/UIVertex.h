#pragma once
// The value records of canvas geometry and text layout, the same bytes as
// the engine's: one vertex (60 bytes), one caret place and one line of
// generated text (12 bytes each).
#include <cstddef>
#include <cstdint>

#include "managed/engine/math/Color32.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "managed/engine/math/Vector4.h"

namespace TavroEngine
{

struct UIVertex
{
    Vector3 position; // byte 0
    Vector3 normal;   // byte 12
    Color32 color;    // byte 24
    Vector2 uv0;      // byte 28
    Vector2 uv1;      // byte 36
    Vector4 tangent;  // byte 44

    // Set once, before any use, by the class's static initializer.
    static Color32 s_DefaultColor;   // opaque white
    static Vector4 s_DefaultTangent; // (1, 0, 0, -1)
    static UIVertex simpleVert;      // at the origin facing -z, default colour and tangent, zero uvs
};
PRAVIK_VALUE_TYPE(UIVertex);
static_assert(sizeof(UIVertex) == 60 && offsetof(UIVertex, color) == 24 && offsetof(UIVertex, uv0) == 28 &&
              offsetof(UIVertex, uv1) == 36 && offsetof(UIVertex, tangent) == 44);

struct UICharInfo
{
    Vector2 cursorPos;
    float charWidth;
};
PRAVIK_VALUE_TYPE(UICharInfo);
static_assert(sizeof(UICharInfo) == 12);

struct UILineInfo
{
    int32_t startCharIdx;
    int32_t height;
    float topY;
};
PRAVIK_VALUE_TYPE(UILineInfo);
static_assert(sizeof(UILineInfo) == 12);

} // namespace TavroEngine
