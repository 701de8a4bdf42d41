// A write to the transform of an object whose only receivers are renderers,
// or an edit of a mesh only renderers use, holds its notice until something
// reads what the notice marks: every such reader sees the change, and objects
// with other receivers hear at once.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/renderers/RendererScene.h"
#include "runtime/graphics/renderers/TrailRenderer.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"

namespace HeldTransformNoticeTests
{
class HeldTransformNoticeTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyGameObjectHierarchy(*gameObject);
        FlushTransformNotices();
        ProcessPendingRendererUpdates(true);
        if (m_Quad != nullptr)
            DestroyObjectWithChecks(m_Quad, true);
    }
    template <class T> T* Add(GameObject& gameObject)
    {
        EngineString error;
        return static_cast<T*>(AddComponentOfClass(gameObject, T::kClassID, nullptr, error));
    }
    // A quad of half-size 1 drawn by a mesh renderer that is in the scene,
    // its bounds read once (nothing is dirty).
    MeshRenderer* NewDrawnQuad(const char* name, GameObject** out = nullptr, bool keep = true)
    {
        if (m_Quad == nullptr)
        {
            m_Quad = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
            const Vector3f vertices[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0),
                                          Vector3f(-1, 1, 0)};
            m_Quad->SetVertices(vertices, 4);
        }
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        if (keep)
            m_Objects.push_back(gameObject);
        Add<MeshFilter>(*gameObject)->SetSharedMesh(m_Quad);
        MeshRenderer* renderer = Add<MeshRenderer>(*gameObject);
        ProcessPendingRendererUpdates(true);
        GetRendererScene().UpdateDirtyBounds();
        AABB bounds;
        renderer->GetWorldAABB(bounds);
        if (out != nullptr)
            *out = gameObject;
        return renderer;
    }
    static Transform& TransformOf(BaseRenderer* renderer)
    {
        return *static_cast<MeshRenderer*>(renderer)->GetGameObject().FindTransform();
    }

    Mesh* m_Quad = nullptr;
    std::vector<GameObject*> m_Objects;
};

struct Write
{
    const char* what;
    std::function<void(Transform&)> write;
    Vector3f centre;
    Vector3f extent;
};

const Write kWrites[] = {
    {"local position", [](Transform& t) { t.SetLocalPosition(Vector3f(4, 0, 0)); }, Vector3f(4, 0, 0),
     Vector3f(1, 1, 0)},
    {"world position", [](Transform& t) { t.SetPosition(Vector3f(0, -3, 0)); }, Vector3f(0, -3, 0),
     Vector3f(1, 1, 0)},
    {"scale", [](Transform& t) { t.SetLocalScale(Vector3f(2, 3, 1)); }, Vector3f(0, 0, 0), Vector3f(2, 3, 0)},
    {"position and scale",
     [](Transform& t) { t.SetLocalPositionAndScale(Vector3f(1, 1, 0), Vector3f(2, 2, 2)); },
     Vector3f(1, 1, 0), Vector3f(2, 2, 0)},
    {"position and rotation",
     [](Transform& t)
     { t.SetLocalPositionAndRotation(Vector3f(0, 5, 0), Quaternionf(0, 0, 0.70710678f, 0.70710678f)); },
     Vector3f(0, 5, 0), Vector3f(1, 1, 0)},
};

bool Near(const Vector3f& a, const Vector3f& b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}
} // namespace HeldTransformNoticeTests

using namespace HeldTransformNoticeTests;

TEST_F(HeldTransformNoticeTest, BoundsReadRightAfterAWriteAndTheScenesNodesSeeIt)
{
    for (const Write& row : kWrites)
    {
        MeshRenderer* read = NewDrawnQuad("read at once");
        MeshRenderer* culled = NewDrawnQuad("read by the scene");
        row.write(TransformOf(read));
        row.write(TransformOf(culled));
        EXPECT_TRUE(TransformOf(read).HasHeldNotice()) << row.what << ": the notice waits";

        AABB bounds;
        read->GetWorldAABB(bounds);
        EXPECT_TRUE(Near(bounds.m_Center, row.centre) && Near(bounds.m_Extent, row.extent))
            << row.what << ": a read right after the write";
        EXPECT_FALSE(HasHeldTransformNotices()) << row.what << ": the read sent every held notice";

        row.write(TransformOf(culled)); // the same values again: nothing to tell
        GetRendererScene().UpdateDirtyBounds();
        const AABB& node = GetRendererScene().GetBounds()[culled->GetSceneHandle()];
        EXPECT_TRUE(Near(node.m_Center, row.centre) && Near(node.m_Extent, row.extent))
            << row.what << ": the node the culling reads";
    }
}

