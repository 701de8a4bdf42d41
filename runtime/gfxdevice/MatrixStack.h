#pragma once

#include "runtime/foundation/math/Matrix4x4f.h"

class GfxDevice;

// A stack of 16 matrices. Push stores below the new top, so after n pushes the
// saved matrices occupy entries 0..n-1 and the count is n + 1: at most 15
// pushes fit. Overfull and empty stacks report and stay unchanged.
class MatrixStack
{
public:
    static constexpr int kMaxDepth = 16;

    MatrixStack() { Reset(); }

    // Count 1, entry 0 the identity.
    void Reset();
    void Push(const Matrix4x4f& matrix);
    void Pop();
    const Matrix4x4f& GetTop() const { return m_Matrices[m_Count - 1]; }
    int GetCount() const { return m_Count; }

private:
    Matrix4x4f m_Matrices[kMaxDepth];
    int m_Count;
};

// The process-wide world, view and projection stacks behind the scripting
// API's GL matrix push and pop. Main thread only.
MatrixStack& GetWorldMatrixStack();
MatrixStack& GetViewMatrixStack();
MatrixStack& GetProjectionMatrixStack();
void ResetGLMatrixStacks();

// Saves the device's view, world and projection matrices.
void GLPushMatrix(GfxDevice& device);
// Pops the three stacks, then sets the view, world and projection matrices from
// their tops, the view first because setting it resets the world matrix.
void GLPopMatrix(GfxDevice& device);
