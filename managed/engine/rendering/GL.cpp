/*
 * Passes immediate-mode drawing calls one by one to the engine and keeps no drawing state of its
 * own. The order is therefore up to the caller: vertices go between Begin and End, and each
 * PushMatrix is matched by a PopMatrix.
 */
#include "managed/engine/rendering/GL.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
Binding<void(int32_t)> s_Begin("TavroEngine.GL::Begin(System.Int32)");
Binding<void()> s_End("TavroEngine.GL::End()");
Binding<void(float, float, float)>
    s_Vertex3("TavroEngine.GL::Vertex3(System.Single,System.Single,System.Single)");
Binding<void(float, float)> s_TexCoord2("TavroEngine.GL::TexCoord2(System.Single,System.Single)");
Binding<void()> s_LoadOrtho("TavroEngine.GL::LoadOrtho()");
Binding<void()> s_PushMatrix("TavroEngine.GL::PushMatrix()");
Binding<void()> s_PopMatrix("TavroEngine.GL::PopMatrix()");

pravik::MethodInfo kGLMethods[] = {
    PRAVIK_METHOD(GL, Begin, kStaticMethod),     PRAVIK_METHOD(GL, End, kStaticMethod),
    PRAVIK_METHOD(GL, Vertex3, kStaticMethod),   PRAVIK_METHOD(GL, TexCoord2, kStaticMethod),
    PRAVIK_METHOD(GL, LoadOrtho, kStaticMethod), PRAVIK_METHOD(GL, PushMatrix, kStaticMethod),
    PRAVIK_METHOD(GL, PopMatrix, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(GL, {.image = kEngineImage,
                         .nameSpace = "TavroEngine",
                         .name = "GL",
                         .flags = pravik::kTypePublic | pravik::kTypeSealed,
                         .methods = kGLMethods});

// The mode is forwarded without a test here, so an invalid one is rejected behind the binding.
void GL::Begin(int32_t mode)
{
    s_Begin(mode);
}

void GL::End()
{
    s_End();
}

void GL::Vertex3(float x, float y, float z)
{
    s_Vertex3(x, y, z);
}

// In immediate-mode drawing a texture coordinate applies to the vertices that follow it, so call
// this before the Vertex3 it belongs to.
void GL::TexCoord2(float x, float y)
{
    s_TexCoord2(x, y);
}

// Replaces the current matrices, so save them with PushMatrix first if later drawing needs them.
void GL::LoadOrtho()
{
    s_LoadOrtho();
}

void GL::PushMatrix()
{
    s_PushMatrix();
}

void GL::PopMatrix()
{
    s_PopMatrix();
}

} // namespace TavroEngine
