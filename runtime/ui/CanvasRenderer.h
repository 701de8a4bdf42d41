#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/graphics/mesh/SharedMeshData.h"
#include "runtime/scene/Component.h"
#include "runtime/ui/CanvasInstructionList.h"

class Material;
class Mesh;
class Texture;

namespace UI
{
class Canvas;

// Changes a renderer keeps until its canvas applies them to its instructions.
enum CanvasRendererChanges : uint16_t
{
    kChangedWorldBounds = 0x001,
    kChangedMatrix = 0x002,
    kChangedLocalBounds = 0x004,
    kChangedMaterials = 0x008,
    kChangedClipRect = 0x010,
    kChangedMesh = 0x020,
    kChangedColor = 0x040,
    kChangedGroupAlpha = 0x080,
    kChangedOrder = 0x100,
    kChangedCull = 0x200,
    kChangedCleared = 0x400,
    // Bits 0x001, 0x002 and 0x010 ask for a batch rebuild only with this one.
    kChangedNeedsRebuild = 0x800,
};

// The per-element component through which a UI element hands its mesh,
// materials, texture, colour and clip rectangle to its canvas. It records what
// changed and queues itself; the canvas applies the changes once a frame.
class CanvasRenderer : public Component
{
    DECLARE_OBJECT_CLASS(CanvasRenderer, Component, 222)
    DECLARE_OBJECT_SERIALIZE()
public:
    CanvasRenderer(MemLabelId label, ObjectCreationMode mode);
    ~CanvasRenderer() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void CheckConsistency() override;
    uint32_t QueryMessageInterest() override;
    bool HasClassWideMessageInterest() const override { return true; }
    void WillDestroyComponent() override;

    // ---- what scripts set
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void EnableRectClipping(const Rectf& rect);
    void DisableRectClipping();
    bool GetRectClipping() const { return m_RectClipping; }
    const Rectf& GetClipRect() const { return m_ClipRect; }
    void SetHasPopInstruction(bool value);
    bool GetHasPopInstruction() const { return m_HasPopInstruction; }
    int GetMaterialCount() const { return int(m_Materials.size()); }
    void SetMaterialCount(int count);
    // False (with the logged error) for an index outside the list.
    bool SetMaterial(Material* material, int index);
    int GetPopMaterialCount() const { return int(m_PopMaterials.size()); }
    void SetPopMaterialCount(int count);
    bool SetPopMaterial(Material* material, int index);
    int32_t GetMaterialID(int index) const { return m_Materials[uint64_t(index)]; }
    void SetTexture(Texture* texture);
    uint32_t GetTextureID() const { return m_TextureID; }
    bool GetAlphaOnlyTexture() const { return m_AlphaOnly; }
    void SetMesh(Mesh* mesh);
    void Clear();
    bool GetCull() const { return m_Cull; }
    void SetCull(bool cull);
    int32_t GetAbsoluteDepth() const { return m_MainHandle.IsBound() ? m_MainHandle.absoluteDepth : -1; }
    bool GetHasMoved() const { return (m_PendingChanges & 0x407) != 0; }

    // ---- the canvas side
    uint16_t GetPendingChanges() const { return m_PendingChanges; }
    Canvas* GetCanvas() const { return m_Canvas; }
    void SetCanvas(Canvas* canvas);
    void AttachToCanvas(Canvas& canvas, bool pop);
    void ApplyPendingChanges();
    void SetCanvasMoved() { m_CanvasMoved = true; }
    const InstructionHandle& GetMainHandle() const { return m_MainHandle; }
    const InstructionHandle& GetPopHandle() const { return m_PopHandle; }
    InstructionHandle& GetMainHandleInternal() { return m_MainHandle; }
    InstructionHandle& GetPopHandleInternal() { return m_PopHandle; }
    int32_t GetVertexContribution() const { return m_VertexContribution; }
    int32_t GetIndexContribution() const { return m_IndexContribution; }
    const MinMaxAABB& GetLocalBounds() const { return m_LocalBounds; }

    // ---- native messages
    void OnTransformChanged(uint32_t bits);
    void OnCanvasGroupChanged();
    void OnCanvasHierarchyChanged();

private:
    void AddChanges(uint16_t bits);
    void MarkDirty();
    void RecomputeTotals();
    void DetachHandles();
    void ApplyTo(RenderInstruction& instruction, CanvasInstructionList& list, bool pop, uint16_t bits);

    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    SharedMeshData* m_MeshData = nullptr;
    MinMaxAABB m_LocalBounds = EmptyCanvasBounds();
    dynamic_array<SubMesh> m_SubMeshes;
    dynamic_array<int32_t> m_Materials;
    dynamic_array<int32_t> m_PopMaterials;
    uint32_t m_TextureID = 0;
    float m_TexelSize[2] = {};
    float m_TextureSize[2] = {};
    bool m_AlphaOnly = false;
    uint16_t m_PendingChanges = 0;
    bool m_Cull = false;
    bool m_RectClipping = false;
    Rectf m_ClipRect;
    bool m_HasPopInstruction = false;
    Canvas* m_Canvas = nullptr;
    int32_t m_VertexContribution = 0;
    int32_t m_IndexContribution = 0;
    bool m_CanvasMoved = false;
    InstructionHandle m_MainHandle;
    InstructionHandle m_PopHandle;
};

// The renderer's inherited alpha: the canvas groups between its transform and
// its canvas's.
float GetRendererGroupAlpha(CanvasRenderer& renderer);
} // namespace UI
