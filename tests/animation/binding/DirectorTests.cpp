// Playables and the director: port storage and connection rules, the walk
// and its topology hash, phase lists, time advance, and the phase's walks of
// job-safe graphs on the job workers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "runtime/animation/Animator.h"
#include "runtime/animation/DirectorManager.h"
#include "runtime/animation/Playable.h"
#include "tests/audio/AudioSceneTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScopedJobQueue.h"

namespace
{

// Counts its preparations; answers whether it may be walked in a job.
class CountingPlayable : public Playable
{
public:
    explicit CountingPlayable(bool jobSafe = true) : m_JobSafe(jobSafe) {}
    bool IsJobSafe() const override { return m_JobSafe; }
    void PrepareFrame(const DirectorFrameData&) override { m_Prepared.fetch_add(1); }
    int Prepared() const { return m_Prepared.load(); }

private:
    bool m_JobSafe;
    // Atomic because job workers may call PrepareFrame, while the test's own thread reads the
    // count.
    std::atomic<int> m_Prepared{0};
};

// Growth comes with the input that would fill the array, not with the one after it. Class 0 keeps
// three inputs and is left on the fourth, for capacity 8. At the other end 63 inputs still sit in
// class 4 with capacity 64, and the 64th takes the capacity to 128 while the class stays 4.
TEST(Playables, PortsMoveUpASizeClassBeforeTheyFillAndDoubleInPlaceAtTheLast)
{
    Playable node;
    std::vector<std::unique_ptr<Playable>> inputs;
    EXPECT_EQ(node.SizeClass(), 0);
    EXPECT_EQ(node.OutputCount(), 1);
    for (int i = 0; i < 3; ++i)
    {
        inputs.push_back(std::make_unique<Playable>());
        // Port -1 appends, so input i lands on port i, which the check after the move relies on.
        ASSERT_TRUE(node.SetInput(inputs.back().get(), -1));
    }
    EXPECT_EQ(node.SizeClass(), 0);
    inputs.push_back(std::make_unique<Playable>());
    ASSERT_TRUE(node.SetInput(inputs.back().get(), -1));
    EXPECT_EQ(node.SizeClass(), 1) << "the fourth input moves the node to capacity 8";
    EXPECT_EQ(node.InputCapacity(), 8);
    EXPECT_EQ(node.OutputCount(), 1) << "outputs are copied too";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(node.InputAt(i).playable, inputs[size_t(i)].get());
    // A null input still takes up a port, so the count rises from 4 to 63 without more playables
    // being made.
    while (node.InputCount() < 63)
        ASSERT_TRUE(node.SetInput(nullptr, -1));
    EXPECT_EQ(node.SizeClass(), 4);
    EXPECT_EQ(node.InputCapacity(), 64);
    ASSERT_TRUE(node.SetInput(nullptr, -1));
    EXPECT_EQ(node.SizeClass(), 4);
    EXPECT_EQ(node.InputCapacity(), 128) << "the last class doubles in place";
    // An input set before the moves shows that the old records were carried over by the doubling
    // too.
    EXPECT_EQ(node.InputAt(2).playable, inputs[2].get());
}

// Connect takes the source, the target, the source's output port and the target's input port, and
// links both sides. SetOutput writes one side: c points at b below, yet b still counts one input.
// The capture shows which of the refused calls also report.
TEST(Playables, ConnectionsFollowTheirRulesAndReportTheirMisuse)
{
    Playable a, b, c;
    ReportCapture capture;
    // Two null ends count as a connection of nothing: the call returns true and adds no report, as
    // the zero count below confirms.
    EXPECT_TRUE(Playable::Connect(nullptr, nullptr, 0, 0));
    // Input port -1 appends, so b gets its first input on port 0, with a starting weight of 1.
    ASSERT_TRUE(Playable::Connect(&a, &b, 0, -1));
    EXPECT_EQ(b.InputAt(0).playable, &a);
    EXPECT_EQ(b.GetInputWeight(0), 1.0f);
    EXPECT_EQ(a.OutputAt(0).playable, &b);
    EXPECT_EQ(capture.Count(), 0u);

    // An occupied output refuses; a bound player marker gives way.
    EXPECT_FALSE(Playable::Connect(&a, &c, 0, -1));
    EXPECT_EQ(capture.CountContaining("Cannot connect output 0, it is already connected, the tree topology "
                                      "will be invalid. Disconnect it first"),
              1);
    // a has the single output 0, so port 3 is refused; the outputs are not grown to reach it.
    EXPECT_FALSE(a.SetOutput(&c, 3));
    EXPECT_EQ(
        capture.CountContaining("attempting to explicitely set an output connection to a non-existing port"),
        1);
    ASSERT_TRUE(c.SetOutput(kPlayerMarker, 0));
    EXPECT_TRUE(c.SetOutput(&b, 0));

    capture.Clear();
    // b has one input, so its count, 1, is the first index past the ports and the number that the
    // message quotes.
    Playable::Disconnect(&b, b.InputCount());
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Reports()[0].message, "Attempt to disconnect invalid input (1)");
    Playable::Disconnect(&b, -1);
    EXPECT_EQ(capture.Count(), 2u) << "a negative index is as invalid";

