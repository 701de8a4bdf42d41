/*
 * Keeps a UI canvas attached to the right owner, sizes and places it for its render mode, and
 * marks its instructions for recollection when something changes. A canvas that is a root or
 * overrides sorting is listed in the CanvasManager; another nested canvas is listed in its
 * parent's m_ChildCanvases. Transform and hierarchy messages lead to FindParentCanvas, which
 * leaves the old owner, stores the new parent and enters the new owner, in that order. Render
 * mode, scale and bucket size are read from the root, and bounds are gathered from the children on
 * demand.
 */
#include "runtime/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/scene/SceneQueries.h"
#include "runtime/scene/TagManager.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/ScreenManager.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/CanvasManager.h"
#include "runtime/ui/CanvasRenderer.h"
#include "runtime/ui/RectTransformUtility.h"

namespace UI
{
namespace
{
constexpr float kMinimumScale = 1e-4f;
constexpr float kLoadedMinimumScaleFactor = 0.001f;
// Never saved and hidden: the default material belongs to the process.
constexpr int kDefaultMaterialHideFlags = 61;

RectTransform* OwnRectTransform(const Component& component)
{
    return dynamic_object_cast<RectTransform>(ComponentTransform(component));
}

// A canvas that is not in the list is no error, so callers need not check first.
void RemoveFrom(dynamic_array<Canvas*>& list, Canvas* canvas)
{
    Canvas** at = std::find(list.begin(), list.end(), canvas);
    if (at != list.end())
        list.erase(at);
}

void NotifyRenderersCanvasMoved(Transform& transform, Canvas& canvas)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // The walk stops at another canvas, leaving out that canvas's own renderer and everything
    // below it.
    Canvas* own = static_cast<Canvas*>(gameObject->FindComponentExact(Canvas::kClassID));
    if (own != nullptr && own != &canvas)
        return;
    if (CanvasRenderer* renderer =
            static_cast<CanvasRenderer*>(gameObject->FindComponentExact(CanvasRenderer::kClassID)))
        renderer->SetCanvasMoved();
    for (int i = 0; i < transform.GetChildCount(); ++i)
        NotifyRenderersCanvasMoved(*transform.GetChild(i), canvas);
}
} // namespace

Transform* ComponentTransform(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransform() : nullptr;
}

// Uses the sRGB decoding curve below 1 and a plain 2.2 power above it. For example 0.5 gives about
// 0.214 and 2.0 gives about 4.59. Negative input takes the linear branch, which keeps pow away
// from a negative base.
float CanvasGammaToLinear(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

// Multiplies the alphas of the enabled groups from the first transform up to, but not including,
// the second; a null end walks to the top of the hierarchy. Groups of 0.5 and 0.8 with a start of
// 0.5 give 0.2.
float GroupAlpha(Transform* from, Transform* to, float start)
{
    float product = 1.0f;
    for (Transform* t = from; t != nullptr && t != to; t = t->GetParent())
    {
        GameObject* gameObject = t->GetGameObjectPtr();
        CanvasGroup* group =
            gameObject != nullptr
                ? static_cast<CanvasGroup*>(gameObject->FindComponentExact(CanvasGroup::kClassID))
                : nullptr;
        if (group == nullptr || !group->GetEnabled())
            continue;
        // The group's own alpha counts even when it ignores its parents; what it cuts off is
        // everything above it, including the start value, so an ignoring group of 0.5 with nothing
        // below it yields 0.5 whatever the start.
        product *= group->GetAlpha();
        if (group->GetIgnoreParentGroups())
            return product;
    }
    return product * start;
}

// Remembers the material by instance ID, not by pointer, so one that has since been destroyed
// fails the lookup and is created again instead of being used through a dangling address. A failed
// creation leaves the ID alone, and the next call tries again.
Material* GetDefaultCanvasMaterial()
{
    static int32_t s_Material = 0;
    if (Material* cached = dynamic_object_cast<Material>(InstanceIDToObject(s_Material)))
        return cached;
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = GetScriptMapper())
        shader = mapper->FindShader(EngineString("UI/Default"));
    // A mapper that is absent or does not know the shader leads to the error shader.
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    Material* material = Material::CreateMaterial(shader, kDefaultMaterialHideFlags);
    if (material == nullptr)
        return nullptr;
    material->SetName("Default UI Material");
    s_Material = material->GetInstanceID();
    return material;
}

