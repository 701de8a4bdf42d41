/*
 * Connects scripts that have an image callback to the filter lists in a camera's render loop. The
 * scripting bridge calls the installed hooks object with a component and a behaviour, and
 * FiltersOf turns the component into its loop's ImageFilters. A component that is not a Camera
 * gives null there, so adding or removing does nothing. The hooks object has no state of its own:
 * the entries live in the render loop's lists.
 */
#include "runtime/graphics/camera/CameraImageFilterHooks.h"

#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/renderloop/ImageFilters.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptBehaviourHooks.h"

namespace
{
ImageFilters* FiltersOf(Component& component)
{
    Camera* camera = dynamic_cast<Camera*>(&component);
    return camera != nullptr ? &RenderLoop::GetImageFilters(camera->GetRenderLoop()) : nullptr;
}

// Scripts with an image callback join and leave the filter lists of the
// camera on their game object.
class CameraImageFilterHooks : public ICameraImageFilters
{
public:
    void AddImageFilter(Component& camera, PravikBehaviour& behaviour, ImageFilterCallback callback,
                        bool transformsToLDR, bool opaque) override
    {
        ImageFilters* filters = FiltersOf(camera);
        if (filters == nullptr)
            return;
        ImageFilterEntry entry;
        entry.behaviour = &behaviour;
        entry.invoke = callback;
        entry.transformsToLDR = transformsToLDR ? 1 : 0;
        entry.opaque = opaque ? 1 : 0;
        filters->Add(entry);
    }
    // The bridge hands one callback for every script: the behaviour names
    // its entries.
    void RemoveImageFilter(Component& camera, PravikBehaviour& behaviour) override
    {
        ImageFilters* filters = FiltersOf(camera);
        if (filters == nullptr)
            return;
        // Each pass looks up one callback of the behaviour, and Remove runs after the walk because
        // it changes the lists being iterated. The loop ends once neither list names the
        // behaviour, so it relies on Remove taking out the entry just found.
        for (;;)
        {
            ImageFilterEntry::InvokeFunction invoke = nullptr;
            for (const dynamic_array<ImageFilterEntry>* list : {&filters->opaqueList, &filters->finalList})
                for (const ImageFilterEntry& entry : *list)
                    if (invoke == nullptr && entry.behaviour == &behaviour)
                        invoke = entry.invoke;
            if (invoke == nullptr)
                return;
            filters->Remove(&behaviour, invoke);
        }
    }
};
} // namespace

void InstallCameraImageFilterHooks()
{
    static CameraImageFilterHooks s_Hooks;
    SetCameraImageFilters(&s_Hooks);
}
