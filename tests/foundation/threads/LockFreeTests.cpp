/*
 * Pins down the exact results of the lock-free stack, queue and versioned head in single-threaded
 * steps, then lets threads race on one shared object. The containers link memory that the caller
 * supplies, so nodes must outlive their time inside. In the stress tests nodes go round
 * repeatedly, and atomic counters record a node held twice or an element delivered twice. The
 * queue stress test also uses a stack as the free list for its queue nodes, so both containers run
 * under load together.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/LockFreeQueue.h"
#include "runtime/foundation/threads/LockFreeStack.h"
#include "runtime/foundation/threads/VersionedHead.h"

namespace
{
// The stack writes its link into the first word of whatever is pushed, so next has to stay the
// first member; behind it, value would be overwritten.
struct Node
{
    Node* next;
    int value;
};

// Two threads on two cores are enough to interleave; more shake out more.
int StressThreads()
{
    // May be 0 when the count is unknown; the floor of 4 covers that too, and gives the queue
    // stress test two producers and two consumers at least.
    unsigned cores = std::thread::hardware_concurrency();
    return cores < 4 ? 4 : int(cores);
}
} // namespace

TEST(LockFreeStack, PopsInReverseOrderAndPopAllTakesTheChain)
{
    LockFreeStack* stack = CreateLockFreeStack();
    Node a{nullptr, 1}, b{nullptr, 2}, c{nullptr, 3};
    stack->Push(&a);
    stack->Push(&b);
    stack->Push(&c);
    EXPECT_EQ(stack->Pop(), &c);
    EXPECT_EQ(stack->Pop(), &b);
    EXPECT_EQ(stack->Pop(), &a);
    EXPECT_EQ(stack->Pop(), nullptr);
    EXPECT_TRUE(stack->IsEmpty());

    stack->Push(&a);
    stack->Push(&b);
    stack->Push(&c);
    // Read after the pushes, so the check below measures what PopAll alone adds.
    uint64_t version = stack->GetVersion();
    Node* chain = static_cast<Node*>(stack->PopAll());
    // Stops the test on a mismatch, because the next lines follow the chain's links.
    ASSERT_EQ(chain, &c);
    EXPECT_EQ(chain->next, &b);
    EXPECT_EQ(chain->next->next, &a);
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_EQ(stack->GetVersion(), version + 1);

    a.next = &b; // a linked chain a → b goes on in one step
    // The first argument becomes the top and the second is the tail. b.next still holds &a from
    // the earlier push, so the tail's link must be rewritten or a and b would form a ring.
    stack->PushChain(&a, &b);
    EXPECT_EQ(stack->Pop(), &a);
    EXPECT_EQ(stack->Pop(), &b);
    DestroyLockFreeStack(stack);
}

TEST(LockFreeQueue, DequeuesInOrderOnNodesOtherThanTheEnqueuedOnes)
{
    LockFreeQueue* queue = CreateLockFreeQueue();
    EXPECT_TRUE(queue->IsEmpty());
    LockFreeQueueNode* dummy = queue->GetDummy();
    LockFreeQueueNode nodes[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        // The payload is a number carried in a pointer and is not dereferenced: 100, 101, 102
        // identify the elements whatever node they come back on.
        nodes[i].payload[0] = reinterpret_cast<void*>(uintptr_t(100 + i));
        queue->Enqueue(&nodes[i]);
    }
    // Each element comes back on the node before it: the dummy, then its
    // predecessors, while the element's own node stays as the new dummy.
    LockFreeQueueNode* expected[3] = {dummy, &nodes[0], &nodes[1]};
    for (int i = 0; i < 3; ++i)
    {
        LockFreeQueueNode* out = queue->Dequeue();
        ASSERT_EQ(out, expected[i]);
        EXPECT_NE(out, &nodes[i]);
        EXPECT_EQ(out->payload[0], reinterpret_cast<void*>(uintptr_t(100 + i)));
    }
    EXPECT_EQ(queue->Dequeue(), nullptr);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->GetDummy(), &nodes[2]);
    // Give the queue a heap node to free with itself.
    queue->Enqueue(dummy);
    // This moves the last payload onto nodes[2] and leaves the original heap dummy inside the
    // queue. Without the extra round, the queue would be destroyed while holding an element of the
    // local array.
    EXPECT_EQ(queue->Dequeue(), &nodes[2]);
    DestroyLockFreeQueue(queue);
}

TEST(VersionedHead, ConditionalOperationsCompareBothHalves)
{
    VersionedHead head;
    Node a{nullptr, 1}, b{nullptr, 2};
    head.Store(&a, 6);
    EXPECT_FALSE(head.PushChainIfVersion(&b, &b, 5)); // stale version: nothing changes
    EXPECT_EQ(head.ReadPointer(), &a);
    // A push compares the version but leaves it at 6; the claim below is what advances it to 7.
    EXPECT_TRUE(head.PushChainIfVersion(&b, &b, 6));
    EXPECT_EQ(head.ReadPointer(), &b);
    EXPECT_EQ(b.next, &a);
    EXPECT_EQ(head.ReadVersion(), 6u);

    EXPECT_EQ(head.ClaimIfUnchanged(&a, 6), nullptr); // pointer differs
    EXPECT_EQ(head.ClaimIfUnchanged(&b, 7), nullptr); // version differs
    // Takes the whole chain b → a in one step: the head is empty afterwards, although only b was
    // named.
    EXPECT_EQ(head.ClaimIfUnchanged(&b, 6), &b);
    EXPECT_EQ(head.Read().pointer, nullptr);
    EXPECT_EQ(head.Read().version, 7u);

    head.Store(&a, 7);
    // Needs no expected pointer or version: it takes what is there and installs the version it is
    // given.
    EXPECT_EQ(head.ExchangeForVersion(8), &a);
    EXPECT_EQ(head.ReadPointer(), nullptr);
    EXPECT_EQ(head.ReadVersion(), 8u);
}

TEST(VersionedHead, ExactlyOneOfConcurrentClaimsSucceeds)
{
    Node a{nullptr, 1};
    // One round may well pass without a real overlap, so the race is repeated on a fresh head.
    for (int round = 0; round < 100; ++round)
    {
        VersionedHead head;
        // Round 3 stores version 6. The winner leaves a null pointer and version 7, so the other
        // claim, still expecting &a and 6, gets null.
        head.Store(&a, uint64_t(round) * 2);
        std::atomic<int> winners{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back(
                [&]
                {
                    // Holds both threads at the gate, otherwise the first could finish its claim
                    // before the second is even created.
                    while (!go.load())
                        SpinPause();
                    if (head.ClaimIfUnchanged(&a, uint64_t(round) * 2) != nullptr)
                        winners.fetch_add(1);
                });
        go.store(true);
        for (std::thread& thread : threads)
            thread.join();
        // Checked after the joins: a failed ASSERT returns from the test, and destroying a
        // std::thread that is still joinable terminates the process.
        ASSERT_EQ(winners.load(), 1);
    }
}

TEST(LockFreeStack, StressLosesAndDuplicatesNothing)
{
    const int threads = StressThreads();
    const int perThread = 2000;
    const int rounds = 50;
    std::vector<Node> nodes(size_t(threads * perThread));
    LockFreeStack* stack = CreateLockFreeStack();
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        nodes[i].value = 0;
        stack->Push(&nodes[i]);
    }
    // Every thread pops a few nodes, marks them, and pushes them back, so nodes
    // are recycled while others still read their links.
    std::vector<std::thread> workers;
    std::atomic<int> errors{0};
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(
            [&]
            {
                Node* held[8];
                // 50 * 2000 / 8 = 12500 batches of up to 8 nodes, or up to 100000 pops for each
                // thread.
                for (int r = 0; r < rounds * perThread / 8; ++r)
                {
                    int count = 0;
                    for (; count < 8; ++count)
                    {
                        held[count] = static_cast<Node*>(stack->Pop());
                        // The pool has 2000 nodes per thread and a thread holds at most 8, so
                        // running dry is not expected. If it happens, count still covers exactly
                        // the nodes held.
                        if (held[count] == nullptr)
                            break;
                        if (__atomic_fetch_add(&held[count]->value, 1, __ATOMIC_RELAXED) != 0)
                            errors.fetch_add(1); // someone else holds it too
                    }
                    for (int i = 0; i < count; ++i)
                    {
                        // The mark must come off before the push. Once pushed, the node can be
                        // popped by another thread at once, which would see the old mark and count
                        // a false error.
                        __atomic_fetch_sub(&held[i]->value, 1, __ATOMIC_RELAXED);
                        stack->Push(held[i]);
                    }
                }
            });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(errors.load(), 0);
    size_t count = 0;
    // All workers are joined, so this drain runs alone. A smaller total means lost nodes, a larger
    // one duplicates.
    while (stack->Pop() != nullptr)
        ++count;
    EXPECT_EQ(count, nodes.size());
    DestroyLockFreeStack(stack);
}

TEST(LockFreeQueue, StressDeliversEveryElementOnceInProducerOrder)
{
    const int producers = StressThreads() / 2;
    const int consumers = producers;
    const int perProducer = 20000;
    LockFreeQueue* queue = CreateLockFreeQueue();
    LockFreeStack* freeNodes = CreateLockFreeStack();
    // One zero-initialised counter per element, at p * perProducer + i: element 5 of producer 1 is
    // counted at 20005.
    std::vector<std::atomic<uint8_t>> seen(size_t(producers * perProducer));
    std::atomic<int> delivered{0};
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    // p is captured by value, since the loop variable changes while the threads run.
    for (int p = 0; p < producers; ++p)
        threads.emplace_back(
            [&, p]
            {
                for (int i = 0; i < perProducer; ++i)
                {
                    // Prefers a node a consumer has just released, so addresses return to the
                    // queue quickly; the heap is used when the free list is empty.
                    LockFreeQueueNode* node = static_cast<LockFreeQueueNode*>(freeNodes->Pop());
                    if (node == nullptr)
                        node = TavroNew<LockFreeQueueNode>(kMemThread);
                    SetQueuePayload(node, 0, reinterpret_cast<void*>(uintptr_t(p)));
                    SetQueuePayload(node, 1, reinterpret_cast<void*>(uintptr_t(i)));
                    queue->Enqueue(node);
                }
            });
    for (int c = 0; c < consumers; ++c)
        threads.emplace_back(
            [&]
            {
                // Starts at -1 so that element 0 counts as rising. Each consumer sees just part of
                // a producer's elements, so gaps are fine but a step back is not.
                std::vector<int> last(size_t(producers), -1);
                // An empty queue does not mean the end, as producers may still be working; the
                // shared total decides. It also releases consumers that find nothing more to
                // dequeue.
                while (delivered.load() < producers * perProducer)
                {
                    LockFreeQueueNode* node = queue->Dequeue();
                    if (node == nullptr)
                    {
                        SpinPause();
                        continue;
                    }
                    int p = int(reinterpret_cast<uintptr_t>(node->payload[0]));
                    int i = int(reinterpret_cast<uintptr_t>(node->payload[1]));
                    if (i <= last[size_t(p)])
                        errors.fetch_add(1); // one producer's elements came out of order
                    last[size_t(p)] = i;
                    if (seen[size_t(p * perProducer + i)].fetch_add(1) != 0)
                        errors.fetch_add(1);
                    // Comes after both payload reads, because a producer may take the node and
                    // overwrite it immediately.
                    freeNodes->Push(node);
                    delivered.fetch_add(1);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(errors.load(), 0);
    EXPECT_TRUE(queue->IsEmpty());
    // The dummy the queue began with has passed through the free list as well and is freed here;
    // the last node enqueued stays behind as the queue's dummy and goes with the queue.
    while (void* node = freeNodes->Pop())
        TavroDelete(static_cast<LockFreeQueueNode*>(node), kMemThread);
    DestroyLockFreeStack(freeNodes);
    DestroyLockFreeQueue(queue);
}
