#pragma once

#include "runtime/scripting/AnimationBindingRegistry.h"

// How the modules outside animation reach animators: skinned renderers map
// their bone hashes to an animator's skeleton nodes, take its job fence and
// run the bone-matrix job on animators without a transform hierarchy; the
// renderer, sprite and script modules register their custom bindings into
// the animation module's binding cache through it.
class KinrovaAnimation final : public AnimationBindingRegistry
{
public:
    void RegisterBinding(int32_t classID, int32_t customType, AnimationPropertyBinding* binding) override;
    void UnregisterBinding(int32_t classID, int32_t customType) override;
    // False for an animator that animates its transforms, or that cannot
    // bind; a hash that names no node logs once and answers false.
    bool GetBoneIndices(Object& animator, const uint32_t* hashes, int count, uint16_t* out) override;
    JobHandle* GetJobFence(Object& animator) override;
    JobFunction GetSkinMatrixJob() const override;
};

// The process's module object, or null before start-up.
KinrovaAnimation* GetKinrovaAnimationModule();
// Start-up: the binding cache first, then the module object in front of it.
void InstallKinrovaAnimation();
void RemoveKinrovaAnimation();

// The skinning job of an animator without transform hierarchy: its record is
// the renderer's AnimatorSkinMatrixJob, which the job frees.
void ComputeOptimizedBoneMatrices(void* record);
