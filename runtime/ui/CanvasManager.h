#pragma once

#include <map>
#include <set>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/LabelAllocator.h"

class Camera;

namespace UI
{
class Canvas;
class CanvasRenderer;

// The canvases drawn on their own (roots and nested canvases that override
// sorting) in draw order, and per canvas the renderers with pending changes.
class CanvasManager
{
public:
    using RendererSet =
        std::set<CanvasRenderer*, std::less<CanvasRenderer*>, LabelAllocator<CanvasRenderer*, kMemRenderer>>;
    using DirtyMap = std::map<Canvas*, RendererSet, std::less<Canvas*>,
                              LabelAllocator<std::pair<Canvas* const, RendererSet>, kMemRenderer>>;

    CanvasManager();
    ~CanvasManager();
    CanvasManager(const CanvasManager&) = delete;
    CanvasManager& operator=(const CanvasManager&) = delete;

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    bool Contains(const Canvas& canvas) const;
    void SortCanvases();
    int IndexOf(const Canvas& canvas) const;
    void FlagAllForCollection();
    void MarkRendererDirty(Canvas* canvas, CanvasRenderer& renderer);
    void UnmarkRenderer(Canvas* canvas, CanvasRenderer& renderer);
    void RemoveCanvasEntry(Canvas& canvas);
    void ApplyDirtyRenderers(Canvas& canvas);
    bool IsRendererDirty(Canvas* canvas, CanvasRenderer& renderer) const;

    const dynamic_array<Canvas*>& GetCanvases() const { return m_Canvases; }

private:
    dynamic_array<Canvas*> m_Canvases;
    DirtyMap m_DirtyRenderers;
};

// Made by the Canvas class's initialisation, gone at its clean-up (null outside).
CanvasManager* GetCanvasManagerPtr();

// The per-frame update of one canvas and its children (see the source).
void UpdateCanvas(Canvas& canvas, bool parentRectUpdated);

// The frame hooks.
void UpdateCanvasRectTransforms();
void PlaceCameraCanvases();
void UpdateCanvases();

// The camera callback of stand-alone renders, and its registration (false,
// with the logged error, when the callback list is full).
bool RegisterCanvasCameraCallback();
void UnregisterCanvasCameraCallback();

// The canvas module's release of device buffers: every live canvas drops its
// batch data and rebuilds at its next update.
void ReleaseAllCanvasBatchBuffers();

// Class set-up of the three canvas classes, called by the class registry.
void CanvasClassInitialize();
void CanvasClassCleanup();
void CanvasRendererClassInitialize();
void CanvasGroupClassInitialize();
} // namespace UI
