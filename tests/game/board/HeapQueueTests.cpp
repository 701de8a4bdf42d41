// The path search's heap queue: smallest first, none when empty.
#include <gtest/gtest.h>

#include <queue>
#include <random>
#include <vector>

#include "game/board/HeapQueue.h"
#include "tests/managed/engine/TestHelpers.h"

namespace GameTests
{

// A node ordered by its cost, as the path search's nodes are.
class CostNode final : public pravik::Object
{
    PRAVIK_OBJECT(CostNode, pravik::Object)
public:
    static CostNode* Make(int32_t cost, int32_t tag = 0)
    {
        auto* node = pravik::New<CostNode>();
        node->cost = cost;
        node->tag = tag;
        return node;
    }
    // Only the cost decides the order, so two nodes with different tags and equal costs compare as
    // 0. NotNull checks the other node in the first comparison, which is why the second can read
    // it directly.
    int32_t CompareTo(CostNode* other)
    {
        return cost < pravik::NotNull(other)->cost ? -1 : (cost > other->cost ? 1 : 0);
    }
    int32_t cost;
    int32_t tag;
};
PRAVIK_DEFINE_CLASS(CostNode, {.image = game::kGameImage, .nameSpace = "GameTests", .name = "CostNode"});

namespace HeapQueueTests
{
namespace
{
using game::HeapQueue;

std::vector<int32_t> Drain(HeapQueue<CostNode*>* queue)
{
    std::vector<int32_t> costs;
    // The count bounds the loop because Dequeue on an empty queue gives null, which could not be
    // read for a cost. The queue is left empty.
    while (queue->get_Count() > 0)
        costs.push_back(queue->Dequeue()->cost);
    return costs;
}

TEST(HeapQueue, HandsOutTheSmallestFirstThenNone)
{
    auto* queue = pravik::New<HeapQueue<CostNode*>>();
    for (int32_t cost : {5, 3, 8, 1})
        queue->Enqueue(CostNode::Make(cost));
    EXPECT_EQ(queue->get_Count(), 4);
    EXPECT_EQ(queue->Peek()->cost, 1);
    EXPECT_EQ(queue->get_Count(), 4);
    EXPECT_EQ(Drain(queue), (std::vector<int32_t>{1, 3, 5, 8}));
    EXPECT_EQ(queue->Dequeue(), nullptr);
    EXPECT_EQ(queue->get_Count(), 0);
    // On the empty queue Peek raises, whereas Dequeue just above returns null.
    EXPECT_EQ(managed_tests::RaisedClass([&] { queue->Peek(); }), "ArgumentOutOfRangeException");

    // A queue that has run empty must take items again.
    queue->Enqueue(CostNode::Make(7));
    EXPECT_EQ(queue->Dequeue()->cost, 7);
    EXPECT_EQ(queue->get_Count(), 0);
    EXPECT_EQ(pravik::ToObject(queue)->GetClass()->decl.name, std::string("HeapQueue`1"));
}

TEST(HeapQueue, OrdersAsThePlatformsHeapDoesOverManyMixedOperations)
{
    // The fixed seed gives the same sequence of operations on each run.
    std::mt19937 random(11);
    auto* queue = pravik::New<HeapQueue<CostNode*>>();
    // std::greater turns the standard queue, which is largest first by default, into a
    // smallest-first one.
    std::priority_queue<int32_t, std::vector<int32_t>, std::greater<int32_t>> reference;
    for (int step = 0; step < 4000; ++step)
    {
        // About two steps in three enqueue, so the queue tends to grow; an empty reference forces
        // an enqueue, so top() is never read from an empty one.
        if (random() % 3 != 0 || reference.empty())
        {
            int32_t cost = static_cast<int32_t>(random() % 50); // many ties
            queue->Enqueue(CostNode::Make(cost));
            reference.push(cost);
        }
        else
        {
            ASSERT_EQ(queue->Dequeue()->cost, reference.top());
            reference.pop();
        }
        ASSERT_EQ(queue->get_Count(), static_cast<int32_t>(reference.size()));
    }
}

TEST(HeapQueue, ANullItemFailsWhenItIsCompared)
{
    auto* queue = pravik::New<HeapQueue<CostNode*>>();
    // One item has to be waiting, or the null would have nothing to be compared with.
    queue->Enqueue(CostNode::Make(2));
    EXPECT_EQ(managed_tests::RaisedClass([&] { queue->Enqueue(nullptr); }), "NullReferenceException");
}

} // namespace
} // namespace HeapQueueTests
} // namespace GameTests