    // Disconnecting clears the source's port that points back.
    const uint64_t version = b.GetConnectionVersion();
    // The port is emptied, not removed: index 0 can still be read and given a weight afterwards.
    Playable::Disconnect(&b, 0);
    EXPECT_EQ(b.InputAt(0).playable, nullptr);
    EXPECT_EQ(b.GetInputWeight(0), 1.0f) << "the weight stays";
    EXPECT_EQ(a.OutputAt(0).playable, nullptr);
    EXPECT_GT(b.GetConnectionVersion(), version);

    // Weights: never negative, never outside the ports.
    Playable::SetInputWeight(&b, 0, -0.5f);
    Playable::SetInputWeight(&b, -1, 0.25f);
    Playable::SetInputWeight(&b, b.InputCount(), 0.25f);
    EXPECT_EQ(b.GetInputWeight(0), 1.0f);
    // Reading outside the ports gives -1, which cannot be mistaken for a stored weight because
    // negative weights are refused.
    EXPECT_EQ(b.GetInputWeight(b.InputCount()), -1.0f);
    EXPECT_EQ(b.GetInputWeight(-1), -1.0f);
    Playable::SetInputWeight(&b, 0, 0.5f);
    EXPECT_EQ(b.GetInputWeight(0), 0.5f);

    // Clearing drops the outputs along with the inputs, so b goes from one output to none.
    Playable::ClearInputs(&b);
    EXPECT_EQ(b.InputCount(), 0);
    EXPECT_EQ(b.OutputCount(), 0);
}

class DirectorTest : public AudioSceneTest
{
protected:
    // The order matters: destroying the objects makes their animators drop their graphs, and the
    // phase run then frees those graphs before the base fixture takes the scene down.
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            if (FindLiveObjectByInstanceID(gameObject->GetInstanceID()) != nullptr)
                DestroyObjectWithChecks(gameObject, true);
        m_Objects.clear();
        // The removal queue frees the graphs the animators dropped.
        GetDirectorManager().RunPhase(3);
        AudioSceneTest::TearDown();
    }
};