IMPLEMENT_OBJECT_CLASS(Canvas, &CanvasClassInitialize, nullptr, &CanvasClassCleanup)
IMPLEMENT_OBJECT_SERIALIZE(Canvas)

Canvas::Canvas(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ChildCanvases(kMemRenderer)
{
}

Canvas::~Canvas() = default;

template <class TransferFunction> void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera", 0x800);
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Transfer(m_SortingBucketNormalizedSize, "m_SortingBucketNormalizedSize");
    // The order of these calls and the place of the alignment are part of the stored layout, so
    // moving a field changes how binary data is read.
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", 1);
}
INSTANTIATE_OBJECT_TRANSFER(Canvas)

// ---- lifecycle

void Canvas::ReleaseOnMainThread()
{
    // A canvas deleted while still enabled on an active game object (a level
    // whose hierarchy was damaged, so that its destruction never deactivated
    // it) leaves the canvas list and its parent as a disabled one does:
    // nothing may keep its address.
    SyncManagerMembership(false);
    // Nor may a canvas it is still the parent of (one that outlives it, for
    // the same reason) go on naming it.
    for (Canvas* child : m_ChildCanvases)
        if (child != nullptr && child->m_ParentCanvas == this)
            child->m_ParentCanvas = nullptr;
    // Cleared only after the loop above, which needs the list to reach the children that still
    // point here.
    m_ChildCanvases.clear();
    m_Instructions.Release();
    ReleaseBatchData(*this);
    Super::ReleaseOnMainThread();
}

void Canvas::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    FlagForRecollectAndRebuild();
    if ((awakeMode & 5) != 0 && IsActiveAndEnabled())
    {
        // The flag is set before the broadcast, so handlers that run during it already find the
        // rectangle marked as dirty.
        m_RectDirty = true;
        SendToHierarchy(kOnRectTransformDimensionsChange);
    }
    if ((awakeMode & 0xD) != 0)
        UpdateSortingLayerRank();
}

// Brings the fields and the lists back into agreement after values were written directly, without
// the setters: the scale is raised to its minimum, and the canvas is moved to the list that
// m_OverrideSorting calls for.
void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    m_ScaleFactor = std::max(m_ScaleFactor, kLoadedMinimumScaleFactor);
    CanvasManager* manager = GetCanvasManagerPtr();
    if (m_ParentCanvas != nullptr && manager != nullptr)
    {
        dynamic_array<Canvas*>& siblings = m_ParentCanvas->m_ChildCanvases;
        // Being in the parent's list is the record of how the canvas was last attached. Comparing
        // it with m_OverrideSorting shows whether the flag changed behind the setter's back; when
        // they agree nothing moves.
        const bool listed = std::find(siblings.begin(), siblings.end(), this) != siblings.end();
        if (m_OverrideSorting && listed)
        {
            RemoveFrom(siblings, this);
            if (!manager->Contains(*this))
                manager->AddCanvas(*this);
        }
        else if (!m_OverrideSorting && !listed)
        {
            manager->RemoveCanvas(*this);
            siblings.push_back(this);
            m_ParentCanvas->m_Instructions.Flag(CanvasInstructionList::kRecollect);
        }
    }
    if (manager != nullptr && GetEffectiveRenderMode() == kScreenSpaceOverlay)
        manager->SortCanvases();
    // The layout code needs a RectTransform, so an object with a plain transform or none is given
    // one here. A canvas that has no game object is left as it is.
    if (GameObject* gameObject = GetGameObjectPtr();
        gameObject != nullptr && OwnRectTransform(*this) == nullptr)
    {
        EngineString error;
        AddComponentWithRequirements(*gameObject, RectTransform::kClassID, nullptr, error);
    }
    SendToHierarchy(kOnCanvasHierarchyChanged);
    FlagForRecollectAndRebuild();
}