TEST_F(HeldTransformNoticeTest, ASceneBoundsUpdateSendsNoticesHeldSinceTheLastOne)
{
    MeshRenderer* renderer = NewDrawnQuad("mover");
    Transform& transform = TransformOf(renderer);
    for (int frame = 1; frame <= 3; ++frame)
    {
        // Several writes a frame hold one notice.
        transform.SetLocalPosition(Vector3f(float(frame), 0, 0));
        transform.SetLocalPosition(Vector3f(float(frame) * 2, 0, 0));
        ASSERT_TRUE(HasHeldTransformNotices());
        GetRendererScene().UpdateDirtyBounds();
        EXPECT_FALSE(HasHeldTransformNotices());
        EXPECT_EQ(GetRendererScene().GetBounds()[renderer->GetSceneHandle()].m_Center,
                  Vector3f(float(frame) * 2, 0, 0))
            << frame;
    }
}

TEST_F(HeldTransformNoticeTest, WorldValuesOfTheWrittenTransformAndOfChildrenAreCurrentAtOnce)
{
    GameObject* parentObject = nullptr;
    MeshRenderer* parent = NewDrawnQuad("parent", &parentObject);
    Transform& parentTransform = TransformOf(parent);
    parentTransform.SetLocalPosition(Vector3f(1, 2, 0));
    ASSERT_TRUE(parentTransform.HasHeldNotice());
    Matrix4x4f world;
    parentTransform.GetWorldMatrixCached(world);
    EXPECT_EQ(world.GetPosition(), Vector3f(1, 2, 0)) << "the held write's own world matrix";

    // A child attached to a transform with a held notice: the notice goes out
    // first, and from then on the father's writes reach the child at once.
    MeshRenderer* child = NewDrawnQuad("child", nullptr, false); // goes with its father
    Transform& childTransform = TransformOf(child);
    childTransform.SetParent(&parentTransform, kLocalPositionStays);
    EXPECT_FALSE(parentTransform.HasHeldNotice());
    childTransform.GetWorldMatrixCached(world);
    parentTransform.SetLocalPosition(Vector3f(10, 0, 0));
    EXPECT_FALSE(parentTransform.HasHeldNotice()) << "a father tells its children now";
    EXPECT_EQ(childTransform.GetPosition(), Vector3f(10, 0, 0));
    childTransform.GetWorldMatrixCached(world);
    EXPECT_EQ(world.GetPosition(), Vector3f(10, 0, 0));
    AABB bounds;
    child->GetWorldAABB(bounds);
    EXPECT_EQ(bounds.m_Center, Vector3f(10, 0, 0));
}

