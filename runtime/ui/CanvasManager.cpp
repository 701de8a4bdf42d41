/*
 * Keeps the list of canvases and the renderers with pending changes, and drives the canvases
 * through the frame. Frame and camera hooks forward to free functions here; UpdateCanvases first
 * raises the managed will-render event and then runs UpdateCanvas on each listed canvas, which
 * recurses into its children. The shared manager exists between CanvasClassInitialize and
 * CanvasClassCleanup, and the placing and updating steps do nothing while it is null.
 */
#include "runtime/ui/CanvasManager.h"

#include <algorithm>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/gfxdevice/GfxPluginEvents.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRendering.h"
#include "runtime/player/FrameModules.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scripting/CoreScriptingClasses.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingLookups.h"
#include "runtime/scripting/ScriptingManager.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasBatchData.h"
#include "runtime/ui/CanvasRenderer.h"

namespace UI
{
namespace
{
CanvasManager* g_Manager = nullptr;

// The managed will-render event, looked up once and again whenever the
// managed classes are set up anew.
struct WillRenderMethod
{
    ScriptingMethodHandle method;
};
WillRenderMethod* g_WillRender = nullptr;
// Outlives the freed method record, so the class setup callbacks are registered once even when the
// record is built again.
bool g_WillRenderCallbacksRegistered = false;

void FreeWillRenderMethod()
{
    TavroDelete(g_WillRender, kMemScriptManager);
    g_WillRender = nullptr;
}

// Reuses an existing record, so a new setup of the managed classes replaces the handle in place.
void SetUpWillRenderMethod()
{
    if (g_WillRender == nullptr)
        g_WillRender = TavroNew<WillRenderMethod>(kMemScriptManager);
    // Without a script manager no script assembly is loaded, and an image
    // without the managed canvas class has no event to raise: only a class
    // that lacks the method is reported.
    const bool report = GetScriptingManagerPtr() != nullptr &&
                        ScriptingFindClassByName("TavroEngine.dll", "TavroEngine", "Canvas") != nullptr;
    g_WillRender->method =
        ScriptingMethodHandle(report ? ScriptingFindMethodOrLog("TavroEngine.dll", "TavroEngine", "Canvas",
                                                                "SendWillRenderCanvases")
                                     : ScriptingFindMethodByNames("TavroEngine.dll", "TavroEngine", "Canvas",
                                                                  "SendWillRenderCanvases"));
}

// A failed lookup is kept as well: the search is repeated only after the record is freed or the
// classes are set up again, so callers must test the handle.
ScriptingMethodHandle GetWillRenderMethod()
{
    if (g_WillRender == nullptr)
    {
        SetUpWillRenderMethod();
        if (!g_WillRenderCallbacksRegistered)
        {
            g_WillRenderCallbacksRegistered = true;
            RegisterScriptingClassSetupCallbacks(&SetUpWillRenderMethod, &FreeWillRenderMethod);
        }
    }
    return g_WillRender->method;
}

// Camera canvases go from far to near, so plane distance 100 comes before 10; overlay canvases go
// from low to high sorting order. World space canvases and pairs of different modes compare equal.
bool CanvasBefore(Canvas* a, Canvas* b)
{
    const CanvasRenderMode mode = a->GetEffectiveRenderMode();
    if (mode != b->GetEffectiveRenderMode())
        return false;
    if (mode == kScreenSpaceCamera)
        return a->GetPlaneDistance() > b->GetPlaneDistance();
    if (mode == kScreenSpaceOverlay)
        return a->GetSortingOrder() < b->GetSortingOrder();
    return false;
}

void EmitForStandaloneCamera(Camera& camera)
{
    EmitCanvasesForCamera(camera);
}

void ReleaseBuffersOnDeviceEvent(int eventKind, int)
{
    // The device's buffers go with it: canvases drop theirs while it still
    // runs and build new ones at their next update.
    if (eventKind == kGfxDeviceEventShutdown)
        ReleaseAllCanvasBatchBuffers();
}

void CanvasOnTransformChanged(Object* receiver, int, MessageData& data)
{
    // The handler is registered with kIntParameter, and the integer's bits are passed on as an
    // unsigned value.
    static_cast<Canvas*>(receiver)->OnTransformChanged(uint32_t(data.intValue));
}

void CanvasOnHierarchyChanged(Object* receiver, int, MessageData&)
{
    static_cast<Canvas*>(receiver)->OnCanvasHierarchyChanged();
}

} // namespace

namespace
{
// The canvases' steps of the frame.
class CanvasFrame final : public ICanvasFrame
{
public:
    void Update() override { UpdateCanvasRectTransforms(); }
    void UpdateCameraCanvases() override { PlaceCameraCanvases(); }
    void WillRender() override { UpdateCanvases(); }
    void PrepareWorldCanvases() override { EmitWorldCanvases(); }
    void PrepareCameraCanvases() override { EmitCameraCanvases(); }
    void RenderOverlays(int displayIndex) override { DrawOverlayCanvases(displayIndex); }
};

// Handed out by address in CanvasClassInitialize, hence an object of static lifetime.
CanvasFrame g_CanvasFrame;

// What a camera rendering on its own asks of the canvases.
class CameraCanvases final : public ICameraCanvases
{
public:
    // The UI:: qualifier is needed: without it the name would resolve to this method and the call
    // would recurse without end.
    void PlaceCameraCanvases() override { UI::PlaceCameraCanvases(); }
    void UpdateCanvases() override { UI::UpdateCanvases(); }
};

CameraCanvases g_CameraCanvases;
} // namespace

CanvasManager::CanvasManager() : m_Canvases(kMemRenderer) {}

CanvasManager::~CanvasManager() = default;

// Null before class initialization and after cleanup, so callers have to check.
CanvasManager* GetCanvasManagerPtr()
{
    return g_Manager;
}

// Overlay canvases are inserted in sorting order, behind those of equal order: adding 2 to 0, 2, 5
// gives 0, 2, 2, 5. Others are appended. Duplicates are not looked for, and RemoveCanvas erases
// one entry, so each add needs its own remove.
void CanvasManager::AddCanvas(Canvas& canvas)
{
    if (canvas.GetEffectiveRenderMode() != kScreenSpaceOverlay)
    {
        m_Canvases.push_back(&canvas);
        return;
    }
    const int16_t order = canvas.GetSortingOrder();
    Canvas** at = std::find_if(m_Canvases.begin(), m_Canvases.end(),
                               [order](Canvas* listed) { return listed->GetSortingOrder() > order; });
    m_Canvases.insert(at, &canvas);
}

void CanvasManager::RemoveCanvas(Canvas& canvas)
{
    Canvas** at = std::find(m_Canvases.begin(), m_Canvases.end(), &canvas);
    if (at != m_Canvases.end())
        m_Canvases.erase(at);
    // The pending set is keyed by the canvas's address, so it must go along with the canvas.
    m_DirtyRenderers.erase(&canvas);
}

bool CanvasManager::Contains(const Canvas& canvas) const
{
    return std::find(m_Canvases.begin(), m_Canvases.end(), &canvas) != m_Canvases.end();
}

void CanvasManager::SortCanvases()
{
    // Canvases of different modes compare equal, so the order is not a strict
    // weak one across modes: a partitioning sort may then step past the list,
    // a merging one never does.
    std::stable_sort(m_Canvases.begin(), m_Canvases.end(), &CanvasBefore);
}

// Returns the number of listed canvases, one past the last index, when the canvas is not in the
// list.
int CanvasManager::IndexOf(const Canvas& canvas) const
{
    const auto at = std::find(m_Canvases.begin(), m_Canvases.end(), &canvas);
    return int(at - m_Canvases.begin());
}

void CanvasManager::FlagAllForCollection()
{
    for (Canvas* canvas : m_Canvases)
        canvas->FlagHierarchyForRecollection();
}

// Queues a renderer under its canvas until ApplyDirtyRenderers runs. Requests for a null or
// inactive canvas are dropped, not deferred.
void CanvasManager::MarkRendererDirty(Canvas* canvas, CanvasRenderer& renderer)
{
    if (canvas == nullptr || canvas->GetGameObjectPtr() == nullptr || !canvas->GetGameObject().IsActive())
        return;
    m_DirtyRenderers[canvas].insert(&renderer);
}

// The queue holds plain pointers that ApplyDirtyRenderers dereferences, so a renderer must be
// taken out before it is destroyed.
void CanvasManager::UnmarkRenderer(Canvas* canvas, CanvasRenderer& renderer)
{
    if (canvas == nullptr)
        return;
    auto found = m_DirtyRenderers.find(canvas);
    if (found != m_DirtyRenderers.end())
        found->second.erase(&renderer);
}

bool CanvasManager::IsRendererDirty(Canvas* canvas, CanvasRenderer& renderer) const
{
    // Looks up with find, because indexing would create an entry. A null canvas is never queued
    // and so gives false.
    auto found = m_DirtyRenderers.find(canvas);
    return found != m_DirtyRenderers.end() && found->second.count(&renderer) != 0;
}

// Drops just the pending renderers; unlike RemoveCanvas, it leaves the canvas listed.
void CanvasManager::RemoveCanvasEntry(Canvas& canvas)
{
    m_DirtyRenderers.erase(&canvas);
}

void CanvasManager::ApplyDirtyRenderers(Canvas& canvas)
{
    auto found = m_DirtyRenderers.find(&canvas);
    if (found == m_DirtyRenderers.end())
        return;
    // Applying never queues a renderer, so the set stays as it is meanwhile.
    for (CanvasRenderer* renderer : found->second)
        renderer->ApplyPendingChanges();
    // Emptied only after all are applied, and the canvas's entry stays for the next changes.
    found->second.clear();
}

// Brings one canvas and its descendants up to date. The order matters: the rectangle comes first,
// then collection, which fills the instruction list, then the pending renderer changes, and last
// the batches built from that list.
void UpdateCanvas(Canvas& canvas, bool parentRectUpdated)
{
    WaitForCanvasBatchJob(canvas);
    bool rectUpdated = false;
    // A parent's new rectangle forces this one to be updated even if it is not dirty itself, and
    // rectUpdated carries that down to the children.
    if (parentRectUpdated || canvas.IsRectDirty())
    {
        canvas.UpdateCanvasRectTransform(true);
        canvas.ClearRectDirty();
        rectUpdated = true;
    }
    const float alpha = canvas.GetInheritedAlpha();
    CanvasInstructionList& list = canvas.GetInstructionList();
    if (list.IsFlagged(CanvasInstructionList::kRecollect))
        CollectInstructions(canvas);
    if (g_Manager != nullptr)
        g_Manager->ApplyDirtyRenderers(canvas);
    // Tested after collection because CollectInstructions raises this flag, so a new list is
    // batched in the same update.
    if (list.IsFlagged(CanvasInstructionList::kRebuildBatches))
    {
        RebuildParams params;
        params.notWorldSpace = canvas.GetEffectiveRenderMode() != kWorldSpace;
        params.bucketSize = canvas.GetEffectiveBucketSize();
        params.depthCellSize = canvas.GetDepthCellSize();
        // A fully faded canvas passes a count of 0 and so batches nothing, while its instructions
        // stay: 12 instructions at alpha 0 count as 0. The flag is lowered all the same, so it
        // must be raised again when alpha rises.
        const int count = alpha > 0.0f ? int(list.Instructions().size()) : 0;
        RebuildBatches(canvas, count, list.Instructions().data(), list.vertexTotal, list.indexTotal, params,
                       alpha);
        list.Unflag(CanvasInstructionList::kRebuildBatches);
        canvas.SetHierarchyBoundsDirtyUpwards();
    }
    // Fetched after collection, which sorts this array, so the children are updated in their
    // sorted order.
    const dynamic_array<Canvas*>& children = canvas.GetChildCanvases();
    for (uint64_t i = 0; i < children.size(); ++i)
        UpdateCanvas(*children[i], rectUpdated);
}

void UpdateCanvasRectTransforms()
{
    if (g_Manager == nullptr)
        return;
    const dynamic_array<Canvas*>& canvases = g_Manager->GetCanvases();
    // The size is read again on each pass, so the loop copes with a list that grows during the
    // call.
    for (uint64_t i = 0; i < canvases.size(); ++i)
        canvases[i]->UpdateCanvasRectTransform(false);
}

void PlaceCameraCanvases()
{
    if (g_Manager == nullptr)
        return;
    const dynamic_array<Canvas*>& canvases = g_Manager->GetCanvases();
    for (uint64_t i = 0; i < canvases.size(); ++i)
        if (canvases[i]->GetEffectiveRenderMode() == kScreenSpaceCamera)
            canvases[i]->PlaceInFrontOfCamera();
}

void UpdateCanvases()
{
    if (g_Manager == nullptr)
        return;
    // Raised before any canvas is updated, so changes scripts make in the event still reach this
    // update. A null handle skips it.
    if (ScriptingMethodHandle method = GetWillRenderMethod())
    {
        // A managed exception is logged by the invocation and stops nothing.
        ScriptingInvocation invocation(method);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
    const dynamic_array<Canvas*>& canvases = g_Manager->GetCanvases();
    for (uint64_t i = 0; i < canvases.size(); ++i)
        UpdateCanvas(*canvases[i], false);
}

bool RegisterCanvasCameraCallback()
{
    return GlobalCallbacks::Get().beforeStandaloneCameraRender.Register(&EmitForStandaloneCamera);
}

// Must name the same function as the registration, since that is how the entry is found.
void UnregisterCanvasCameraCallback()
{
    GlobalCallbacks::Get().beforeStandaloneCameraRender.Unregister(&EmitForStandaloneCamera);
}

// Searches all loaded canvas objects instead of the manager's list, so canvases that are not
// listed release their buffers too. It also works without a manager.
void ReleaseAllCanvasBatchBuffers()
{
    dynamic_array<Object*> canvases(kMemTempAlloc);
    FindObjectsOfType(Canvas::kClassID, canvases, false);
    for (Object* object : canvases)
        static_cast<Canvas*>(object)->ReleaseBatchBuffers();
}

void CanvasClassInitialize()
{
    AddMessageHandler(Canvas::kClassID, kOnTransformChanged, &CanvasOnTransformChanged,
                      MessageIdentifier::kIntParameter);
    AddMessageHandler(Canvas::kClassID, kOnCanvasHierarchyChanged, &CanvasOnHierarchyChanged, 0);
    InitializeCanvasPropertyNames();
    // An existing manager is kept, along with the canvases already listed in it.
    if (g_Manager == nullptr)
        g_Manager = TavroNew<CanvasManager>(kMemRenderer);
    SetCanvasFrame(&g_CanvasFrame);
    SetCameraCanvases(&g_CameraCanvases);
    RegisterCanvasCameraCallback();
    GlobalCallbacks::Get().gfxDeviceEvent.Register(&ReleaseBuffersOnDeviceEvent);
}

void CanvasClassCleanup()
{
    GlobalCallbacks::Get().gfxDeviceEvent.Unregister(&ReleaseBuffersOnDeviceEvent);
    TavroDelete(g_Manager, kMemRenderer);
    // The null pointer is what makes later frame steps return early instead of using the deleted
    // manager.
    g_Manager = nullptr;
    SetCameraCanvases(nullptr);
    UnregisterCanvasCameraCallback();
}
} // namespace UI
