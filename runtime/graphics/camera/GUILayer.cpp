/*
 * Keeps one process-wide sorted list of GUI element IDs, from which a camera's layer draws the
 * elements or finds the one under a screen point. Joins and leaves are only queued: Render folds
 * the queue into the list before it draws, while HitTest reads the list as it stands. Both look
 * every ID up afresh and pass over those that give no element. Drawing runs from small to large
 * local z and hit testing prefers the largest, so a hit favours what is painted on top.
 */
#include "runtime/graphics/camera/GUILayer.h"

#include <algorithm>
#include <limits>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/ScreenManager.h"

namespace
{
// Layer 2 is drawn but never takes hits.
constexpr uint32_t kIgnoreRaycastLayerBit = 1u << 2;

struct PendingChange
{
    bool add;
    int32_t instanceID;
};

// Holds IDs rather than pointers, so each use looks the element up again and no address is kept
// between frames.
struct GUIElementRegistry
{
    dynamic_array<int32_t> elements{kMemRenderer}; // ascending instance IDs
    dynamic_array<PendingChange> pending{kMemRenderer};

    // Replays the changes in queue order, so the last one for an ID decides: add 5, then remove 5,
    // leaves it out. The binary search relies on ascending order, and insertion at the found place
    // keeps it: 5 goes into {3, 9} before the 9. Adding a present ID or removing an absent one
    // changes nothing.
    void Apply()
    {
        for (const PendingChange& change : pending)
        {
            int32_t* at = std::lower_bound(elements.begin(), elements.end(), change.instanceID);
            const bool present = at != elements.end() && *at == change.instanceID;
            if (change.add && !present)
                elements.insert(at, change.instanceID);
            else if (!change.add && present)
                elements.erase(at);
        }
        pending.clear();
    }
};

GUIElementRegistry* g_GUIElements = nullptr;

// Null when the ID finds nothing or finds a behaviour of another kind; callers must check.
GUIElement* ResolveElement(int32_t instanceID)
{
    return dynamic_cast<GUIElement*>(PPtr<Behaviour>(instanceID).Get());
}

// An element without a transform sorts and hits as if at z 0.
float LocalZ(const GUIElement& element)
{
    const Transform* transform = element.GetGameObject().QueryComponent<Transform>();
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

bool Sees(uint32_t mask, const GUIElement& element)
{
    return (mask & (1u << element.GetGameObject().GetLayer())) != 0;
}

Camera* CameraOf(const GUILayer& layer)
{
    GameObject* gameObject = layer.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
}

// Creates the registry on demand, so elements may join before the class callback has run; that
// callback then keeps the existing one.
void Queue(bool add, int32_t instanceID)
{
    if (g_GUIElements == nullptr)
        CreateGUIElementRegistry();
    g_GUIElements->pending.push_back(PendingChange{add, instanceID});
}

void GUILayerClassInitialize()
{
    CreateGUIElementRegistry();
}

void GUILayerClassCleanup()
{
    DestroyGUIElementRegistry();
}
} // namespace

IMPLEMENT_OBJECT_CLASS(GUILayer, &GUILayerClassInitialize, nullptr, &GUILayerClassCleanup)

void CreateGUIElementRegistry()
{
    if (g_GUIElements == nullptr)
        g_GUIElements = TavroNew<GUIElementRegistry>(kMemRenderer);
}

// Changes still queued go with the registry. The null pointer makes Render and HitTest return
// early and lets a later create start afresh.
void DestroyGUIElementRegistry()
{
    TavroDelete(g_GUIElements, kMemRenderer);
    g_GUIElements = nullptr;
}

void AddGUIElementToRegistry(GUIElement& element)
{
    Queue(true, element.GetInstanceID());
}

void RemoveGUIElementFromRegistry(GUIElement& element)
{
    Queue(false, element.GetInstanceID());
}

void GUILayer::Render()
{
    if (g_GUIElements == nullptr)
        return;
    // Comes before the camera and device checks, so queued changes are taken in even when nothing
    // can be drawn.
    g_GUIElements->Apply();
    if (g_GUIElements->elements.empty())
        return;
    Camera* camera = CameraOf(*this);
    if (camera == nullptr || !GfxDeviceExists())
        return;
    dynamic_array<GUIElement*> drawn(kMemTempAlloc);
    for (int32_t instanceID : g_GUIElements->elements)
        if (GUIElement* element = ResolveElement(instanceID))
            drawn.push_back(element);
    std::sort(drawn.begin(), drawn.end(),
              [](const GUIElement* a, const GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });
    const uint32_t mask = camera->GetCullingMask();
    const Rectf rect = camera->GetPixelRect();
    GfxDevice& device = GetGfxDevice();
    // Elements are drawn with sRGB conversion off; the earlier setting is put back afterwards so
    // that later drawing is unaffected.
    const bool sRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    for (GUIElement* element : drawn)
        if (Sees(mask, *element))
            element->RenderGUIElement(rect);
    device.SetSRGBWrite(sRGBWrite);
}

GUIElement* GUILayer::HitTest(float x, float y)
{
    Camera* camera = CameraOf(*this);
    if (camera == nullptr || g_GUIElements == nullptr)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(x, y, camera->GetNear()));
    // Written as a negated range test so that a NaN coordinate is rejected too. The upper edge is
    // exclusive: 1.0 is already outside.
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    ScreenManager* screen = GetScreenManager();
    if (screen == nullptr)
        return nullptr;
    const float px = float(screen->GetWidth()) * viewport.x;
    const float py = float(screen->GetHeight()) * viewport.y;
    const uint32_t mask = camera->GetCullingMask() & ~kIgnoreRaycastLayerBit;
    const Rectf cameraRect = camera->GetPixelRect();
    GUIElement* best = nullptr;
    float bestZ = -std::numeric_limits<float>::infinity();
    for (int32_t instanceID : g_GUIElements->elements)
    {
        GUIElement* element = ResolveElement(instanceID);
        if (element == nullptr || !Sees(mask, *element))
            continue;
        const Rectf r = element->GetScreenRect(cameraRect);
        // Half-open as well: x 10 with width 5 takes 10 up to but not including 15, so two
        // elements that touch never both claim the shared edge.
        if (!(r.x <= px && px < r.x + r.width && r.y <= py && py < r.y + r.height))
            continue;
        const float z = LocalZ(*element);
        // The strict comparison over ascending IDs settles ties: with IDs 4 and 7 both at z 1, 4
        // stays.
        if (z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}
