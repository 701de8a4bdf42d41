/*
 * Carries out the system's commands on materials, looking each one up again from its instance ID
 * instead of holding pointers between calls. Queueing, job integration and animation go through
 * InstanceIDToObject, while result upload and pending counts take only an object that is already
 * live. Finished jobs and pixel buffers are released here even when their material is gone, so
 * callers hand them over for good.
 */
#include "runtime/shaders/substance/SubstanceMaterialSteps.h"

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/substance/ProceduralMaterial.h"
#include "runtime/shaders/substance/ProceduralTexture.h"
#include "runtime/shaders/substance/SubstanceLinkedData.h"
#include "runtime/shaders/substance/SubstanceSystem.h"

namespace
{
// Loaded on demand, as the commands that name a material expect.
ProceduralMaterial* LoadMaterial(int32_t instanceID)
{
    return dynamic_object_cast<ProceduralMaterial>(InstanceIDToObject(instanceID));
}
} // namespace

const char* FindSubstanceMaterialName(int32_t instanceID)
{
    ProceduralMaterial* material = LoadMaterial(instanceID);
    return material != nullptr ? material->GetName() : nullptr;
}

void QueueSubstanceOfMaterial(int32_t instanceID, bool afterLinking)
{
    SubstanceSystem* system = GetSubstanceSystem();
    ProceduralMaterial* material = LoadMaterial(instanceID);
    if (system != nullptr && material != nullptr)
        system->QueueSubstance(*material, afterLinking);
}

int32_t IntegrateSubstanceJob(ProceduralMaterialState* job)
{
    if (job == nullptr)
        return 0;
    int32_t answer = 0;
    if (ProceduralMaterial* material = LoadMaterial(job->m_MaterialInstanceID))
    {
        // The state must be taken before DestroyJob below, since the job is its source.
        material->TakeComputedState(*job);
        answer = material->GetInstanceID();
    }
    SubstanceSystem::DestroyJob(job);
    return answer;
}

void LowerSubstancePendingComputations(int32_t instanceID)
{
    // Nothing is loaded just to lower a count: a material that is not live is left alone.
    if (ProceduralMaterial* material =
            dynamic_object_cast<ProceduralMaterial>(FindLiveObjectByInstanceID(instanceID)))
        material->AddPendingComputations(-1);
}

void UpdateSubstanceAnimations(SubstanceSystem& system)
{
    TimeManager* time = GetTimeManagerPtr();
    const float now = time != nullptr ? float(time->GetCurTime()) : 0.0f;
    // A copy: an update may add or remove animated materials.
    std::vector<int32_t> animated = system.GetAnimatedMaterials();
    for (int32_t id : animated)
    {
        ProceduralMaterial* material = LoadMaterial(id);
        // An ID that no longer resolves is dropped from the system's list, so later updates do not
        // look it up again.
        if (material == nullptr)
            system.RemoveAnimatedMaterial(id);
        else
            material->UpdateAnimation(now);
    }
}

void IntegrateSubstanceResults(int32_t instanceID,
                               std::vector<std::pair<int32_t, SubstanceOutputResult>>& results)
{
    ProceduralMaterial* material =
        dynamic_object_cast<ProceduralMaterial>(FindLiveObjectByInstanceID(instanceID));
    if (material != nullptr)
    {
        // Each result is keyed by its texture's instance ID. The buffers stay allocated through
        // this loop because the upload needs them.
        for (auto& entry : results)
            if (ProceduralTexture* texture =
                    dynamic_object_cast<ProceduralTexture>(FindLiveObjectByInstanceID(entry.first)))
                texture->UploadResult(entry.second);
        // Clearing the flag together with the release makes this material give up its pending use
        // of the linked data once, however many result batches follow.
        if ((material->GetFlags() & kSubstanceLinkedPending) != 0)
        {
            material->SetFlags(material->GetFlags() & ~kSubstanceLinkedPending);
            if (SubstanceLinkedData* linked = material->GetState().GetLinkedData())
                linked->RemovePendingUser();
        }
        material->AddPendingComputations(-1);
    }
    // Stands outside the material check, so results for a vanished material or texture do not
    // leak.
    for (auto& entry : results)
        SubstanceSystem::OnFree(entry.second.buffer);
}
