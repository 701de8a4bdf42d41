// The typed lookups against the untyped bindings they call, each timed
// beside the other in one thread on the same game objects: GetComponent<T>
// on a game object of eight components against the fast-path binding called
// with T's type object, and GetComponentsInChildren<T> into a list over 64
// game objects against the untyped GetComponentsInternal with a list; and
// the game's heap queue of 10,000 nodes against std::priority_queue with the
// same comparison. The ratios against their goals print after the table.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "bench/support/TimedBeside.h"
#include "game/board/HeapQueue.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Pravik.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace TypedBench
{

// The script looked up: the last of the game object's components.
class Target final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Target, TavroEngine::PravikBehaviour)
};
PRAVIK_DEFINE_CLASS(Target, {.image = "Tests.dll", .nameSpace = "TypedBench", .name = "Target"});

// A path-search node ordered by its cost.
class Node final : public pravik::Object
{
    PRAVIK_OBJECT(Node, pravik::Object)
public:
    int32_t CompareTo(Node* other) { return cost < other->cost ? -1 : (cost > other->cost ? 1 : 0); }
    int32_t cost;
};
PRAVIK_DEFINE_CLASS(Node, {.image = "Tests.dll", .nameSpace = "TypedBench", .name = "Node"});

} // namespace TypedBench

namespace
{
using namespace TavroEngine;
using System::Collections::Generic::List;
using TypedBench::Node;
using TypedBench::Target;

constexpr int kLookups = 256;
constexpr int kHeapNodes = 10000;

GameObject* g_Holder = nullptr;
GameObject* g_Root = nullptr;
List<Target*>* g_Found = nullptr;
pravik::Array<Node*>* g_Nodes = nullptr;
uint32_t g_Roots = 0;

void LoadScriptingManager()
{
    LoadBenchScriptManager("tavro_typed_access_bench", {"Tests.dll"});
}

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

void SetUp()
{
    LoadScriptingManager();
    // A transform, six behaviours and the target: eight components.
    g_Holder = pravik::New<GameObject>(System::String::New("holder"));
    for (int i = 0; i < 6; ++i)
        g_Holder->AddComponent(pravik::Typeof<PravikBehaviour>());
    g_Holder->AddComponent<Target>();
    // 64 game objects: a root with a chain of children, every other one a target.
    g_Root = pravik::New<GameObject>(System::String::New("root"));
    GameObject* parent = g_Root;
    for (int i = 1; i < 64; ++i)
    {
        auto* child = pravik::New<GameObject>(System::String::New("child"));
        child->get_transform()->set_parent(parent->get_transform());
        if (i % 2 == 0)
            child->AddComponent<Target>();
        parent = child;
    }
    g_Found = pravik::New<List<Target*>>();
    pravik_gchandle_new(g_Holder, true);
    g_Roots = pravik_gchandle_new(g_Root, true);
    pravik_gchandle_new(g_Found, true);

    std::mt19937 random(5);
    g_Nodes = pravik::Array<Node*>::New(kHeapNodes);
    for (int i = 0; i < kHeapNodes; ++i)
    {
        g_Nodes->Data()[i] = pravik::New<Node>();
        g_Nodes->Data()[i]->cost = static_cast<int32_t>(random() % 100000);
    }
    pravik_gchandle_new(g_Nodes, true);

    // Both sides must find the same, or the ratios mean nothing.
    ComponentLookupRecord record{nullptr, nullptr};
    g_Holder->GetComponentFastPath(pravik::Typeof<Target>(), pravik::IntPtr{&record.after});
    if (record.slot == nullptr || record.slot != pravik::ToObject(g_Holder->GetComponent<Target>()))
        Fail("The typed lookup does not find the untyped one's component.");
    g_Root->GetComponentsInChildren<Target>(false, g_Found);
    if (g_Found->get_Count() != 31)
        Fail("The typed search into a list does not find the 31 targets.");
}

void GetComponentBesideTheFastPathBinding(benchmark::State& state)
{
    System::Type* type = pravik::Typeof<Target>();
    RunBeside(
        state, kLookups, 1, "untyped_ns", [] { benchmark::DoNotOptimize(g_Holder->GetComponent<Target>()); },
        [type]
        {
            ComponentLookupRecord record{nullptr, nullptr};
            g_Holder->GetComponentFastPath(type, pravik::IntPtr{&record.after});
            benchmark::DoNotOptimize(record.slot);
        });
}
BENCHMARK(GetComponentBesideTheFastPathBinding)->UseManualTime();

void ComponentsInChildrenIntoAListBesideTheUntypedSearch(benchmark::State& state)
{
    System::Type* type = pravik::Typeof<Target>();
    RunBeside(
        state, 16, 1, "untyped_ns", [] { g_Root->GetComponentsInChildren<Target>(false, g_Found); },
        [type] { g_Root->GetComponentsInternal(type, true, true, false, false, g_Found); });
}
BENCHMARK(ComponentsInChildrenIntoAListBesideTheUntypedSearch)->UseManualTime();

// Every node in, then every node out, on each side: an iteration is the
// whole round of 10,000 nodes.
void HeapQueueBesideThePriorityQueue(benchmark::State& state)
{
    auto* queue = pravik::New<game::HeapQueue<Node*>>();
    uint32_t handle = pravik_gchandle_new(queue, true);
    auto later = [](Node* a, Node* b) { return a->CompareTo(b) > 0; };
    std::priority_queue<Node*, std::vector<Node*>, decltype(later)> reference(later);
    int64_t checksum = 0;
    RunBeside(
        state, 1, 1, "priority_queue_ns",
        [&]
        {
            for (Node* node : *g_Nodes)
                queue->Enqueue(node);
            while (queue->get_Count() > 0)
                checksum += queue->Dequeue()->cost;
        },
        [&]
        {
            for (Node* node : *g_Nodes)
                reference.push(node);
            while (!reference.empty())
            {
                checksum -= reference.top()->cost;
                reference.pop();
            }
        });
    pravik_gchandle_free(handle);
    if (checksum != 0)
        Fail("The heap queue and the priority queue handed out different nodes.");
}
BENCHMARK(HeapQueueBesideThePriorityQueue)->UseManualTime();

const BenchRatio kRatios[] = {
    {"GetComponent<T> on 8 components vs the fast-path binding with T's type",
     "GetComponentBesideTheFastPathBinding/manual_time", "untyped_ns", 1.2, BenchGoal::kAtMost,
     BenchTime::kReal, true},
    {"GetComponentsInChildren<T>(List) over 64 objects vs the untyped search with a list",
     "ComponentsInChildrenIntoAListBesideTheUntypedSearch/manual_time", "untyped_ns", 1.2, BenchGoal::kAtMost,
     BenchTime::kReal, true},
    {"HeapQueue<T> of 10,000 nodes vs std::priority_queue", "HeapQueueBesideThePriorityQueue/manual_time",
     "priority_queue_ns", 2.0, BenchGoal::kAtMost, BenchTime::kReal, true},
};

void TearDown()
{
    pravik_gchandle_free(g_Roots);
}

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp())