uint32_t Canvas::QueryMessageInterest()
{
    return kTransformChangedInterest;
}

// The canvas first enters the manager as if it were a root. When the broadcast leads to
// OnCanvasHierarchyChanged, FindParentCanvas may then move it into a parent's list.
void Canvas::AddToManager()
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->AddCanvas(*this);
    SendToHierarchy(kOnCanvasHierarchyChanged);
    UpdateReferenceMatrix();
    FlagForRecollectAndRebuild();
    // Tested after the broadcast, since that is where the parent can be found and set.
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->m_Instructions.Flag(CanvasInstructionList::kRecollect);
}

void Canvas::RemoveFromManager()
{
    // This reads m_ParentCanvas to know which list to leave, so the pointer may be cleared only
    // afterwards.
    LeaveParentOrManager();
    SendToHierarchy(kOnCanvasHierarchyChanged);
    m_ParentCanvas = nullptr;
    // The wait must stay ahead of the release, so that the instruction list is not freed while the
    // batch job is running.
    WaitForCanvasBatchJob(*this);
    m_Instructions.Release();
}

void Canvas::ReleaseBatchBuffers()
{
    ReleaseBatchData(*this);
    FlagForRecollectAndRebuild();
}

// ---- hierarchy

bool Canvas::IsActiveAndEnabled() const
{
    return IsAddedToManager();
}

Canvas* Canvas::GetRootCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return canvas;
}

// Stops at the nearest canvas that overrides sorting, or at the root if none does. With A over B
// over C and only B overriding, C and B give B while A gives A.
Canvas* Canvas::GetSortingRoot()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverrideSorting)
        canvas = canvas->m_ParentCanvas;
    return canvas;
}

Canvas* Canvas::GetPixelPerfectRoot()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return canvas;
}

Camera* Canvas::GetCamera()
{
    return m_Camera.Get();
}

void Canvas::SetCamera(Camera* camera)
{
    m_Camera = camera;
}

// The root decides the mode for all canvases nested in it, and their own m_RenderMode is not
// consulted. Camera mode without a camera falls back to overlay, so a caller that gets
// kScreenSpaceCamera knows the root had a camera at that moment.
CanvasRenderMode Canvas::GetEffectiveRenderMode()
{
    Canvas* root = GetRootCanvas();
    const int32_t mode = root->m_RenderMode;
    if (mode == kScreenSpaceCamera && root->GetCamera() == nullptr)
        return kScreenSpaceOverlay;
    return mode > kScreenSpaceCamera ? kWorldSpace : CanvasRenderMode(mode);
}

// A stored size of zero means the default of 0.1, so depth cells do not shrink to nothing.
float Canvas::GetEffectiveBucketSize()
{
    const float bucket = GetRootCanvas()->m_SortingBucketNormalizedSize;
    return bucket == 0.0f ? 0.1f : bucket;
}

