// One frame of animators through the director's two phases: which animators
// each pass selects by culling, what the root motion step sends, and that
// the write-back of humanoid skeletons gives the same transforms on the job
// workers as on one thread.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/animation/DirectorManager.h"
#include "runtime/animation/Playable.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "tests/animation/binding/AnimatorScene.h"
#include "tests/support/ScopedJobQueue.h"

namespace
{

// Runs animators without a controller through whole director frames and counts what each frame did
// to them. The animators play one plain node, which is enough for the director to visit them, and
// a script or body on the object records the calls it gets. Most tests first overwrite the
// transforms with a marker position, so that after the frame a written transform can be told from
// one left alone. The write-back tests repeat their work without workers and with four, since the
// result must not depend on the threads. TearDown stops the played animators before their nodes
// are destroyed.
class AnimatorPipelineTest : public AnimatorTest
{
protected:
    void TearDown() override
    {
        for (Animator* animator : m_Played)
            if (FindLiveObjectByInstanceID(animator->GetInstanceID()) != nullptr)
                animator->Stop();
        GetDirectorManager().RunPhase(3);
        AnimatorTest::TearDown();
    }

    // The animator plays a graph of one plain node, so the director runs
    // its passes.
    void PlayGraph(Animator& animator)
    {
        // The fixture owns the node and the animator gets a plain pointer. Being held by
        // unique_ptr, the node keeps its address when the vector grows.
        m_Roots.push_back(std::make_unique<Playable>());
        animator.Play(m_Roots.back().get(), nullptr);
        m_Played.push_back(&animator);
    }

    // A negative unscaled delta means the same as the scaled one; a test that wants the two to
    // differ passes both.
    static void Frame(float dt, float unscaled = -1)
    {
        DirectorManager& director = GetDirectorManager();
        director.AdvanceFrameGraphs(dt, unscaled < 0 ? dt : unscaled, 1.0f);
        director.RunPhase(3);
        director.RunPhase(4);
    }