// A write joining a waiting notice leaves the matrices' flags as the first
// write left them: a world matrix read between the two (which rebuilds them
// without sending the notice) must still see the second, for a root and for
// a child of a still father, whether the second write keeps the scale's kind
// or changes it.
TEST_F(HeldTransformNoticeTest, AWriteJoiningAWaitingNoticeIsSeenByAWorldMatrixReadBeforeIt)
{
    const Quaternionf quarter(0, 0, 0.70710678f, 0.70710678f);
    struct Row
    {
        const char* what;
        std::function<void(Transform&)> second;
        Vector3f position; // of the local values after the second write
        Vector3f xAxis;    // the world matrix's first column
        uint8_t type;      // the cached world type
    };
    const Row rows[] = {
        {"position", [](Transform& t) { t.SetLocalPosition(Vector3f(5, 0, 0)); }, Vector3f(5, 0, 0),
         Vector3f(2, 0, 0), kUniformScaleTransformType},
        {"rotation", [&](Transform& t) { t.SetLocalRotation(quarter); }, Vector3f(1, 0, 0), Vector3f(0, 2, 0),
         kUniformScaleTransformType},
        {"position with the same scale",
         [](Transform& t) { t.SetLocalPositionAndScale(Vector3f(6, 0, 0), Vector3f(2, 2, 2)); },
         Vector3f(6, 0, 0), Vector3f(2, 0, 0), kUniformScaleTransformType},
        {"position and a scale of the same kind",
         [](Transform& t) { t.SetLocalPositionAndScale(Vector3f(6, 0, 0), Vector3f(3, 3, 3)); },
         Vector3f(6, 0, 0), Vector3f(3, 0, 0), kUniformScaleTransformType},
        {"position and a scale of another kind",
         [](Transform& t) { t.SetLocalPositionAndScale(Vector3f(6, 0, 0), Vector3f(1, 1, 1)); },
         Vector3f(6, 0, 0), Vector3f(1, 0, 0), kNoScaleTransformType},
        {"a scale of the same kind", [](Transform& t) { t.SetLocalScale(Vector3f(4, 4, 4)); },
         Vector3f(1, 0, 0), Vector3f(4, 0, 0), kUniformScaleTransformType},
        {"a scale of another kind", [](Transform& t) { t.SetLocalScale(Vector3f(4, 1, 1)); },
         Vector3f(1, 0, 0), Vector3f(4, 0, 0), kNonUniformScaleTransformType},
        {"position and rotation",
         [&](Transform& t) { t.SetLocalPositionAndRotation(Vector3f(0, 7, 0), quarter); }, Vector3f(0, 7, 0),
         Vector3f(0, 2, 0), kUniformScaleTransformType},
    };
    GameObject* fatherObject = CreateGameObject("still father", "Transform", nullptr);
    m_Objects.push_back(fatherObject);
    Transform& father = *fatherObject->FindTransform();
    for (const Row& row : rows)
    {
        for (bool child : {false, true})
        {
            MeshRenderer* renderer = NewDrawnQuad("written", nullptr, !child);
            Transform& transform = TransformOf(renderer);
            if (child)
                transform.SetParent(&father, kLocalPositionStays);
            Matrix4x4f world;
            transform.GetWorldMatrixCached(world);
            transform.SetLocalPositionAndScale(Vector3f(1, 0, 0), Vector3f(2, 2, 2));
            ASSERT_TRUE(transform.HasHeldNotice()) << row.what;
            transform.GetWorldMatrixCached(world);
            ASSERT_EQ(world.GetPosition(), Vector3f(1, 0, 0)) << row.what;

            row.second(transform);
            EXPECT_TRUE(transform.HasHeldNotice()) << row.what << (child ? ", child" : ", root");
            const uint8_t type = transform.GetWorldMatrixCached(world);
            EXPECT_EQ(world.GetPosition(), row.position) << row.what << (child ? ", child" : ", root");
            EXPECT_TRUE(Near(world.GetAxisX(), row.xAxis)) << row.what << (child ? ", child" : ", root");
            EXPECT_EQ(type, row.type) << row.what << (child ? ", child" : ", root");
            AABB bounds;
            renderer->GetWorldAABB(bounds);
            EXPECT_TRUE(Near(bounds.m_Center, row.position)) << row.what << (child ? ", child" : ", root");
        }
    }
}

TEST_F(HeldTransformNoticeTest, AnObjectWithAnotherReceiverHearsAtOnceAndANewComponentHearsNothingOld)
{
    // A trail reacts to each move itself: its object's notices never wait.
    GameObject* trailed = nullptr;
    NewDrawnQuad("trailed", &trailed);
    Add<TrailRenderer>(*trailed);
    trailed->FindTransform()->SetLocalPosition(Vector3f(3, 0, 0));
    EXPECT_FALSE(trailed->FindTransform()->HasHeldNotice());

    // A held notice goes to the receivers the write had, before a component
    // joins them.
    GameObject* plain = nullptr;
    NewDrawnQuad("plain", &plain);
    Transform& transform = *plain->FindTransform();
    transform.SetLocalPosition(Vector3f(0, 3, 0));
    ASSERT_TRUE(transform.HasHeldNotice());
    Add<TrailRenderer>(*plain);
    EXPECT_FALSE(transform.HasHeldNotice());
    EXPECT_FALSE(HasHeldTransformNotices());
}