// Finds the nearest active canvas above this one and attaches to it. The search begins at the
// parent transform, so the canvas cannot find itself.
void Canvas::FindParentCanvas()
{
    Canvas* found = nullptr;
    Transform* own = ComponentTransform(*this);
    for (Transform* t = own != nullptr ? own->GetParent() : nullptr; t != nullptr;)
    {
        GameObject* gameObject = t->GetGameObjectPtr();
        Canvas* candidate = gameObject != nullptr
                                ? static_cast<Canvas*>(FindComponentInParents(*gameObject, kClassID))
                                : nullptr;
        if (candidate == nullptr)
            break;
        if (candidate->IsActiveAndEnabled())
        {
            found = candidate;
            break;
        }
        // An inactive canvas cannot be a parent, so the search goes on above it: with C under an
        // inactive B under an active A, C is attached to A.
        Transform* candidateTransform = ComponentTransform(*candidate);
        t = candidateTransform != nullptr ? candidateTransform->GetParent() : nullptr;
    }
    // Hierarchy messages may arrive often and repeatedly; an unchanged parent ends the work here,
    // before lists or flags are touched.
    if (found == m_ParentCanvas)
        return;

    // Bounds include those of the children, so the ancestors on both the old and the new side go
    // stale. The old chain has to be walked while m_ParentCanvas still names it.
    m_HierarchyBoundsDirty = true;
    for (Canvas* c = m_ParentCanvas; c != nullptr; c = c->m_ParentCanvas)
        c->m_HierarchyBoundsDirty = true;
    for (Canvas* c = found; c != nullptr; c = c->m_ParentCanvas)
        c->m_HierarchyBoundsDirty = true;
    // Leaving works on the old parent and entering on the new one, so the assignment must stay
    // between the two calls.
    LeaveParentOrManager();
    m_ParentCanvas = found;
    EnterParentOrManager();
    UpdateReferenceMatrix();
    FlagForRecollectAndRebuild();
}

// Undoes EnterParentOrManager and must see the same m_ParentCanvas and m_OverrideSorting that were
// in force on entry; otherwise it would look in the wrong list.
void Canvas::LeaveParentOrManager()
{
    CanvasManager* manager = GetCanvasManagerPtr();
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (manager != nullptr)
            manager->RemoveCanvas(*this);
        return;
    }
    RemoveFrom(m_ParentCanvas->m_ChildCanvases, this);
    m_ParentCanvas->m_Instructions.Flag(CanvasInstructionList::kRecollect);
    if (manager != nullptr)
        manager->RemoveCanvasEntry(*this);
}

void Canvas::EnterParentOrManager()
{
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (CanvasManager* manager = GetCanvasManagerPtr(); manager != nullptr && !manager->Contains(*this))
            manager->AddCanvas(*this);
        return;
    }
    // Unlike the manager branch, this does not test for an entry already there. The canvas must
    // have left its former owner first, or it would be listed twice.
    m_ParentCanvas->m_ChildCanvases.push_back(this);
    m_ParentCanvas->m_Instructions.Flag(CanvasInstructionList::kRecollect);
}

// Flags this canvas and climbs through those with an empty instruction list, ending at the first
// that has instructions, which is flagged too. If C is empty and its parent B is not, C and B are
// flagged and B's parent A is not.
void Canvas::FlagUpwardsForRecollection()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
    {
        canvas->m_Instructions.Flag(CanvasInstructionList::kRecollect);
        if (!canvas->m_Instructions.IsEmpty())
            break;
    }
}

// Reaches only canvases in the child lists; a nested canvas that overrides sorting is kept in the
// manager instead and is not visited.
void Canvas::FlagHierarchyForRecollection()
{
    m_Instructions.Flag(CanvasInstructionList::kRecollect);
    for (Canvas* child : m_ChildCanvases)
        child->FlagHierarchyForRecollection();
}

// ---- setters

void Canvas::SetScaleFactor(float value)
{
    Canvas* root = GetRootCanvas();
    // NaN would pass through std::max unchanged and never compare equal to the stored scale, so it
    // is dropped before either.
    if (std::isnan(value))
        return;
    value = std::max(value, kMinimumScale);
    if (value == root->m_ScaleFactor)
        return;
    root->m_ScaleFactor = value;
    // The rectangle is resized before the broadcast, so that receivers read the new size.
    root->UpdateCanvasRectTransform(true);
    root->SendToHierarchy(kOnRectTransformDimensionsChange);
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas* root = GetRootCanvas();
    value = std::max(value, kMinimumScale);
    if (value == root->m_ReferencePixelsPerUnit)
        return;
    root->m_ReferencePixelsPerUnit = value;
    root->SendToHierarchy(kOnRectTransformDimensionsChange);
}

