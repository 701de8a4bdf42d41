/*
 * Shows one renderer's GI texture and bounds on screen, working from a single global state that
 * lasts between draws. Each draw first moves the selection on if automatic cycling is due, then
 * resolves the selected renderer, rebuilds the inspection texture if its version has changed, and
 * finally draws the box and the panel. Renderer and texture are held as instance IDs and looked up
 * anew, so either may be destroyed between draws.
 */
#include "runtime/gi/realtime/GIInspectionOverlay.h"

#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/threads/MonotonicClock.h"
#include "runtime/gi/LightmapSettings.h"
#include "runtime/gi/realtime/EnlightenRuntimeManager.h"
#include "runtime/gi/realtime/GIDebugViews.h"
#include "runtime/gi/realtime/RealtimeGIModule.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/texture/Texture2D.h"

namespace
{
GIInspectionOverlay g_Overlay;

// The lookup by ID copes with a texture that is already gone. The ID and version are cleared
// together, so that no version is left standing for a texture that no longer exists.
void DestroyLastTexture(GIInspectionOverlay& overlay)
{
    if (Object* texture = FindLiveObjectByInstanceID(overlay.lastTexture))
        DestroyObjectUnchecked(texture);
    overlay.lastTexture = 0;
    overlay.lastVersion = Hash128();
}

// The scene mapping's renderers in order, a terrain once: none here, so every
// renderer entry is a candidate.
void SelectNextCandidate(GIInspectionOverlay& overlay, const EnlightenSceneMapping& mapping)
{
    if (mapping.renderers.empty())
        return;
    // The index moves before it is used, so with three renderers a fresh overlay shows 1, 2, 0.
    // The modulo also brings it back into range when the list has shrunk: 5 with three left gives
    // 6 % 3 = 0.
    overlay.candidateIndex = (overlay.candidateIndex + 1) % int32_t(mapping.renderers.size());
    const EnlightenRendererInformation& renderer = mapping.renderers[uint64_t(overlay.candidateIndex)];
    overlay.selectedRenderer = renderer.rendererInstanceID;
    // The system goes with the renderer, so both are set together; otherwise the panel would show
    // another system's texture for this renderer.
    overlay.systemGuid = ToGeoGuid(mapping.GetInputSystemHashForRenderer(renderer.rendererInstanceID));
}
} // namespace

GIInspectionOverlay& GetGIInspectionOverlay()
{
    return g_Overlay;
}

void ResetGIInspectionOverlay()
{
    // Has to come before the assignment, which wipes the only ID through which the texture can be
    // found.
    DestroyLastTexture(g_Overlay);
    g_Overlay = GIInspectionOverlay();
}

void DrawGIInspectionOverlay(Camera&)
{
    EnlightenRuntimeManager* manager = GetRealtimeGIManager();
    LightmapSettings* settings = GetLightmapSettingsIfPresent();
    if (!manager || !settings)
        return;
    GIInspectionOverlay& overlay = g_Overlay;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    if (overlay.autoCycle && !overlay.paused)
    {
        const double now = GetMonotonicTimeSeconds();
        if (now > overlay.nextCycleTime)
        {
            SelectNextCandidate(overlay, mapping);
            // Counted from now, not from the missed time, so a long pause leads to one step and
            // not to a burst of them.
            overlay.nextCycleTime = now + overlay.cycleInterval;
        }
    }
    if (overlay.selectedRenderer == 0)
        return;
    MeshRenderer* renderer =
        dynamic_object_cast<MeshRenderer>(FindLiveObjectByInstanceID(overlay.selectedRenderer));
    if (!renderer)
        return;
    const Hash128 version = manager->GetInspectionVersion(overlay.systemGuid, overlay.textureType);
    // The version covers the system and the texture type, so a new selection usually rebuilds too.
    // If no texture can be made, the ID stays 0 and the next draw tries again even with an
    // unchanged version.
    if (!(version == overlay.lastVersion) || !FindLiveObjectByInstanceID(overlay.lastTexture))
    {
        DestroyLastTexture(overlay);
        if (Texture2D* texture = manager->CreateInspectionTexture(overlay.systemGuid, overlay.textureType))
            overlay.lastTexture = texture->GetInstanceID();
        overlay.lastVersion = version;
    }
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    DrawGIBoundsBox(bounds.m_Center, bounds.m_Extent);
    Texture2D* texture = dynamic_object_cast<Texture2D>(FindLiveObjectByInstanceID(overlay.lastTexture));
    if (!texture)
        return;
    // The overlay's filter mode is lent to the texture for this one draw and its own is put back
    // afterwards.
    const int32_t ownFilter = texture->GetSettings().m_FilterMode;
    texture->SetFilterMode(overlay.filterMode);
    DrawGITextureOverlay(texture, 1, renderer, overlay.textureType, 1.0f);
    texture->SetFilterMode(ownFilter);
}
