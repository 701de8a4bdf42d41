/*
 * Gives render-loop code fixed camera answers: the matrices are computed once in the constructor,
 * the getters return them or constants, and Clear goes straight to the device. The target texture
 * is the one thing that can change after construction, through SetTarget.
 */
#pragma once

#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/graphics/renderloop/RenderLoop.h"

// A camera for render-loop tests on a real device: at (0, 0, -distance)
// looking along +z with a square perspective view, clearing to one colour.
class LiveRenderLoopCamera : public RenderLoopCamera
{
public:
    LiveRenderLoopCamera(GfxDevice& device, int size, float distance, float fieldOfView)
        : m_Device(device), m_Size(size), m_Distance(distance)
    {
        m_WorldToCamera = Matrix4x4f::identity;
        // View space looks down -z, so z is negated and then shifted: with distance 5, a point at
        // world z 0 lands at -5, and the camera's own position at 0.
        m_WorldToCamera.Get(2, 2) = -1.0f;
        m_WorldToCamera.Get(2, 3) = -distance;
        m_Projection.SetPerspective(fieldOfView, 1.0f, 0.3f, 100.0f);
    }

    const Matrix4x4f& GetWorldToCameraMatrix() const override { return m_WorldToCamera; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    Vector3f GetCameraPosition() const override { return Vector3f(0, 0, -m_Distance); }
    RectInt GetPixelRectRounded() const override { return RectInt{0, 0, m_Size, m_Size}; }
    bool GetOrthographic() const override { return false; }
    int32_t GetTransparencySortMode() const override { return 0; }
    int32_t GetOpaqueSortMode() const override { return 0; }
    uint32_t GetClearFlags() const override { return 2; }
    int32_t GetTargetTextureID() const override { return 0; }
    // Near and far must match the planes given to SetPerspective above.
    float GetNear() const override { return 0.3f; }
    float GetFar() const override { return 100.0f; }
    RenderTexture* GetCurrentTargetTexture() const override { return m_Target; }
    void SetTarget(RenderTexture* target) { m_Target = target; }
    void Clear(bool colorOnly) override
    {
        // Written as fractions of 255 so that an 8-bit target without sRGB conversion reads back
        // exactly 32, 64, 96.
        const float color[4] = {32 / 255.0f, 64 / 255.0f, 96 / 255.0f, 1.0f};
        m_Device.Clear(colorOnly ? kGfxClearColor : kGfxClearColor | kGfxClearDepth | kGfxClearStencil, color,
                       1.0f, 0);
    }
    void RenderSkybox() override {}
    void SetupRenderWithFreshParams(PassApplyContext&, uint32_t) override {}

private:
    // Held by reference, so the device must outlive the camera.
    GfxDevice& m_Device;
    int m_Size;
    float m_Distance;
    Matrix4x4f m_WorldToCamera;
    Matrix4x4f m_Projection;
    RenderTexture* m_Target = nullptr;
};