    std::vector<std::unique_ptr<Playable>> m_Roots;
    std::vector<Animator*> m_Played;
};

TEST_F(AnimatorPipelineTest, AHumanoidIsWrittenBackAndCullingHoldsItsTransforms)
{
    std::vector<Transform*> nodes;
    TestAvatar& avatar = MakeAvatar("Body", true);
    Animator& animator = MakeCharacter(avatar, nodes);
    TestMoveScript& script = Add<TestMoveScript>(animator.GetGameObject());
    animator.SetAvatar(avatar.GetInstanceID());
    PlayGraph(animator);
    ASSERT_EQ(GetDirectorManager().CallbackEntries(3, nullptr), nullptr);

    // Culling mode 1, no renderer: evaluation (root motion step) runs, the
    // transforms hold.
    animator.SetCullingMode(Animator::kCullUpdateTransforms);
    Transform& bone = *nodes[5];
    // A marker far from the pose, which shows whether the output pass has written this bone.
    bone.SetLocalPosition(Vector3f(100, 0, 0));
    Frame(0.1f);
    // The script is called once for each frame whose evaluation runs, so its counter tells whether
    // that pass selected the animator.
    EXPECT_EQ(script.moves, 1);
    EXPECT_EQ(bone.GetLocalPosition(), Vector3f(100, 0, 0));
    EXPECT_TRUE(animator.GetAvatarMemory()->m_FirstEval) << "no output pass ran";

    // Always animate: the retargeted skeleton pose reaches the bones.
    animator.SetCullingMode(Animator::kAlwaysAnimate);
    Frame(0.1f);
    EXPECT_EQ(script.moves, 2);
    const kinrova::SkeletonPose& pose = *animator.GetAvatarOutput()->skeletonPose;
    // Transform 5 takes its position from node 5 of the skeleton pose: the list of nodes and the
    // pose share their order.
    EXPECT_EQ(bone.GetLocalPosition(), Vector3f(pose[5].t[0], pose[5].t[1], pose[5].t[2]));
    EXPECT_NE(bone.GetLocalPosition(), Vector3f(100, 0, 0));
    EXPECT_TRUE(animator.GetAvatarMemory()->m_SkeletonPoseOutputReady);
    EXPECT_FALSE(animator.GetAvatarMemory()->m_FirstEval);
    // The write-back's notices reached the transforms' listeners.
    EXPECT_EQ(bone.GetPendingChanges(), 0);
}

TEST_F(AnimatorPipelineTest, CullingCompletelyStopsBothPassesOnceTheFirstOutputRan)
{
    GameObject& object = Make("a");
    Animator& animator = Add<Animator>(object);
    TestMoveScript& script = Add<TestMoveScript>(object);
    MeshRenderer& renderer = Add<MeshRenderer>(object);
    // In this mode an invisible animator is still evaluated until its first output has been
    // written. The four frames below are invisible twice, then visible, then invisible, and the
    // counter goes 1, 2, 3, 3.
    animator.SetCullingMode(Animator::kCullCompletely);
    PlayGraph(animator);
    ASSERT_FALSE(animator.IsVisible());

    Frame(0.1f);
    EXPECT_EQ(script.moves, 1) << "the first evaluation runs while invisible";
    Frame(0.1f);
    EXPECT_EQ(script.moves, 2) << "still the first evaluation: no output pass ran";
    // Event 0 makes the renderer visible, so this frame runs the output pass and clears the first
    // evaluation; event 1 below hides it again.
    renderer.InvokeEvent(0);
    Frame(0.1f);
    EXPECT_EQ(script.moves, 3);
    EXPECT_FALSE(animator.GetAvatarMemory()->m_FirstEval);
    renderer.InvokeEvent(1);
    Frame(0.1f);
    EXPECT_EQ(script.moves, 3) << "invisible after the first output: neither pass runs";
}

TEST_F(AnimatorPipelineTest, OnAnimatorMoveReplacesTheBuiltInRootMotion)
{
    GameObject& object = Make("a", Vector3f(1, 2, 3));
    Animator& animator = Add<Animator>(object);
    TestMoveBody& body = Add<TestMoveBody>(object);
    animator.SetApplyRootMotion(true);
    PlayGraph(animator);
    Frame(0.1f);
    EXPECT_EQ(body.moves, 1) << "without a script the built-in root motion asks the body";
    // A plain node has no motion: the body is asked to move by nothing and to keep an identity
    // rotation, so the object stays at (1, 2, 3).
    EXPECT_EQ(body.last.deltaPosition, Vector3f());
    EXPECT_NEAR(body.last.rotation.w, 1.0f, 1e-6f);
    EXPECT_EQ(object.FindTransform()->GetPosition(), Vector3f(1, 2, 3));

    // Added while the graph is already playing, and heard in the very next frame.
    TestMoveScript& script = Add<TestMoveScript>(object);
    Frame(0.1f);
    EXPECT_EQ(script.moves, 1);
    EXPECT_EQ(body.moves, 1) << "a script's OnAnimatorMove suppresses the built-in root motion";

    // Without root motion applied, nothing asks the body.
    DestroyObjectWithChecks(&script, true);
    animator.SetApplyRootMotion(false);
    Frame(0.1f);
    // The script is gone by now, so it is the root motion setting that keeps the body from being
    // asked.
    EXPECT_EQ(body.moves, 1);
}

TEST_F(AnimatorPipelineTest, UnscaledTimeAnimatorsAdvanceByTheUnscaledDelta)
{
    Animator& scaled = Add<Animator>(Make("scaled"));
    Animator& unscaled = Add<Animator>(Make("unscaled"));
    unscaled.SetUpdateMode(Animator::kUpdateUnscaledTime);
    PlayGraph(scaled);
    PlayGraph(unscaled);
    // Scaled time stands still while unscaled time moves on by 0.25, as in a game paused by its
    // time scale.
    Frame(0.0f, 0.25f);
    EXPECT_EQ(scaled.GetAvatarInput()->deltaTime, 0.0f);
    EXPECT_EQ(unscaled.GetAvatarInput()->deltaTime, 0.25f) << "time scale 0 does not stop it";
}

TEST_F(AnimatorPipelineTest, TheWriteBackIsAnnouncedOncePerFrameOnOneThreadAndOnTheWorkers)
{
    // With 0 workers the jobs run on the calling thread; with 4 they are spread. The whole scene
    // is made anew for each round.
    for (int workers : {0, 4})
    {
        SCOPED_TRACE(workers);
        ScopedJobQueue queue(workers);
        std::vector<Transform*> nodes;
        TestAvatar& avatar = MakeAvatar("Body", true);
        Animator& animator = MakeCharacter(avatar, nodes);
        animator.SetAvatar(avatar.GetInstanceID());
        // A listener on a written bone, and a bone below it whose world
        // matrix was cached before the frame.
        Transform& bone = *nodes[1];
        ASSERT_GT(bone.GetChildCount(), 0);
        TestMoveScript& listener = Add<TestMoveScript>(bone.GetGameObject());
        Transform& below = *bone.GetChild(0);
        PlayGraph(animator);
        // One frame runs before anything is counted, so the loop does not measure an animator's
        // first frame.
        Frame(0.1f);
        for (int frame = 1; frame <= 2; ++frame)
        {
            const int heard = listener.transformChanges;
            // Fills the cached world matrix, which a later notice has to invalidate.
            below.GetLocalToWorldMatrix();
            ASSERT_TRUE(below.IsWorldCacheValid());
            for (Transform* node : nodes)
                node->SetLocalPosition(Vector3f(7, 7, 7));
            // Counted again after the script writes, because these are announced at once and may
            // reach the listener several times, its ancestors being written too. The frame's own
            // notice is then exactly one more.
            const int afterScriptWrite = listener.transformChanges;
            EXPECT_GT(afterScriptWrite, heard) << "a script's write is announced at once";
            Frame(0.1f);
            EXPECT_EQ(listener.transformChanges, afterScriptWrite + 1) << "frame " << frame;
            // Position and rotation arrive together in the one notice, not as two.
            EXPECT_EQ(listener.lastTransformChange & (kPositionChanged | kRotationChanged),
                      int(kPositionChanged | kRotationChanged));
            // The bone's ancestors may have moved as well, but a bone that was written itself is
            // told of its own change.
            EXPECT_EQ(listener.lastTransformChange & kChangedThroughAncestor, 0) << "its own write";
            for (Transform* node : nodes)
                EXPECT_EQ(node->GetPendingChanges(), 0);
            // The cached matrix went with the notice and is rebuilt from the new pose.
            EXPECT_FALSE(below.IsWorldCacheValid());
            // The cached matrix and the position found through the parents have to agree; a matrix
            // left over from before the frame would differ.
            const Vector3f cached = below.GetLocalToWorldMatrix().GetPosition();
            const Vector3f walked = below.GetPosition();
            EXPECT_NEAR(cached.x, walked.x, 1e-4f);
            EXPECT_NEAR(cached.y, walked.y, 1e-4f);
            EXPECT_NEAR(cached.z, walked.z, 1e-4f);
            EXPECT_NE(below.GetLocalPosition(), Vector3f(7, 7, 7));
        }
        animator.Stop();
        GetDirectorManager().RunPhase(3);
    }
}

TEST_F(AnimatorPipelineTest, UnheardWriteBacksLeaveTheTransformsAsTheFlushWould)
{
    // A bare skeleton; one with a transform of no avatar node below a bone,
    // whose listener hears each frame's notice in the main thread's flush, as
    // scripts are heard; and one whose armature, character or a plain child
    // of the character holds a change a deferred write left: every time,
    // every transform below a written bone or a changed one ends the frame
    // with nothing pending and a world matrix rebuilt from the new pose.
    enum Extra
    {
        kBare,
        kProp,
        kArmatureChange,
        kCharacterChange,
        kSiblingChange,
    };
    // Five cases with and without workers, two counted frames each. The scene is new for each
    // combination, so a change left by one case cannot reach the next.
    for (Extra extra : {kBare, kProp, kArmatureChange, kCharacterChange, kSiblingChange})
        for (int workers : {0, 4})
        {
            SCOPED_TRACE(testing::Message() << "case " << int(extra) << ", workers " << workers);
            ScopedJobQueue queue(workers);
            std::vector<Transform*> nodes;
            TestAvatar& avatar = MakeAvatar("Body", true);
            Animator& animator = MakeCharacter(avatar, nodes);
            animator.SetAvatar(avatar.GetInstanceID());
            Transform& character = *animator.GetGameObject().FindTransform();
            Transform& bone = *nodes[1];
            ASSERT_GT(bone.GetChildCount(), 0);
            // A child of the written bone and the last node of the skeleton; cases with an extra
            // transform add theirs to the list.
            std::vector<Transform*> watched = {bone.GetChild(0), nodes.back()};
            TestMoveScript* listener = nullptr;
            if (extra == kProp)
            {
                GameObject& held = Make("Prop");
                // The prop belongs to no avatar node, so the write-back never writes it. Its world
                // matrix still depends on the bone and has to be dropped with the bone's.
                held.FindTransform()->SetParent(&bone);
                held.FindTransform()->SetLocalPosition(Vector3f(0, 1, 0));
                listener = &Add<TestMoveScript>(held);
                watched.push_back(held.FindTransform());
            }
            Transform* sibling = nullptr;
            if (extra == kSiblingChange)
            {
                // A plain child of the character beside the skeleton: no written bone is above it,
                // so only its own pending change can invalidate it.
                sibling = Make("Body").FindTransform();
                sibling->SetParent(&character);
                watched.push_back(sibling);
            }
            PlayGraph(animator);
            Frame(0.1f);
            for (int frame = 1; frame <= 2; ++frame)
            {
                SCOPED_TRACE(frame);
                for (Transform* node : nodes)
                    node->SetLocalPosition(Vector3f(7, 7, 7));
                // Cached after the writes above, which are announced at once and would drop the
                // matrices again. From here on it is up to the frame to invalidate them.
                for (Transform* transform : watched)
                {
                    transform->GetLocalToWorldMatrix();
                    ASSERT_TRUE(transform->IsWorldCacheValid());
                }
                // A scale bit, which the write-back does not raise for the bones it writes. It
                // must be cleared along with the position and rotation bits.
                if (extra == kArmatureChange)
                    nodes[0]->AddPendingChanges(kScaleChanged);
                if (extra == kCharacterChange)
                    character.AddPendingChanges(kScaleChanged);
                if (sibling != nullptr)
                {
                    // Imitates a deferred write: the value changes without a notice and the bit is
                    // raised by hand. The z value follows the frame number, so the second frame is
                    // a real change too.
                    sibling->SetLocalPositionNoNotify(Vector3f(0, 0, float(frame)));
                    sibling->AddPendingChanges(kPositionChanged);
                }
                const int heard = listener != nullptr ? listener->transformChanges : 0;
                const int unguarded = listener != nullptr ? listener->transformChangesUnguarded : 0;
                Frame(0.1f);
                if (listener != nullptr)
                {
                    // One notice per frame for the prop, which hears of the bone above it,
                    // whatever the number of workers.
                    EXPECT_EQ(listener->transformChanges, heard + 1);
                    // The second counter has to stand still: the notice must come in the way
                    // scripts are heard in the main thread's flush, even when workers did the
                    // writing.
                    EXPECT_EQ(listener->transformChangesUnguarded, unguarded);
                }
                EXPECT_EQ(character.GetPendingChanges(), 0);
                for (Transform* node : nodes)
                    EXPECT_EQ(node->GetPendingChanges(), 0);
                EXPECT_NE(bone.GetLocalPosition(), Vector3f(7, 7, 7));
                for (Transform* transform : watched)
                {
                    EXPECT_EQ(transform->GetPendingChanges(), 0);
                    // Checked before the matrix is asked for, since asking fills the cache again.
                    EXPECT_FALSE(transform->IsWorldCacheValid());
                    const Vector3f cached = transform->GetLocalToWorldMatrix().GetPosition();
                    const Vector3f walked = transform->GetPosition();
                    EXPECT_NEAR(cached.x, walked.x, 1e-4f);
                    EXPECT_NEAR(cached.y, walked.y, 1e-4f);
                    EXPECT_NEAR(cached.z, walked.z, 1e-4f);
                }
            }
            animator.Stop();
            GetDirectorManager().RunPhase(3);
        }
}

TEST_F(AnimatorPipelineTest, BatchesSmallerThanTheThreadsAreEachWrittenOnce)
{
    // Fewer animators than the queue's threads, and a count its threads do
    // not divide: every animator still runs each step once.
    ScopedJobQueue queue(4);
    TestAvatar& avatar = MakeAvatar("Body", true);
    int made = 0;
    // Batches made earlier are not stopped, so the three frames run 1, then 3, then 10 animators.
    // The checks look at the new ones only.
    for (int count : {1, 2, 7})
    {
        SCOPED_TRACE(count);
        std::vector<std::vector<Transform*>> characters(static_cast<size_t>(count));
        std::vector<TestMoveScript*> scripts;
        for (auto& nodes : characters)
        {
            Animator& animator = MakeCharacter(avatar, nodes);
            animator.SetAvatar(avatar.GetInstanceID());
            // A new script starts at zero, so exactly one move means that its animator was
            // evaluated once in the batch's only counted frame, neither skipped nor taken by two
            // threads.
            scripts.push_back(&Add<TestMoveScript>(animator.GetGameObject()));
            PlayGraph(animator);
        }
        made += count;
        for (auto& nodes : characters)
            for (Transform* node : nodes)
                node->SetLocalPosition(Vector3f(7, 7, 7));
        Frame(0.1f);
        for (size_t i = 0; i < characters.size(); ++i)
        {
            EXPECT_EQ(scripts[i]->moves, 1) << "character " << i;
            EXPECT_NE(characters[i][1]->GetLocalPosition(), Vector3f(7, 7, 7)) << "character " << i;
        }
    }
    // PlayGraph has noted 1 + 2 + 7 = 10 animators, and TearDown will stop them all.
    EXPECT_EQ(int(m_Played.size()), made);
}

TEST_F(AnimatorPipelineTest, HumanoidsWrittenOnTheWorkersMatchOneThread)
{
    constexpr int kCount = 100;
    TestAvatar& avatar = MakeAvatar("Body", true);
    std::vector<std::vector<Transform*>> characters(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        Animator& animator = MakeCharacter(avatar, characters[size_t(i)]);
        animator.SetAvatar(avatar.GetInstanceID());
        // Every other animator works on its skeleton alone.
        animator.SetHasTransformHierarchy(i % 2 == 0);
        PlayGraph(animator);
    }
    // The first set is from one thread, the second from four workers.
    std::vector<std::vector<Vector3f>> results[2];
    for (int workers : {0, 4})
    {
        ScopedJobQueue queue(workers);
        // The marker is written again before each run, so the second one cannot pass on positions
        // left by the first.
        for (auto& nodes : characters)
            for (Transform* node : nodes)
                node->SetLocalPosition(Vector3f(7, 7, 7));
        Frame(0.1f);
        std::vector<std::vector<Vector3f>>& out = results[workers == 0 ? 0 : 1];
        for (auto& nodes : characters)
        {
            out.emplace_back();
            for (Transform* node : nodes)
                out.back().push_back(node->GetPosition());
        }
    }
    ASSERT_EQ(results[0].size(), results[1].size());
    for (size_t i = 0; i < results[0].size(); ++i)
    {
        // Compared without tolerance: an animator's result must be the same to the last bit
        // whichever thread computed it.
        EXPECT_EQ(results[0][i], results[1][i]) << "character " << i;
        // Two runs that wrote nothing would match as well. At least one node of each character
        // must therefore have left the marker.
        int written = 0;
        for (Transform* node : characters[i])
            written += node->GetLocalPosition() != Vector3f(7, 7, 7);
        EXPECT_GT(written, 0) << "written back: " << i;
    }
}

} // namespace
