#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/graphics/mesh/SharedMeshData.h"

class ShaderPropertySheet;

namespace UI
{
struct RenderInstruction;

// One sub-mesh of one instruction, flattened for sorting and batching. What
// the depth grid and the sort read of every record lies in its first two
// lines: their passes over many records read no more.
struct alignas(16) RenderRecord
{
    int32_t materialID = 0;
    uint32_t textureID = 0;
    int32_t index = 0; // position after combining
    int32_t depth = 0; // from AssignDepths
    alignas(16) float overlapMin[4] = {};
    alignas(16) float overlapMax[4] = {};
    bool alphaOnly = false;
    bool rectClipping = false;
    bool nestedCanvas = false;
    bool flat = true;
    bool cull = false;
    bool visible = false;
    MinMaxAABB worldBounds;
    Rectf clipRect;
    ColorRGBAf color;
    float alpha = 1.0f;
    float texelSize[2] = {};
    float textureSize[2] = {};
    SharedMeshData* meshData = nullptr; // one reference held while visible
    SubMesh subMesh;
    Matrix4x4f matrix;
};

// One draw of the canvas with one material; its sub-batches differ in texture,
// clip rectangle or alpha mode.
struct CanvasBatch
{
    bool nestedCanvas = false;
    uint32_t materialInstanceID = 0;
    uint32_t firstSubBatch = 0;
    uint32_t subBatchCount = 0;
};

// A draw range of the canvas buffers with its property sheet (owned by the
// slot, reused on every rebuild).
struct SubBatch
{
    ShaderPropertySheet* sheet = nullptr;
    DrawRange range;
};

// What the geometry job writes for one sorted record.
struct GeometryItem
{
    SharedMeshData* meshData = nullptr;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    Matrix4x4f matrix;
    ColorRGBAf color;
    uint32_t baseVertex = 0; // of its sub-batch
    bool valid = false;
};

// Totals of a conversion.
struct RecordTotals
{
    int32_t records = 0;
    int32_t vertices = 0;
    int32_t indices = 0;
    // Sub-meshes left out because their ranges leave their mesh data.
    int32_t skipped = 0;
    MinMaxAABB bounds;
};

// Builds the records of instructions [first, first + count) into out (8 slots
// an instruction), visible ones only, packed; returns their totals.
// nonWorld: the canvas is not in world space (empty 2-D bounds are invisible).
RecordTotals ConvertInstructions(const RenderInstruction* instructions, int first, int count, bool nonWorld,
                                 RenderRecord* out);

// Gives every record its depth (see the source), then sorts by depth,
// material, texture and index.
void AssignDepths(RenderRecord* records, int count, int32_t cellSize);

// Whether a record may join a sub-batch (or share a depth) opened by another.
bool RecordsBatchCompatible(const RenderRecord& first, const RenderRecord& other);

// Where BuildBatches writes: the batch list, the growing sub-batch slots and
// how many of them are used, and the union of the batched bounds.
struct BatchOutput
{
    dynamic_array<CanvasBatch>* batches = nullptr;
    dynamic_array<SubBatch>* subBatches = nullptr;
    int32_t subBatchCount = 0;
    MinMaxAABB bounds;
};

// Cuts sorted records into batches and sub-batches (at most 65535 vertices
// each) and writes one geometry item per record.
void BuildBatches(const RenderRecord* records, GeometryItem* items, int count, uint8_t canvasAlpha8,
                  bool linearColorSpace, BatchOutput& output);

// The four sheet property names ("_MainTex", "_TextureSampleAdd",
// "_UseClipRect", "_ClipRect").
void InitializeCanvasPropertyNames();
} // namespace UI
