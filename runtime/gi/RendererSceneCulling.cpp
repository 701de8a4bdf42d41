/*
 * Answers the culling code's queries about renderers from the renderer scene, which is looked up
 * anew on each call. When there is no scene, the set query keeps the base answer and the other two
 * calls do nothing.
 */
#include "runtime/gi/RendererSceneCulling.h"

#include "runtime/gi/RendererScene.h"
#include "runtime/graphics/culling/SceneCullingServices.h"

namespace
{
class RendererSceneCullingServices : public SceneCullingServices
{
public:
    void GetRendererSets(RendererSet sets[kRendererSetCount]) override
    {
        // The base goes first, since run later it could overwrite the scene's entry.
        SceneCullingServices::GetRendererSets(sets);
        if (RendererScene* scene = GetRendererScenePtr())
        {
            sets[kRendererSetScene].nodes = scene->GetNodes();
            sets[kRendererSetScene].bounds = scene->GetBounds();
            sets[kRendererSetScene].count = int32_t(scene->GetNodeCount());
        }
    }
    void UpdateDirtyBounds() override
    {
        if (RendererScene* scene = GetRendererScenePtr())
            scene->UpdateDirtyBounds();
    }
    void SetPreventAddRemove(bool prevent) override
    {
        if (RendererScene* scene = GetRendererScenePtr())
            scene->SetPreventAddRemove(prevent);
    }
};

RendererSceneCullingServices g_Services;
} // namespace

void InstallRendererSceneCulling()
{
    SetSceneCullingServices(&g_Services);
}
