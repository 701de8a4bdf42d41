// A hundred humanoid animators playing a two-layer controller (each layer a
// 1-D blend of three muscle clips) through both passes of a frame, with the
// heavy steps on the job workers, against the same frame on one thread.
#include "bench/support/BenchMain.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/TimedBeside.h"
#include "runtime/animation/AnimationLibrary.h"
#include "runtime/animation/Animator.h"
#include "runtime/animation/AnimatorControllerPlayable.h"
#include "runtime/animation/DirectorManager.h"
#include "runtime/animation/Playable.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/animation/ControllerBuilder.h"
#include "tests/support/animation/TestAnimatorController.h"
#include "tests/support/animation/TestAvatar.h"
#include "tests/support/animation/TestClipAsset.h"

namespace
{
constexpr int kAnimators = 100;
constexpr int kMaxWorkers = 4;
constexpr int kClips = 3;
constexpr int kMuscles = 40;
constexpr int kFirstMuscleCurve = 42;
constexpr int kRootRotationCurve = 7; // T.xyz, then Q.xyzw
const uint32_t kBlend = 0x5eed;

// A humanoid clip of c + 1 seconds: the root's position and rotation and
// forty muscles, sampled at 30 frames a second.
TestClipAsset* MakeHumanClip(int c)
{
    animation_test::TestClip::Description d;
    d.denseCount = 7 + kMuscles;
    d.framesPerSecond = 30;
    for (int f = 0; f <= 30 * (c + 1); ++f)
    {
        const float t = float(f) / 30;
        for (float v : {t, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f})
            d.denseSamples.push_back(v);
        for (int m = 0; m < kMuscles; ++m)
            d.denseSamples.push_back(0.5f * std::sin(0.2f * float(f) + float(m + c)));
    }
    for (int k = 0; k < 7; ++k)
        d.humanCurves.push_back({kRootRotationCurve + k, k});
    for (int m = 0; m < kMuscles; ++m)
        d.humanCurves.push_back({kFirstMuscleCurve + m, 7 + m});
    d.windowEnd = float(c + 1);
    d.looping = true;
    std::vector<GenericBinding> bindings(size_t(7 + kMuscles));
    for (GenericBinding& binding : bindings)
    {
        binding.classID = 95;
        binding.customType = 8; // the animator's own human curves
    }
    auto* clip = dynamic_object_cast<TestClipAsset>(CreateObjectOfClass(TestClipAsset::kClassID));
    clip->Build(d, std::move(bindings));
    return clip;
}

// As many workers as the job queue would start on the processors this run
// may use (one fewer than those), at most four.
int BenchWorkers()
{
    return std::max(1, std::min(kMaxWorkers, GetAllowedProcessorCount() - 1));
}

struct Scene
{
    kinrova::memory::KinrovaAllocator allocator{kMemAnimation};
    animation_test::ControllerBuilder builder{allocator, {{kBlend, kinrova::kFloatType}}};
    std::vector<TestClipAsset*> clips;
    TestAnimatorController* controller = nullptr;
    TestAvatar* avatar = nullptr;
    std::vector<GameObject*> objects;
    std::vector<Animator*> animators;