void Canvas::SetOverrideSorting(bool value)
{
    // A root canvas has no parent list to move out of or into, and this return is what lets the
    // code below use m_ParentCanvas without a null check.
    if (IsRootCanvas() || value == m_OverrideSorting)
        return;
    m_OverrideSorting = value;
    CanvasManager* manager = GetCanvasManagerPtr();
    if (value)
    {
        RemoveFrom(m_ParentCanvas->m_ChildCanvases, this);
        if (manager != nullptr && !manager->Contains(*this))
            manager->AddCanvas(*this);
    }
    else
    {
        m_ParentCanvas->m_ChildCanvases.push_back(this);
        m_ParentCanvas->m_Instructions.Flag(CanvasInstructionList::kRecollect);
        if (manager != nullptr)
            manager->RemoveCanvas(*this);
    }
    SendToHierarchy(kOnCanvasHierarchyChanged);
    UpdateReferenceMatrix();
    FlagForRecollectAndRebuild();
}

void Canvas::SetSortingOrder(int32_t value)
{
    // A nested canvas without its own sorting follows its parent, so the value is ignored and not
    // kept for later.
    if (!IsRootCanvas() && !m_OverrideSorting)
        return;
    m_SortingOrder = int16_t(value);
    // Only overlay canvases depend on the manager's sorted list here, so the other modes skip the
    // sort.
    if (GetEffectiveRenderMode() == kScreenSpaceOverlay)
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->SortCanvases();
}

void Canvas::SetSortingLayerID(int32_t id)
{
    if (GetEffectiveRenderMode() == kScreenSpaceOverlay)
        return;
    if (!IsRootCanvas() && !m_OverrideSorting)
        return;
    TagManager* tags = GetTagManager();
    // An ID that no longer names a layer, or a missing tag manager, selects layer 0. This happens
    // before the comparison, so an unknown ID on a canvas already at 0 changes nothing.
    if (tags == nullptr || !tags->HasSortingLayerID(uint32_t(id)))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    UpdateSortingLayerRank();
}

// The rank is the layer's place in the tag manager's order, cached beside the serialized ID. It
// has to be refreshed when the ID changes, as SetSortingLayerID does, and again after loading.
void Canvas::UpdateSortingLayerRank()
{
    TagManager* tags = GetTagManager();
    m_SortingLayerRank =
        tags != nullptr ? int16_t(tags->SortingLayerIndexOfID(uint32_t(m_SortingLayerID))) : 0;
}

// ---- derived values

float Canvas::GetInheritedAlpha()
{
    Transform* parentTransform = m_ParentCanvas != nullptr ? ComponentTransform(*m_ParentCanvas) : nullptr;
    const float start = m_ParentCanvas != nullptr ? m_ParentCanvas->GetInheritedAlpha() : 1.0f;
    return GroupAlpha(ComponentTransform(*this), parentTransform, start);
}

// Takes a share of the longer side: 800 by 600 with a bucket size of 0.1 gives 80. The result is
// at least 1, so it can be divided by.
int32_t Canvas::GetDepthCellSize()
{
    RectTransform* rect = OwnRectTransform(*this);
    if (rect == nullptr)
        return 120;
    const Vector2f size = rect->GetSizeDelta();
    const float cell = std::max(size.x, size.y) * GetEffectiveBucketSize();
    // A size past the integers (or NaN, from damaged data) does not convert.
    if (!(cell >= 2.0f))
        return 1;
    // The limit is the largest float below 2^31; values from there on are given the integer
    // maximum instead of an undefined conversion.
    return cell < 2147483520.0f ? int32_t(cell) : std::numeric_limits<int32_t>::max();
}

// Uses the root's transform for nested canvases too, so all canvases of a tree share one reference
// space.
Matrix4x4f Canvas::GetReferenceMatrix()
{
    Transform* root = ComponentTransform(*GetRootCanvas());
    return root != nullptr ? GetInverseLocalTRSMatrix(*root) : Matrix4x4f::identity;
}

void Canvas::UpdateReferenceMatrix()
{
    m_Instructions.ReferenceMatrix() = GetReferenceMatrix();
}

