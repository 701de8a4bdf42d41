/*
 * Keeps three fixed-depth matrix stacks and copies the device's view, world and projection
 * matrices to and from them. GLPushMatrix saves all three without changing the device, while
 * GLPopMatrix lowers the stacks and writes their tops back. The stacks move together, so they
 * normally hold equal counts.
 */
#include "runtime/gfxdevice/MatrixStack.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GfxDevice.h"

namespace
{
MatrixStack g_WorldStack;
MatrixStack g_ViewStack;
MatrixStack g_ProjectionStack;
} // namespace

void MatrixStack::Reset()
{
    m_Count = 1;
    m_Matrices[0] = Matrix4x4f::identity;
}

void MatrixStack::Push(const Matrix4x4f& matrix)
{
    if (m_Count >= kMaxDepth)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    // The matrix goes into the current top entry, and the raised count then protects it: from
    // count 1, entry 0 is written and the count becomes 2. Pop brings it back as the top.
    m_Matrices[m_Count - 1] = matrix;
    ++m_Count;
}

void MatrixStack::Pop()
{
    if (m_Count <= 1)
    {
        ErrorString("Matrix stack empty");
        return;
    }
    --m_Count;
}

MatrixStack& GetWorldMatrixStack()
{
    return g_WorldStack;
}

MatrixStack& GetViewMatrixStack()
{
    return g_ViewStack;
}

MatrixStack& GetProjectionMatrixStack()
{
    return g_ProjectionStack;
}

void ResetGLMatrixStacks()
{
    g_WorldStack.Reset();
    g_ViewStack.Reset();
    g_ProjectionStack.Reset();
}

void GLPushMatrix(GfxDevice& device)
{
    g_ViewStack.Push(device.GetViewMatrix());
    g_WorldStack.Push(device.GetWorldMatrix());
    g_ProjectionStack.Push(device.GetProjectionMatrix());
}

void GLPopMatrix(GfxDevice& device)
{
    g_WorldStack.Pop();
    g_ViewStack.Pop();
    g_ProjectionStack.Pop();
    device.SetViewMatrix(g_ViewStack.GetTop());
    device.SetWorldMatrix(g_WorldStack.GetTop());
    device.SetProjectionMatrix(g_ProjectionStack.GetTop());
}
