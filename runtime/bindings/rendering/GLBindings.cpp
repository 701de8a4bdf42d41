// Natives of the managed TavroEngine.GL and TavroEngine.Gizmos.
#include "runtime/bindings/rendering/ImmediatePass.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/MatrixStack.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/shaders/RenderTargetHelpers.h"

namespace
{
// The script's primitive codes and the device primitives they draw.
struct GLMode
{
    // The number a script passes to GL.Begin. It is matched exactly and is not the value of the
    // device's own enumerator.
    int32_t scriptMode;
    GfxPrimitiveType primitive;
};
// The codes have gaps, so they are searched for and not used as an index: 4 finds triangles, while
// 2 finds nothing and makes GL_Begin raise.
constexpr GLMode kGLModes[] = {
    {1, kPrimitiveLines},
    {4, kPrimitiveTriangles},
    {5, kPrimitiveTriangleStrip},
    {7, kPrimitiveQuads},
};

constexpr float kOrthoNear = -1.0f;
constexpr float kOrthoFar = 100.0f;

// Like the other GL natives, it does nothing when there is no current device.
void GL_Vertex3(float x, float y, float z)
{
    if (GfxDevice* device = CurrentGfxDevice())
        device->ImmediateVertex(x, y, z);
}
void GL_TexCoord2(float x, float y)
{
    if (GfxDevice* device = CurrentGfxDevice())
        device->ImmediateTexCoordAll(x, y, 0.0f);
}
void GL_Begin(int32_t mode)
{
    const GLMode* found = nullptr;
    for (const GLMode& row : kGLModes)
        if (row.scriptMode == mode)
            found = &row;
    // An unknown mode is refused before the pass or the device is touched. The raise must not
    // return, as the row is dereferenced below.
    if (found == nullptr)
        ScriptingRaiseEngineException("Invalid mode for GL.Begin");
    // Bound by reference so that the reset below clears the shared pass itself, not a copy. A
    // shader ID of 0 means there is no shader to look up.
    ImmediatePass& pass = GetImmediatePass();
    // A pass whose shader is gone (destroyed or reloaded) is no longer current.
    if (pass.shaderID != 0 && FindLiveObjectByInstanceID(pass.shaderID) == nullptr)
        pass = ImmediatePass();
    // The channels are read after the reset, so those of a vanished shader never reach the device.
    if (GfxDevice* device = CurrentGfxDevice())
        device->ImmediateBegin(found->primitive, pass.channels);
}
void GL_End()
{
    if (GfxDevice* device = CurrentGfxDevice())
        device->ImmediateEnd();
}
void GL_LoadOrtho()
{
    if (GfxDevice* device = CurrentGfxDevice())
        LoadFullScreenOrthoMatrix(*device, kOrthoNear, kOrthoFar);
}
void GL_PushMatrix()
{
    if (GfxDevice* device = CurrentGfxDevice())
        GLPushMatrix(*device);
}
void GL_PopMatrix()
{
    if (GfxDevice* device = CurrentGfxDevice())
        GLPopMatrix(*device);
}

// The player draws no gizmos: every call is accepted and does nothing.
void Gizmos_DrawCube(const void*, const void*) {}
// One empty function can serve both setters because it never looks at its argument.
void Gizmos_SetValue(const void*) {}

const ScriptingBindingEntry kGLBindings[] = {
    TAVRO_BINDING(GL, Vertex3),   TAVRO_BINDING(GL, TexCoord2), TAVRO_BINDING(GL, Begin),
    TAVRO_BINDING(GL, End),       TAVRO_BINDING(GL, LoadOrtho), TAVRO_BINDING(GL, PushMatrix),
    TAVRO_BINDING(GL, PopMatrix),
};
// Written out by hand since several script names share one function, which the macro's one-to-one
// naming does not allow. The casts drop the signatures, so the compiler cannot check them against
// the managed side.
const ScriptingBindingEntry kGizmosBindings[] = {
    {"TavroEngine.Gizmos::INTERNAL_CALL_DrawWireCube", reinterpret_cast<const void*>(&Gizmos_DrawCube)},
    {"TavroEngine.Gizmos::INTERNAL_CALL_DrawCube", reinterpret_cast<const void*>(&Gizmos_DrawCube)},
    {"TavroEngine.Gizmos::INTERNAL_set_color", reinterpret_cast<const void*>(&Gizmos_SetValue)},
    {"TavroEngine.Gizmos::INTERNAL_set_matrix", reinterpret_cast<const void*>(&Gizmos_SetValue)},
};
} // namespace

ScriptingBindingTable GetGLBindings()
{
    return {kGLBindings, int(sizeof(kGLBindings) / sizeof(kGLBindings[0]))};
}

ScriptingBindingTable GetGizmosBindings()
{
    return {kGizmosBindings, int(sizeof(kGizmosBindings) / sizeof(kGizmosBindings[0]))};
}