TEST_F(DirectorTest, APlayedGraphJoinsItsPhaseAndAChangedTopologyIsFlaggedOnce)
{
    DirectorManager& director = GetDirectorManager();
    Animator& animator = Add<Animator>(Make("a"));
    CountingPlayable root, child;
    animator.Play(&root, nullptr);
    ASSERT_NE(animator.GetGraph(), nullptr);
    EXPECT_EQ(root.OutputAt(0).playable, kPlayerMarker);
    ASSERT_EQ(director.JobList(3).size(), 1u) << "a job-safe graph in the animator's phase";
    EXPECT_EQ(director.MainThreadList(3).size(), 0u);
    // The reference points into the graph that Play made, so it is used only until Stop; the later
    // graphs are fetched from the animator anew.
    DirectorFrameData& frame = animator.GetGraph()->frameData;
    EXPECT_TRUE(frame.jobSafe);
    EXPECT_EQ(root.Prepared(), 1) << "binding walks the graph once";

    // The first run finds the topology the graph was bound with, so nothing is flagged.
    director.RunPhase(3);
    EXPECT_EQ(root.Prepared(), 2);
    EXPECT_EQ(frame.evaluationFlags & kTopologyChangedFlag, 0);

    ASSERT_TRUE(Playable::Connect(&child, &root, 0, -1));
    director.RunPhase(3);
    EXPECT_EQ(child.Prepared(), 1) << "a playing input is walked";
    EXPECT_EQ(frame.evaluationFlags & kTopologyChangedFlag, kTopologyChangedFlag);
    // The first delta is the scaled one, which this animator follows. Running a phase moves no
    // time: after three runs and this one advance the frame id is 1 and the time 0.5.
    director.AdvanceFrameGraphs(0.5, 0.25, 1.0f);
    director.RunPhase(3);
    EXPECT_EQ(frame.evaluationFlags & kTopologyChangedFlag, 0) << "flagged in one phase run only";
    EXPECT_EQ(frame.frameId, 1u);
    EXPECT_EQ(frame.time, 0.5);
    EXPECT_EQ(frame.previousTime, 0.0);

    // A paused input with weight 0 is not walked.
    child.SetPlayState(0);
    Playable::SetInputWeight(&root, 0, 0.0f);
    director.RunPhase(3);
    // The two counts come from the two runs made while the child was playing; this run adds none.
    EXPECT_EQ(child.Prepared(), 2);
    director.AdvanceFrameGraphs(0.5, 0.25, 1.0f);
    director.RunPhase(3);
    EXPECT_EQ(child.Prepared(), 2);

    // Unscaled time and animate physics pick their delta and phase.
    animator.Stop();
    animator.SetUpdateMode(Animator::kUpdateUnscaledTime);
    CountingPlayable scripted(false);
    animator.Play(&scripted, nullptr);
    // Stop leaves the old graph in the removal queue, and this run frees it, so one frame graph
    // remains and not two.
    director.RunPhase(3);
    EXPECT_EQ(director.MainThreadList(3).size(), 1u) << "not job-safe: walked on the main thread";
    EXPECT_EQ(director.FrameGraphCount(), 1) << "the stopped graph is gone";
    // The new graph starts at time 0 and takes the second delta, 0.25, instead of 0.5.
    director.AdvanceFrameGraphs(0.5, 0.25, 0.0f);
    EXPECT_EQ(animator.GetGraph()->frameData.time, 0.25);
    animator.Stop();
    animator.SetUpdateMode(Animator::kUpdateAnimatePhysics);
    CountingPlayable fixed;
    animator.Play(&fixed, nullptr);
    // Animate physics puts the graph in phase 0 and among the fixed graphs, which
    // AdvanceFixedGraphs moves by its own delta.
    EXPECT_EQ(director.FixedGraphCount(), 1);
    EXPECT_EQ(director.JobList(0).size(), 1u);
    director.AdvanceFixedGraphs(0.02, 1.0f);
    EXPECT_FLOAT_EQ(float(animator.GetGraph()->frameData.time), 0.02f);
    // The playables live on the test's stack and are gone before TearDown runs, so the animator is
    // stopped here.
    animator.Stop();
}

// Play reports the null once, tied to no object (instance id 0), and still makes a graph. Without
// roots that graph joins neither list of the phase.
TEST_F(DirectorTest, ANullPlayableBindsAnEmptyGraph)
{
    Animator& animator = Add<Animator>(Make("a"));
    ReportCapture capture;
    animator.Play(nullptr, nullptr);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Reports()[0].message, "The playable you are trying to bind is null.");
    EXPECT_EQ(capture.Reports()[0].instanceID, 0);
    ASSERT_NE(animator.GetGraph(), nullptr);
    EXPECT_TRUE(animator.GetGraph()->roots.empty());
    EXPECT_EQ(GetDirectorManager().JobList(3).size(), 0u);
    EXPECT_EQ(GetDirectorManager().MainThreadList(3).size(), 0u);
    animator.Stop();
}

