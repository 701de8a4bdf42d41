#pragma once
// TavroEngine.GL: immediate-mode drawing. The caller makes a material pass
// current (Material.SetPass), saves the matrices, loads the orthographic
// projection and emits primitives vertex by vertex.
#include "platform/pravik/Registration.h"

namespace TavroEngine
{

class GL : public pravik::Object
{
    PRAVIK_OBJECT(GL, pravik::Object)
public:
    // The primitive codes of lines, triangles, triangle strip and quads.
    static constexpr int32_t LINES = 1;
    static constexpr int32_t TRIANGLES = 4;
    static constexpr int32_t TRIANGLE_STRIP = 5;
    static constexpr int32_t QUADS = 7;

    // Another mode raises "Invalid mode for GL.Begin".
    static void Begin(int32_t mode);
    static void End();
    static void Vertex3(float x, float y, float z);
    static void TexCoord2(float x, float y);
    // 0..1 on both axes over the viewport, identity view.
    static void LoadOrtho();
    // World, view and projection together, 15 saves deep.
    static void PushMatrix();
    static void PopMatrix();
};

} // namespace TavroEngine
