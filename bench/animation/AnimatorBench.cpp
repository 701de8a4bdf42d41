// A hundred humanoid animators through both passes of a frame, with the
// heavy steps on the job workers, against the same frame on one thread.
#include "bench/support/BenchMain.h"

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/TimedBeside.h"
#include "runtime/animation/AnimationLibrary.h"
#include "runtime/animation/Animator.h"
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
#include "tests/support/animation/TestAvatar.h"

namespace
{
constexpr int kAnimators = 100;
constexpr int kMaxWorkers = 4;

int BenchWorkers()
{
    const int hardware = int(std::thread::hardware_concurrency());
    return std::max(1, std::min(kMaxWorkers, hardware - 1));
}

struct Scene
{
    TestAvatar* avatar = nullptr;
    std::vector<GameObject*> objects;
    std::vector<std::unique_ptr<Playable>> roots;
    std::vector<Animator*> animators;

    Scene()
    {
        avatar = dynamic_object_cast<TestAvatar>(CreateObjectOfClass(TestAvatar::kClassID));
        avatar->Build(true);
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
            roots.push_back(std::make_unique<Playable>());
            animator->Play(roots.back().get(), nullptr);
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
    timed_beside::Alternate(
        state, kStretch, "one_thread_ns",
        [&]
        {
            UseWorkers(workers);
            return timed_beside::TimeStretch(kStretch, frame);
        },
        [&]
        {
            UseWorkers(0);
            return timed_beside::TimeStretch(kStretch, frame);
        });
    state.counters["workers"] = workers;
    DestroyJobQueue();
}

BenchRatio g_Ratios[] = {
    {"100 humanoid animators through both passes on the job workers: speed-up over one thread",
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