// Each round binds 43 graphs, advances them once and runs the phase once, so a graph that is
// skipped or walked twice shows a count other than 2. No workers and four workers must give the
// same result.
TEST_F(DirectorTest, JobSafeGraphsArePreparedOnTheWorkersOnce)
{
    for (int workers : {0, 4})
    {
        ScopedJobQueue queue(workers);
        // More graphs than threads, in a count the threads do not divide.
        constexpr int kCount = 43;
        std::vector<std::unique_ptr<CountingPlayable>> roots;
        std::vector<Animator*> animators;
        for (int i = 0; i < kCount; ++i)
        {
            // Indices divisible by 5 are not job-safe: 9 graphs go to the main thread and 34 to
            // the jobs, which four workers cannot share evenly.
            roots.push_back(std::make_unique<CountingPlayable>(i % 5 != 0));
            Animator& animator = Add<Animator>(Make("a"));
            animator.Play(roots.back().get(), nullptr);
            animators.push_back(&animator);
        }
        GetDirectorManager().AdvanceFrameGraphs(0.1, 0.1, 1.0f);
        GetDirectorManager().RunPhase(3);
        for (int i = 0; i < kCount; ++i)
        {
            EXPECT_EQ(roots[size_t(i)]->Prepared(), 2) << "bound, then prepared once: " << i;
            EXPECT_EQ(animators[size_t(i)]->GetGraph()->frameData.frameId, 1u);
            EXPECT_DOUBLE_EQ(animators[size_t(i)]->GetGraph()->frameData.time, 0.1) << "advanced once: " << i;
        }
        for (Animator* animator : animators)
            animator->Stop();
        // Frees the stopped graphs while this round's playables and job queue still exist, so that
        // the next round starts with an empty phase.
        GetDirectorManager().RunPhase(3);
    }
}

// Threads make, connect and release playables, but the manager learns of them through queues that
// RunPhase works off on the main thread. The live count is therefore read after the threads are
// joined and a phase has run.
TEST_F(DirectorTest, PlayablesMadeAndReleasedOnOtherThreadsAreFreedOnTheMainThread)
{
    DirectorManager& director = GetDirectorManager();
    // The pool is shared by the whole process, so the test compares with the counts it found and
    // not with zero.
    int inUse[playable_pool::kSizeClassCount];
    for (int sizeClass = 0; sizeClass < playable_pool::kSizeClassCount; ++sizeClass)
        inUse[sizeClass] = playable_pool::InUseCount(sizeClass);

    constexpr int kThreads = 4, kEach = 50;
    // Each thread writes to its own inner vector, and the outer ones are sized beforehand, so no
    // lock is needed.
    std::vector<std::vector<Playable*>> kept(kThreads);
    std::vector<std::vector<uint32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    // The lambda captures t by value because the loop changes it while the threads run.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kEach; ++i)
                {
                    // A small tree, so the port records move up a size class.
                    auto* parent = TavroNew<CountingPlayable>(kMemDirector);
                    director.QueuePlayableCreated(parent);
                    for (int c = 0; c < 3; ++c)
                    {
                        auto* child = TavroNew<CountingPlayable>(kMemDirector);
                        director.QueuePlayableCreated(child);
                        Playable::Connect(child, parent, 0, c);
                        kept[size_t(t)].push_back(child);
                    }
                    ids[size_t(t)].push_back(director.GenerateUniqueId());
                    // Every other tree goes before the main thread has seen it.
                    if (i % 2 == 0)
                        director.QueuePlayableDestroyed(parent);
                    else
                        kept[size_t(t)].push_back(parent);
                }
            });
    for (std::thread& thread : threads)
        thread.join();

    director.RunPhase(3);
    // There are 4 * 50 = 200 trees. All 600 children stay, even those whose parent was released,
    // and so do the 100 parents with an odd i, which makes 700.
    EXPECT_EQ(director.LivePlayableCount(), kThreads * kEach * 3 + kThreads * kEach / 2);

    std::vector<uint32_t> all;
    for (const auto& list : ids)
        all.insert(all.end(), list.begin(), list.end());
    // Sorting brings equal ids together, so adjacent_find also finds a repeat between two threads.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "every id is handed out once";

    // Released from the workers again, one of them twice: freed once.
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (Playable* playable : kept[size_t(t)])
                    director.QueuePlayableDestroyed(playable);
                // Nothing is freed before the main thread's run, so the pointer is still valid
                // when it is queued a second time.
                if (t == 0)
                    director.QueuePlayableDestroyed(kept[0].front());
            });
    for (std::thread& thread : threads)
        thread.join();
    director.RunPhase(3);
    EXPECT_EQ(director.LivePlayableCount(), 0);
    // Comparing class by class shows a block given back to the wrong class even when the total is
    // right.
    for (int sizeClass = 0; sizeClass < playable_pool::kSizeClassCount; ++sizeClass)
        EXPECT_EQ(playable_pool::InUseCount(sizeClass), inUse[sizeClass]) << "size class " << sizeClass;
}

} // namespace