void Canvas::UpdateCanvasRectTransform(bool allowCameraPlacement)
{
    RectTransform* rect = OwnRectTransform(*this);
    // Only a screen-space root has its rectangle driven from here; a world-space or nested canvas
    // keeps the one it was given.
    if (m_RenderMode <= kScreenSpaceCamera && m_ParentCanvas == nullptr && rect != nullptr)
    {
        // The effective mode matters here: a camera-mode canvas without a camera is laid out from
        // the screen size, like an overlay.
        const CanvasRenderMode mode = GetEffectiveRenderMode();
        Camera* camera = mode == kScreenSpaceCamera ? GetCamera() : nullptr;
        float width = 0.0f, height = 0.0f;
        if (camera != nullptr)
        {
            const Rectf pixels = camera->GetPixelRect();
            width = pixels.width;
            height = pixels.height;
        }
        else if (ScreenManager* screen = GetScreenManager())
        {
            width = float(screen->GetWidth());
            height = float(screen->GetHeight());
        }
        // The setters here and below are called only on a difference, so an unchanged canvas
        // causes no change notices when this runs again.
        if (rect->GetAnchorMin() != Vector2f(0.0f, 0.0f))
            rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
        if (rect->GetAnchorMax() != Vector2f(0.0f, 0.0f))
            rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
        if (rect->GetPivot() != Vector2f(0.5f, 0.5f))
            rect->SetPivot(Vector2f(0.5f, 0.5f));

        float k = m_ScaleFactor;
        if (camera != nullptr && height != 0.0f && !std::isnan(height))
        {
            // The visible height in world units at the plane distance. An orthographic size of 5
            // gives 10; a 60 degree field of view at distance 100 gives 200 * tan(30 degrees),
            // about 115.5.
            const float h = camera->GetOrthographic()
                                ? 2.0f * camera->GetOrthographicSize()
                                : 2.0f * m_PlaneDistance *
                                      std::tan(camera->GetFieldOfView() * 0.5f / 360.0f * 2.0f * float(M_PI));
            // Makes the canvas exactly fill the view: with h = 10, 1000 pixels and scale factor 2,
            // k is 0.02 and the rectangle is 500 high, and 500 * 0.02 is 10 again. The height test
            // above keeps out a division by zero.
            k = h / height * m_ScaleFactor;
        }
        const Vector2f size(width / m_ScaleFactor, height / m_ScaleFactor);
        if (rect->GetSizeDelta() != size)
            rect->SetSizeDelta(size);
        // Scale and rotation are written without notice and their bits collected, so that
        // listeners get one notification after both are in place.
        uint32_t bits = 0;
        const Vector3f scale = camera != nullptr ? Vector3f(k, k, k) : Vector3f(k, k, 1.0f);
        if (rect->GetLocalScale() != scale)
        {
            rect->CopyLocalRotationAndScaleNoNotify(rect->GetLocalRotation(), scale);
            rect->ClassifyScale();
            bits |= kScaleChanged;
        }
        if (camera == nullptr)
        {
            // The pivot is the middle and the anchors are the lower left corner, so half the pixel
            // size centres the canvas. On a 1920 by 1080 screen with scale factor 2 it is 960 by
            // 540, scaled by 2, at (960, 540).
            const Vector2f centre(width * 0.5f, height * 0.5f);
            if (rect->GetAnchoredPosition() != centre)
                rect->SetAnchoredPosition(centre);
            const Quaternionf identity(0.0f, 0.0f, 0.0f, 1.0f);
            if (!(rect->GetLocalRotation() == identity))
            {
                rect->CopyLocalRotationAndScaleNoNotify(identity, rect->GetLocalScale());
                bits |= kRotationChanged;
            }
        }
        if (bits != 0)
            rect->NotifyChanged(bits);
        if (camera != nullptr && allowCameraPlacement)
            PlaceInFrontOfCamera();
    }
    // Indexing reads the size again on each pass, so the loop holds no iterator that a change to
    // the list during a call would invalidate.
    for (uint64_t i = 0; i < m_ChildCanvases.size(); ++i)
        m_ChildCanvases[i]->UpdateCanvasRectTransform(true);
}