    Scene()
    {
        avatar = dynamic_object_cast<TestAvatar>(CreateObjectOfClass(TestAvatar::kClassID));
        avatar->Build(true);
        for (int c = 0; c < kClips; ++c)
        {
            clips.push_back(MakeHumanClip(c));
            builder.AddClip(float(c + 1));
        }
        for (uint32_t layer = 0; layer < 2; ++layer)
        {
            const uint32_t machine = builder.AddStateMachine();
            builder.AddBlendState(machine, kBlend, {0, 1, 2}, {0, 1, 2});
            builder.AddLayer(kinrova::LayerConstant{machine, 0, 0, 0.5f, false});
        }
        builder.Finish();
        controller = dynamic_object_cast<TestAnimatorController>(
            CreateObjectOfClass(TestAnimatorController::kClassID));
        controller->Build(&builder.Constant(), clips);
        const kinrova::Skeleton& skeleton = avatar->GetHumanoid().GetSkeleton();
        for (int i = 0; i < kAnimators; ++i)
        {
            GameObject* character = Make("Character");
            std::vector<Transform*> nodes(skeleton.NodeCount(), nullptr);
            nodes[0] = Make("Armature")->FindTransform();
            nodes[0]->SetParent(character->FindTransform());
            for (uint32_t node = 1; node < skeleton.NodeCount(); ++node)
            {
                const std::string& path = avatar->GetHumanoid().PathOf(int32_t(node));
                Transform* transform = Make(path.substr(path.rfind('/') + 1).c_str())->FindTransform();
                const int32_t parent = skeleton.Parent(int32_t(node));
                transform->SetParent(nodes[size_t(parent < 0 ? 0 : parent)]);
                nodes[node] = transform;
            }
            EngineString error;
            auto* animator = static_cast<Animator*>(
                AddComponentWithRequirements(*character, Animator::kClassID, nullptr, error));
            animator->SetAvatar(avatar->GetInstanceID());
            animator->SetController(controller->GetInstanceID());
            animator->GetControllerPlayable()->SetFloat(kBlend, float(i % 9) / 4);
            animators.push_back(animator);
        }
    }
    ~Scene()
    {
        for (Animator* animator : animators)
            animator->Stop();
        GetDirectorManager().RunPhase(3);
        // Destroying a character takes its skeleton with it.
        for (GameObject* object : objects)
            if (FindLiveObjectByInstanceID(object->GetInstanceID()) == object)
                DestroyObjectWithChecks(object, true);
        DestroyObjectWithChecks(avatar, true);
        DestroyObjectWithChecks(controller, true);
        for (TestClipAsset* clip : clips)
            DestroyObjectWithChecks(clip, true);
    }

    GameObject* Make(const char* name)
    {
        GameObject* object = CreateGameObject(name, "Transform", nullptr);
        objects.push_back(object);
        return object;
    }

    static void Frame()
    {
        DirectorManager& director = GetDirectorManager();
        director.AdvanceFrameGraphs(1.0 / 30, 1.0 / 30, 1.0f);
        director.RunPhase(3);
        director.RunPhase(4);
    }
};

void UseWorkers(int workers)
{
    DestroyJobQueue();
    CreateJobQueueWithWorkers(workers);
}

void AnimatorsOnWorkersBesideOneThread(benchmark::State& state)
{
    Scene scene;
    const int workers = BenchWorkers();
    auto frame = [] { Scene::Frame(); };
    UseWorkers(workers);
    Scene::Frame();
    constexpr int kStretch = 4;
    // A game's workers live as long as it runs: each side's first frames
    // after the switch (fresh threads' caches, stacks and pose orders) are not
    // timed. Fresh workers take some four frames to settle, at up to three
    // times a settled frame's length at first.
    constexpr int kSettlingFrames = 8;
    auto settle = [] { timed_beside::TimeStretch(kSettlingFrames, Scene::Frame); };
    timed_beside::Alternate(
        state, kStretch, "one_thread_ns",
        [&]
        {
            UseWorkers(workers);
            settle();
            return timed_beside::TimeStretch(kStretch, frame);
        },
        [&]
        {
            UseWorkers(0);
            settle();
            return timed_beside::TimeStretch(kStretch, frame);
        });
    state.counters["workers"] = workers;
    DestroyJobQueue();
}

BenchRatio g_Ratios[] = {
    {"100 humanoid animators of a 2-layer controller through both passes on the job workers: speed-up over "
     "one thread",
     "AnimatorsOnWorkersBesideOneThread/manual_time", "one_thread_ns", 0.0, BenchGoal::kAtLeastFaster,
     BenchTime::kReal, true},
};

void SetUp()
{
    // The goal scales with the workers this machine gives the queue.
    g_Ratios[0].goal = 0.6 * BenchWorkers();
}
} // namespace

BENCHMARK(AnimatorsOnWorkersBesideOneThread)->Unit(benchmark::kMicrosecond)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(g_Ratios, SetUp, NoBenchmarkSetUp, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), AnimationStartUp(),
                                 EngineLibraryStartUp{&RegisterAnimatorTestClasses, nullptr})
