#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/graphics/mesh/SharedMeshData.h"

namespace UI
{
class Canvas;
class CanvasInstructionList;

// The most sub-meshes (and so materials) one canvas element draws.
constexpr int kMaxCanvasSubMeshes = 8;

// Where a renderer's instruction lives: the list (null while unbound), the
// instruction's position, the handle's slot in the list's handle array and the
// depth the last collection gave it.
struct InstructionHandle
{
    CanvasInstructionList* list = nullptr;
    int32_t instructionIndex = -1;
    int32_t handleIndex = -1;
    int32_t absoluteDepth = -1;

    bool IsBound() const { return list != nullptr; }
    void Reset() { *this = InstructionHandle(); }
};

// An empty box: +inf minimum, -inf maximum.
MinMaxAABB EmptyCanvasBounds();

// One drawn element (or one nested canvas's marker) as the batch jobs read it.
struct alignas(16) RenderInstruction
{
    int32_t materials[kMaxCanvasSubMeshes] = {};
    SubMesh subMeshes[kMaxCanvasSubMeshes];
    int32_t subMeshCount = 0;
    uint32_t textureID = 0;
    float texelSize[2] = {};
    float textureSize[2] = {};
    SharedMeshData* meshData = nullptr; // one reference held
    int32_t index = 0;
    Matrix4x4f matrix = Matrix4x4f::identity; // element to canvas
    MinMaxAABB localBounds = EmptyCanvasBounds();
    MinMaxAABB worldBounds = EmptyCanvasBounds(); // in canvas space
    // (min x, min y, -max x, -max y) and (max x, max y, -min x, -min y) of the
    // world bounds: a record overlaps another when every lane of one is
    // smaller than the same lane of the other's second vector.
    alignas(16) float overlapMin[4] = {};
    alignas(16) float overlapMax[4] = {};
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float alpha = 1.0f; // inherited canvas group alpha
    Rectf clipRect;
    bool alphaOnly = false;
    bool rectClipping = false;
    bool nestedCanvas = false;
    bool flat = true;
    bool cull = false;

    // The world bounds through the matrix, the overlap vectors and the flat flag.
    void SetWorldBounds(const MinMaxAABB& world);
};

// A canvas's render instructions in hierarchy order, the handles bound to them
// and what the canvas must redo before it draws.
class CanvasInstructionList
{
public:
    enum Flags : uint16_t
    {
        kRebuildBatches = 2,
        kRecollect = 4,
    };

    CanvasInstructionList();
    ~CanvasInstructionList();
    CanvasInstructionList(const CanvasInstructionList&) = delete;
    CanvasInstructionList& operator=(const CanvasInstructionList&) = delete;

    // A new instruction with the defaults; its position.
    int AppendInstruction();
    // Appends an instruction and binds the handle to it and to a new slot.
    void BindHandle(InstructionHandle& handle);
    // Unbinds the handle (releasing its instruction's mesh reference), leaving
    // a null slot and the instruction in place until the next collection.
    void DetachHandle(InstructionHandle& handle);
    // Unbinds every handle, drops every mesh reference, empties both arrays.
    void Clear();
    // The same, and the arrays' memory goes.
    void Release();

    void Flag(uint16_t flags) { m_Flags = uint16_t(m_Flags | flags); }
    void Unflag(uint16_t flags) { m_Flags = uint16_t(m_Flags & ~flags); }
    bool IsFlagged(uint16_t flags) const { return (m_Flags & flags) != 0; }
    uint16_t GetFlags() const { return m_Flags; }

    Matrix4x4f& ReferenceMatrix() { return m_ReferenceMatrix; }
    const Matrix4x4f& ReferenceMatrix() const { return m_ReferenceMatrix; }
    dynamic_array<RenderInstruction>& Instructions() { return m_Instructions; }
    const dynamic_array<RenderInstruction>& Instructions() const { return m_Instructions; }
    const dynamic_array<InstructionHandle*>& Handles() const { return m_Handles; }
    bool IsEmpty() const { return m_Instructions.empty(); }

    int32_t vertexTotal = 0;
    int32_t indexTotal = 0;

private:
    Matrix4x4f m_ReferenceMatrix = Matrix4x4f::identity;
    dynamic_array<InstructionHandle*> m_Handles;
    dynamic_array<RenderInstruction> m_Instructions;
    uint16_t m_Flags = 0;
};

// The collection pass: rebuilds the canvas's list from its hierarchy, sorts
// its child canvases and numbers the absolute depths.
void CollectInstructions(Canvas& canvas);

// Releases one mesh reference an instruction or renderer holds.
void ReleaseCanvasMeshData(SharedMeshData*& meshData);
} // namespace UI