void Canvas::PlaceInFrontOfCamera()
{
    if (m_ParentCanvas != nullptr || GetEffectiveRenderMode() != kScreenSpaceCamera)
        return;
    Camera* camera = GetCamera();
    Transform* own = ComponentTransform(*this);
    Transform* cameraTransform = camera != nullptr ? ComponentTransform(*camera) : nullptr;
    if (own == nullptr || cameraTransform == nullptr)
        return;
    // A camera below the canvas would be carried along by the move, and the canvas would chase it
    // further on each call.
    if (cameraTransform == own || cameraTransform->IsChildOf(own))
        return;
    const Quaternionf rotation = cameraTransform->GetRotation();
    // The distance runs along the camera's own z axis: an unrotated camera at (0, 1, -10) with
    // distance 100 puts the canvas at (0, 1, 90).
    const Vector3f position =
        cameraTransform->GetPosition() + RotateVectorByQuat(rotation, Vector3f(0, 0, m_PlaneDistance));
    uint32_t bits = 0;
    if (own->GetPosition() != position)
    {
        own->SetPositionNoNotify(position);
        bits |= kPositionChanged;
    }
    if (!(own->GetRotation() == rotation))
    {
        own->SetRotationNoNotify(rotation);
        bits |= kRotationChanged;
    }
    if (bits != 0)
        own->NotifyChanged(bits);
}

// Recomputes only when marked dirty, and child bounds are asked for only from a dirty parent. A
// change below must therefore mark all ancestors, as SetHierarchyBoundsDirtyUpwards does, or they
// keep returning old bounds. The returned reference is to the member and changes with the next
// recomputation.
const MinMaxAABB& Canvas::GetHierarchyBounds()
{
    if (m_HierarchyBoundsDirty)
    {
        MinMaxAABB bounds = m_BatchData.bounds;
        for (Canvas* child : m_ChildCanvases)
        {
            const MinMaxAABB& childBounds = child->GetHierarchyBounds();
            bounds.m_Min = Min(bounds.m_Min, childBounds.m_Min);
            bounds.m_Max = Max(bounds.m_Max, childBounds.m_Max);
        }
        m_HierarchyBounds = bounds;
        m_HierarchyBoundsDirty = false;
    }
    return m_HierarchyBounds;
}

void Canvas::SetHierarchyBoundsDirtyUpwards()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_HierarchyBoundsDirty = true;
}

// ---- native messages

void Canvas::SendToHierarchy(const MessageIdentifier& message)
{
    if (Transform* transform = ComponentTransform(*this))
    {
        MessageData data;
        transform->BroadcastMessageToHierarchy(message, data);
    }
}

void Canvas::OnTransformChanged(uint32_t bits)
{
    // Changes are ignored while inactive; AddToManager refreshes the matrix and the flags when the
    // canvas comes back.
    if (!IsActiveAndEnabled())
        return;
    // The parent is settled first, because the sibling-order flag goes to the parent and the
    // reference matrix depends on the root reached through it.
    if ((bits & kParentChanged) != 0)
        FindParentCanvas();
    if ((bits & kSiblingOrderChanged) != 0 && m_ParentCanvas != nullptr)
        m_ParentCanvas->m_Instructions.Flag(CanvasInstructionList::kRecollect);
    if (Transform* transform = ComponentTransform(*this))
        NotifyRenderersCanvasMoved(*transform, *this);
    UpdateReferenceMatrix();
    FlagForRecollectAndRebuild();
}

void Canvas::OnCanvasHierarchyChanged()
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->FlagAllForCollection();
    // Only an active canvas looks for a parent, so an inactive one is not put into a list by a
    // message from elsewhere in the hierarchy.
    if (IsActiveAndEnabled())
        FindParentCanvas();
}
} // namespace UI