TEST_F(HeldTransformNoticeTest, AWaitingNoticeWrittenAgainStaysOneUntilItsObjectsReceiversChange)
{
    GameObject* first = nullptr;
    GameObject* second = nullptr;
    MeshRenderer* firstRenderer = NewDrawnQuad("first", &first);
    MeshRenderer* secondRenderer = NewDrawnQuad("second", &second);
    Transform& a = *first->FindTransform();
    Transform& b = *second->FindTransform();
    a.SetLocalPosition(Vector3f(1, 0, 0));
    b.SetLocalPosition(Vector3f(0, 1, 0));
    a.SetLocalPosition(Vector3f(2, 0, 0));
    b.SetLocalScale(Vector3f(2, 2, 2));
    ASSERT_TRUE(a.HasHeldNotice() && b.HasHeldNotice());

    // A component that cannot wait joins the first object: its next writes
    // are heard at once; the second's still wait, as one notice.
    Add<TrailRenderer>(*first);
    a.SetLocalPosition(Vector3f(3, 0, 0));
    EXPECT_FALSE(a.HasHeldNotice());
    b.SetLocalPosition(Vector3f(0, 3, 0));
    EXPECT_TRUE(b.HasHeldNotice());
    // Components read again while a notice waits (a check of the object):
    // the next write judges the receivers again, and they still let it wait.
    second->CheckConsistency();
    b.SetLocalPosition(Vector3f(0, 4, 0));
    EXPECT_TRUE(b.HasHeldNotice());

    AABB bounds;
    secondRenderer->GetWorldAABB(bounds);
    EXPECT_EQ(bounds.m_Center, Vector3f(0, 4, 0));
    EXPECT_EQ(bounds.m_Extent, Vector3f(2, 2, 0));
    firstRenderer->GetWorldAABB(bounds);
    EXPECT_EQ(bounds.m_Center, Vector3f(3, 0, 0));
    EXPECT_FALSE(HasHeldTransformNotices());
}

// A write joins a waiting notice only while what judged it stands: when the
// object's receivers or its change messages change with no new registry
// generation, the next write goes the whole way and is heard at once, the
// earlier writes' changes with it, and so is every write after it.
TEST_F(HeldTransformNoticeTest, AWriteAfterItsObjectsReceiversChangedInPlaceIsHeardAtOnce)
{
    struct Change
    {
        const char* what;
        std::function<void(GameObject&)> change;
    };
    const Change changes[] = {
        {"a receiver that cannot wait put in the list as cloning and loading put it",
         [](GameObject& gameObject)
         {
             auto* trail = static_cast<TrailRenderer*>(CreateObjectOfClass(TrailRenderer::kClassID));
             gameObject.GetComponentContainerInternal().push_back(
                 GameObject::ComponentPair{TrailRenderer::kClassID, trail, trail->GetInstanceID()});
             trail->SetGameObjectInternal(&gameObject);
         }},
        {"change messages stopped",
         [](GameObject& gameObject) { gameObject.FindTransform()->SetSendChangedMessages(false); }},
    };
    for (const Change& row : changes)
    {
        GameObject* gameObject = nullptr;
        NewDrawnQuad(row.what, &gameObject);
        Transform& transform = *gameObject->FindTransform();
        transform.SetLocalPosition(Vector3f(1, 0, 0));
        transform.SetLocalScale(Vector3f(2, 2, 2));
        ASSERT_TRUE(transform.HasHeldNotice()) << row.what;
        ASSERT_EQ(transform.GetPendingChanges(), kPositionRotationScaleChanged) << row.what << ": joined";

        row.change(*gameObject);
        transform.SetLocalPosition(Vector3f(3, 0, 0));
        EXPECT_EQ(transform.GetPendingChanges(), 0)
            << row.what << ": the write went out with the waiting one";
        transform.SetLocalPosition(Vector3f(4, 0, 0));
        EXPECT_EQ(transform.GetPendingChanges(), 0) << row.what << ": and so does the next";
        EXPECT_EQ(transform.GetLocalPosition(), Vector3f(4, 0, 0)) << row.what;
        FlushTransformNotices();
    }
}

