#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/gfxdevice/DynamicVBO.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/graphics/renderers/TrailStripVertices.h"

class Camera;

// The five colour keys of a trail, evenly spaced from the object (key 0) to
// the oldest sample (key 4); stored as "Gradient" with keys "m_Color[0]" to
// "m_Color[4]", each a packed colour (red lowest, alpha highest).
struct TrailGradient
{
    ColorRGBA keys[kTrailColorKeyCount];

    static const char* GetTypeString() { return "Gradient"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One sample of a trail: a world position and the game time it was taken.
struct TrailPoint
{
    Vector3f position;
    float time;
};

// What a trail's strip needs of the camera it is drawn for.
struct TrailCameraView
{
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    Matrix4x4f worldToClip;
    uint32_t cullingMask;
};
// What a trail asks of the camera library above it: the view of a camera
// (null: the camera rendering now), false when there is none. The camera
// library installs its implementation at start-up; the interface's own
// answer is no camera, so nothing is drawn.
class ITrailCameraViews
{
public:
    virtual ~ITrailCameraViews() = default;

    virtual bool GetCameraView(Camera*, TrailCameraView&) { return false; }
};
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetTrailCameraViews(ITrailCameraViews* views);

// Leaves a camera-facing ribbon behind a moving object: samples its position
// when it has moved far enough, forgets samples older than m_Time, and draws
// the strip from the object through the samples. The strip is built per camera
// by jobs into one dynamic-buffer chunk shared by all visible trails and kept
// while the camera's view stays the same.
class TrailRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(TrailRenderer, Renderer, 96)
    DECLARE_OBJECT_SERIALIZE()
public:
    TrailRenderer(MemLabelId label, ObjectCreationMode mode);
    ~TrailRenderer() override;

    void Reset() override;
    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;

    bool CanBatch() const override { return true; }
    void Render(int subsetIndex, const VertexChannelBindings* channels) override;
    void RenderMultiple(const RenderBatch& batch, const VertexChannelBindings* channels) override;

    void OnTransformChanged();
    // One frame of the trail at game time now: expiry, sampling when moved,
    // the autodestruction check, and the next frame's visit.
    void UpdateTrail(float now);

    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; }
    void SetWidths(float start, float end)
    {
        m_StartWidth = start;
        m_EndWidth = end;
    }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct; }
    const TrailGradient& GetColors() const { return m_Colors; }

    int GetSampleCount() const { return m_Count; }
    int GetRingSize() const { return int(m_Points.size()); }
    uint64_t GetRingCapacity() const { return m_Points.capacity(); }
    // Sample i, 0 the newest.
    const TrailPoint& GetSample(int i) const;
    const DynamicVBOChunkHandle& GetChunk() const { return m_Chunk; }
    uint32_t GetChunkByteOffset() const { return m_ChunkByteOffset; }

    // The visible-renderer callback of trails: builds the strips the camera's
    // view does not have yet into one chunk.
    static void BuildVisibleTrailGeometry(BaseRenderer* const* renderers, int32_t count, Camera* camera);

private:
    void AddSample(const Vector3f& position, float now);

    float m_Time = 0.0f;
    float m_StartWidth = 1.0f;
    float m_EndWidth = 1.0f;
    TrailGradient m_Colors;
    float m_MinVertexDistance = 0.0f;
    bool m_Autodestruct = false;

    bool m_Moved = false;
    bool m_Armed = false;
    dynamic_array<TrailPoint> m_Points;
    int m_Head = 0;
    int m_Tail = 0;
    int m_Count = 0;
    Vector3f m_BoundsMin{0, 0, 0};
    Vector3f m_BoundsMax{0, 0, 0};

    DynamicVBOChunkHandle m_Chunk;
    uint32_t m_ChunkByteOffset = 0;
    uint32_t m_ChunkCullingMask = 0;
    float m_ChunkWorldToClip[16] = {};
};

void TrailRendererClassInitialize();
void TrailRendererClassCleanup();
