// The UI library's ordered set (the canvas rebuild queues' collection) over
// 10,000 UI elements: add them all, ask for each, remove each (swapping the
// last into the hole), against a std::vector with a std::unordered_map from
// element to position doing exactly the same, timed beside each other in
// one thread. The counter vector_map_ns is the peer's time for as many.
#include "bench/support/BenchMain.h"

#include <unordered_map>
#include <vector>

#include "bench/support/TimedBeside.h"
#include "managed/ui/rebuild/CanvasRebuildRegistry.h"
#include "managed/ui/utility/OrderedSet.h"
#include "platform/pravik/GCHandle.h"
#include "platform/pravik/Pravik.h"

namespace OrderedSetBench
{

// A bare element to store. Both collections hold it as an ICanvasRebuildable pointer, and no
// rebuild is run here, so the overrides have nothing to do.
class Element final : public pravik::Object, public TavroEngine::UI::ICanvasRebuildable
{
    PRAVIK_OBJECT(Element, pravik::Object)
public:
    void RebuildForStage(TavroEngine::UI::CanvasRebuildStage) override {}
    TavroEngine::Transform* ElementTransform() override { return nullptr; }
    void LayoutRebuildDone() override {}
    void GraphicRebuildDone() override {}
    bool IsElementDestroyed() override { return false; }
};
namespace
{
// Holds the function that returns the interface's class and not the class itself, so no class is
// looked up while static data is set up.
const pravik::ClassGetter kElementInterfaces[] = {&pravik::ClassOf<TavroEngine::UI::ICanvasRebuildable>};
}
PRAVIK_DEFINE_CLASS(Element, {.image = "Bench.dll",
                              .nameSpace = "OrderedSetBench",
                              .name = "Element",
                              .interfaces = kElementInterfaces});

namespace
{
using Item = TavroEngine::UI::ICanvasRebuildable*;
using Set = TavroEngine::UI::OrderedSet<Item>;
constexpr int kElements = 10000;

// Plain pointers for the benchmark to read. What keeps the objects alive is the holder array
// behind g_Handle, not this struct.
struct Fixture
{
    Set* set;
    pravik::Array<Item>* elements;
};
Fixture* g_Fixture = nullptr;
uint32_t g_Handle = 0;

void SetUp()
{
    // One array with two slots, so that a single handle keeps the set, the element array and,
    // through the latter, all 10,000 elements reachable.
    auto* holder = pravik::Array<pravik::Object*>::New(2);
    auto* elements = pravik::Array<Item>::New(kElements);
    for (int i = 0; i < kElements; ++i)
        elements->Data()[i] = pravik::New<Element>();
    auto* set = pravik::New<Set>();
    holder->Data()[0] = set;
    holder->Data()[1] = elements;
    g_Handle = pravik::GCHandleNew(holder, pravik::GCHandleKind::Normal);
    g_Fixture = new Fixture{set, elements};
}

// Once the handle is freed the set and the elements may be collected, so nothing may use the
// fixture's pointers after this.
void TearDown()
{
    delete g_Fixture;
    pravik::GCHandleFree(g_Handle);
}

// The peer: the same list and map, in the standard library.
struct VectorWithMap
{
    // Between calls, positions[items[i]] == i holds for every index i. Add and Remove must change
    // both members together to keep it.
    std::vector<Item> items;
    std::unordered_map<Item, int32_t> positions;

    // The item must not be present already: emplace would keep the old position while push_back
    // appended a second entry.
    void Add(Item item)
    {
        // The size is read before the push, which makes it the index the item is about to take.
        positions.emplace(item, int32_t(items.size()));
        items.push_back(item);
    }
    bool Contains(Item item) const { return positions.count(item) != 0; }
    // Takes constant time on average but does not keep the order. From [A, B, C, D], removing B
    // finds index 1, moves D there, records 1 as D's position and drops the tail, leaving [A, D,
    // C]. An absent item returns false and changes nothing.
    bool Remove(Item item)
    {
        auto found = positions.find(item);
        if (found == positions.end())
            return false;
        const int32_t index = found->second;
        positions.erase(found);
        // The last item needs no move. Without this test, the assignment to positions[moved] would
        // put back the entry that was just erased.
        if (index != int32_t(items.size()) - 1)
        {
            Item moved = items.back();
            items[index] = moved;
            positions[moved] = index;
        }
        items.pop_back();
        return true;
    }
};

void AddContainsRemoveBesideVectorWithMap(benchmark::State& state)
{
    Fixture& f = *g_Fixture;
    Item* elements = f.elements->Data();
    // Made outside the timed code, so the vector keeps its capacity from round to round, just as
    // the managed set lives on in the fixture.
    VectorWithMap peer;
    int32_t found = 0;
    int32_t peerFound = 0;
    RunBeside(
        state, 1, 1, "vector_map_ns",
        [&]
        {
            // Each round must end with the set empty, since the next one adds the same elements
            // again.
            for (int i = 0; i < kElements; ++i)
                f.set->Add(elements[i]);
            for (int i = 0; i < kElements; ++i)
                found += f.set->Contains(elements[i]);
            for (int i = 0; i < kElements; ++i)
                f.set->Remove(elements[i]);
        },
        [&]
        {
            for (int i = 0; i < kElements; ++i)
                peer.Add(elements[i]);
            for (int i = 0; i < kElements; ++i)
                peerFound += peer.Contains(elements[i]);
            // Removing in the order of adding uses both paths of Remove. The first 5,000 removals
            // each move the tail into the hole; after that the next element is always the last
            // one, so the other 5,000 only pop.
            for (int i = 0; i < kElements; ++i)
                peer.Remove(elements[i]);
        });
    // The two sums cover all rounds, so they match only if both sides ran equally often and found
    // the same number of elements.
    if (found != peerFound || f.set->get_Count() != 0 || !peer.items.empty())
        state.SkipWithError("the set and its peer disagree");
    benchmark::DoNotOptimize(found);
}
BENCHMARK(AddContainsRemoveBesideVectorWithMap)->UseManualTime()->Unit(benchmark::kMicrosecond);

const BenchRatio kRatios[] = {
    {"ordered set add, contains, remove of 10,000 UI elements vs std::vector + std::unordered_map",
     "AddContainsRemoveBesideVectorWithMap/manual_time", "vector_map_ns", 1.5, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};
} // namespace
} // namespace OrderedSetBench

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(OrderedSetBench::kRatios, OrderedSetBench::SetUp, OrderedSetBench::TearDown)