TEST_F(HeldTransformNoticeTest, AnObjectDestroyedWithAHeldNoticeLeavesNothingToSend)
{
    GameObject* doomed = nullptr;
    NewDrawnQuad("doomed", &doomed, false);
    MeshRenderer* kept = NewDrawnQuad("kept");
    doomed->FindTransform()->SetLocalPosition(Vector3f(7, 0, 0));
    TransformOf(kept).SetLocalPosition(Vector3f(0, 7, 0));
    DestroyGameObjectHierarchy(*doomed);
    FlushTransformNotices();
    AABB bounds;
    kept->GetWorldAABB(bounds);
    EXPECT_EQ(bounds.m_Center, Vector3f(0, 7, 0));
    EXPECT_FALSE(HasHeldTransformNotices());
}

TEST_F(HeldTransformNoticeTest, AMeshEditsNoticeWaitsForTheNextBoundsReadOfItsRenderers)
{
    MeshRenderer* renderer = NewDrawnQuad("grown");
    const Vector3f grown[4] = {Vector3f(-2, -2, 0), Vector3f(2, -2, 0), Vector3f(2, 2, 0),
                               Vector3f(-2, 2, 0)};
    const ColorRGBA colours[4] = {};
    struct Row
    {
        const char* what;
        std::function<void()> edit;
        Vector3f extent;
    };
    const Row rows[] = {
        {"positions and bounds",
         [&] { m_Quad->SetVerticesAndBounds(grown, 4, AABB(Vector3f::zero, Vector3f(2, 2, 0))); },
         Vector3f(2, 2, 0)},
        {"bounds", [&] { m_Quad->SetBounds(AABB(Vector3f::zero, Vector3f(3, 1, 0))); }, Vector3f(3, 1, 0)},
        {"colours", [&] { m_Quad->SetColors32(colours, 4); }, Vector3f(3, 1, 0)},
    };
    for (const Row& row : rows)
    {
        row.edit();
        EXPECT_TRUE(m_Quad->HasHeldNotice()) << row.what;
        AABB bounds;
        renderer->GetWorldAABB(bounds);
        EXPECT_FALSE(m_Quad->HasHeldNotice()) << row.what;
        EXPECT_EQ(bounds.m_Extent, row.extent) << row.what;
        GetRendererScene().UpdateDirtyBounds();
        EXPECT_EQ(GetRendererScene().GetBounds()[renderer->GetSceneHandle()].m_Extent, row.extent)
            << row.what;
    }

    // A renderer that starts to use the mesh: the held notice went to the
    // users the edit had, first.
    m_Quad->SetBounds(AABB(Vector3f::zero, Vector3f(4, 4, 0)));
    ASSERT_TRUE(m_Quad->HasHeldNotice());
    MeshRenderer* second = NewDrawnQuad("second");
    EXPECT_FALSE(m_Quad->HasHeldNotice());
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    EXPECT_EQ(bounds.m_Extent, Vector3f(4, 4, 0));
    second->GetWorldAABB(bounds);
    EXPECT_EQ(bounds.m_Extent, Vector3f(4, 4, 0));
}

TEST_F(HeldTransformNoticeTest, AMeshDestroyedWithAHeldNoticeLeavesNothingToSend)
{
    MeshRenderer* renderer = NewDrawnQuad("bare");
    m_Quad->SetBounds(AABB(Vector3f::zero, Vector3f(5, 5, 0)));
    ASSERT_TRUE(m_Quad->HasHeldNotice());
    DestroyObjectWithChecks(m_Quad, true);
    m_Quad = nullptr;
    FlushMeshNotices();
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    AABB bounds;
    renderer->GetWorldAABB(bounds); // no notice of the gone mesh reaches it
}
