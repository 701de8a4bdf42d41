#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/ui/CanvasBatching.h"

class Camera;
class IndexBuffer;
class VertexBuffer;
class VertexDeclaration;

namespace UI
{
class Canvas;
struct RenderInstruction;

// One canvas's batches and the device buffers they draw from.
struct CanvasBatchData
{
    CanvasBatchData();
    ~CanvasBatchData();
    CanvasBatchData(const CanvasBatchData&) = delete;
    CanvasBatchData& operator=(const CanvasBatchData&) = delete;

    dynamic_array<CanvasBatch> batches;
    dynamic_array<SubBatch> subBatches;
    int32_t subBatchCount = 0;
    MinMaxAABB bounds;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    uint32_t vertexStride = 60;
    VertexDeclaration* declaration = nullptr;
    JobHandle batchFence;
    uint32_t geometryJobHandle = 0;
    // The buffers' byte sizes (they only grow).
    uint32_t vertexBufferBytes = 0;
    uint32_t indexBufferBytes = 0;
    // Items the geometry job found pointing outside their mesh (drawn as
    // nothing); reported once a canvas.
    std::atomic<int32_t> skippedItems{0};
    bool reportedSkippedItems = false;
    // The jobs' records and geometry items, kept from one rebuild to the next
    // (they only grow): a rebuild waits for the last one's jobs first.
    RenderRecord* records = nullptr;
    GeometryItem* items = nullptr;
    int32_t scratchCapacity = 0;

    void ReleaseScratch();
};

struct RebuildParams
{
    bool notWorldSpace = true;
    float bucketSize = 0.1f;
    int32_t depthCellSize = 1;
};

// Starts the job chain that turns the instructions into batches and fills the
// canvas buffers (count 0: the canvas draws nothing this time).
void RebuildBatches(Canvas& canvas, int count, const RenderInstruction* instructions, int32_t vertexTotal,
                    int32_t indexTotal, const RebuildParams& params, float alpha);
// Waits for the canvas's batch jobs and then its geometry job.
void WaitForCanvasJobs(Canvas& canvas);
void WaitForCanvasBatchJob(Canvas& canvas);
// Deletes the canvas's buffers and batches; the batch renderers emitted from
// them are told first and draw nothing after.
void ReleaseBatchData(Canvas& canvas);

void DrawOverlayCanvas(Canvas& canvas);
void EmitIntermediateRenderers(Canvas& canvas, Camera* camera, uint16_t& counter, bool fromCameraCallback);

// The frame hooks' bodies.
void DrawOverlayCanvases(int display);
void EmitCameraCanvases();
void EmitWorldCanvases();
void EmitCanvasesForCamera(Camera& camera);

// The vertex the canvas buffers hold (channel mask 0x9F).
constexpr uint32_t kCanvasVertexChannels = 0x9F;
constexpr uint32_t kCanvasVertexStride = 60;
} // namespace UI
