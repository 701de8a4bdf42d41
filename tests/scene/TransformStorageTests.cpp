#include "SceneTest.h"

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "runtime/foundation/math/MatrixMultiply.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/scene/TransformStorage.h"

namespace
{
Transform* NewTransform(MemLabelId label = kMemBaseObject)
{
    return static_cast<Transform*>(CreateObjectOfClass(Transform::kClassID, 0, label, kCreateObjectDefault));
}
} // namespace

using TransformStorageTest = SceneTest;

TEST_F(TransformStorageTest, TransformsMadeInARowLieInARowAndTheirChunksGoWithTheLast)
{
    uint32_t chunksBefore = TransformStorage::GetChunkCount();
    uint64_t placedBefore = TransformStorage::GetPlacedCount();
    std::vector<Transform*> made;
    for (int i = 0; i < 600; ++i)
        made.push_back(NewTransform());
    EXPECT_EQ(TransformStorage::GetPlacedCount(), placedBefore + 600);
    EXPECT_GE(TransformStorage::GetChunkCount(), chunksBefore + 2);
    // Most neighbours are one slot apart: only a chunk change breaks the row.
    size_t slot = 0;
    int inRow = 0;
    for (size_t i = 1; i < made.size(); ++i)
    {
        ptrdiff_t step = reinterpret_cast<char*>(made[i]) - reinterpret_cast<char*>(made[i - 1]);
        if (slot == 0 && step > 0 && size_t(step) < 2 * sizeof(Transform))
            slot = size_t(step);
        if (slot != 0 && size_t(step) == slot)
            ++inRow;
    }
    EXPECT_GE(slot, sizeof(Transform));
    EXPECT_EQ(slot, Transform::StorageSlotBytes());
    EXPECT_GT(inRow, 590);
    // Each lies inside the chunk it names; neighbours in a row share one.
    int sharing = 0;
    for (size_t i = 0; i < made.size(); ++i)
    {
        auto* chunk = static_cast<const char*>(made[i]->GetStorageChunk());
        ASSERT_NE(chunk, nullptr);
        auto* at = reinterpret_cast<const char*>(made[i]);
        EXPECT_TRUE(at > chunk && at + sizeof(Transform) <= chunk + TransformStorage::kChunkBytes);
        if (i > 0 && made[i - 1]->GetStorageChunk() == chunk)
            ++sharing;
    }
    EXPECT_GT(sharing, 590);
    for (Transform* t : made)
        DeleteObjectLocked(t);
    EXPECT_EQ(TransformStorage::GetPlacedCount(), placedBefore);
    EXPECT_EQ(TransformStorage::GetChunkCount(), chunksBefore);
}

TEST_F(TransformStorageTest, AFreedSlotIsTakenAgainAndTheTransformStartsFresh)
{
    Transform* first = NewTransform();
    Transform* middle = NewTransform();
    Transform* last = NewTransform();
    middle->SetLocalPosition(Vector3f(1, 2, 3));
    void* hole = middle;
    DeleteObjectLocked(middle);
    Transform* again = NewTransform();
    EXPECT_EQ(static_cast<void*>(again), hole);
    EXPECT_EQ(again->GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(again->GetParent(), nullptr);
    EXPECT_EQ(again->GetChildCount(), 0);
    EXPECT_EQ(again->GetMemoryLabel(), kMemBaseObject);
    for (Transform* t : {first, again, last})
        DeleteObjectLocked(t);
}

TEST_F(TransformStorageTest, TransformsOfOtherLabelsAndOtherClassesKeepBlocksOfTheirOwn)
{
    uint64_t placedBefore = TransformStorage::GetPlacedCount();
    Transform* own = NewTransform(kMemTransform);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetMemoryLabel(), kMemTransform);
    EXPECT_EQ(TransformStorage::GetPlacedCount(), placedBefore);
    EXPECT_EQ(own->GetStorageChunk(), nullptr);
    // The destroyer leaves every object it did not place to the usual path.
    EXPECT_FALSE(GetClassDestroyer(Transform::kClassID)(own));
    DeleteObjectLocked(own);
    GameObject& gameObject = MakeObject("plain");
    EXPECT_FALSE(GetClassDestroyer(Transform::kClassID)(&gameObject));
    EXPECT_EQ(GetClassDestroyer(GameObject::kClassID), nullptr);
}

TEST_F(TransformStorageTest, ThreadsPlaceAndReleaseTogether)
{
    uint32_t chunksBefore = TransformStorage::GetChunkCount();
    uint64_t placedBefore = TransformStorage::GetPlacedCount();
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    // Each thread keeps a few slots and releases the others as it goes, so
    // chunks fill, empty, go and come back while the others work.
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            []
            {
                std::vector<std::pair<void*, void*>> held;
                for (int round = 0; round < kRounds; ++round)
                {
                    void* chunk = nullptr;
                    void* slot = TransformStorage::Place(kMemBaseObject, chunk);
                    ASSERT_NE(slot, nullptr);
                    std::memset(slot, round & 0xFF, sizeof(Transform));
                    held.emplace_back(chunk, slot);
                    if (round % 3 == 2)
                    {
                        TransformStorage::Release(held.front().first, held.front().second);
                        held.erase(held.begin());
                    }
                }
                for (auto& [chunk, slot] : held)
                    TransformStorage::Release(chunk, slot);
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(TransformStorage::GetPlacedCount(), placedBefore);
    EXPECT_EQ(TransformStorage::GetChunkCount(), chunksBefore);
}

TEST_F(TransformStorageTest, SlotsPlacedInARowHaveTheirMatricesInRowsApartFromEverySlot)
{
    std::vector<std::pair<void*, void*>> placed;
    for (int i = 0; i < 40; ++i)
    {
        void* chunk = nullptr;
        void* slot = TransformStorage::Place(kMemBaseObject, chunk);
        ASSERT_NE(slot, nullptr);
        placed.emplace_back(chunk, slot);
    }
    int inRow = 0;
    for (size_t i = 0; i < placed.size(); ++i)
    {
        char* world =
            reinterpret_cast<char*>(TransformStorage::WorldMatrixOf(placed[i].first, placed[i].second));
        char* local = world + TransformStorage::kLocalMatrixDistance;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(world) % 64, 0u);
        for (auto& [chunk, slot] : placed)
        {
            char* s = static_cast<char*>(slot);
            for (char* m : {world, local})
                EXPECT_TRUE(m + sizeof(Matrix4x4f) <= s || s + sizeof(Transform) <= m);
            // No local matrix of one slot lies on the world matrix of another.
            char* otherWorld = reinterpret_cast<char*>(TransformStorage::WorldMatrixOf(chunk, slot));
            EXPECT_TRUE(local + sizeof(Matrix4x4f) <= otherWorld || otherWorld + sizeof(Matrix4x4f) <= local);
        }
        if (i > 0 && placed[i].first == placed[i - 1].first)
        {
            char* previous = reinterpret_cast<char*>(
                TransformStorage::WorldMatrixOf(placed[i - 1].first, placed[i - 1].second));
            inRow += world - previous == ptrdiff_t(sizeof(Matrix4x4f)) ? 1 : 0;
        }
    }
    EXPECT_GE(inRow, 30);
    for (auto& [chunk, slot] : placed)
        TransformStorage::Release(chunk, slot);
}

// A chain mixing placed transforms and one with a block of its own: each keeps
// its matrices apart, and the world matrices are the products all the same.
TEST_F(TransformStorageTest, PlacedAndOwnMatricesMixInOneChain)
{
    Transform* root = NewTransform();
    Transform* own = NewTransform(kMemTransform);
    Transform* leaf = NewTransform();
    own->SetParent(root, kLocalPositionStays | kDisableTransformMessages);
    leaf->SetParent(own, kLocalPositionStays | kDisableTransformMessages);
    root->SetLocalPosition(Vector3f(1, 0, 0));
    own->SetLocalScale(Vector3f(2, 2, 2));
    own->SetLocalPosition(Vector3f(0, 1, 0));
    leaf->SetLocalPosition(Vector3f(0, 0, 1));
    Matrix4x4f world;
    leaf->GetWorldMatrixCached(world);
    EXPECT_FLOAT_EQ(world.Get(0, 3), 1.0f);
    EXPECT_FLOAT_EQ(world.Get(1, 3), 1.0f);
    EXPECT_FLOAT_EQ(world.Get(2, 3), 2.0f);
    EXPECT_FLOAT_EQ(world.Get(0, 0), 2.0f);
    own->GetWorldMatrixCached(world);
    EXPECT_FLOAT_EQ(world.Get(1, 3), 1.0f);
    root->SetLocalPosition(Vector3f(5, 0, 0));
    leaf->GetWorldMatrixCached(world);
    EXPECT_FLOAT_EQ(world.Get(0, 3), 5.0f);
    leaf->SetParent(nullptr, kLocalPositionStays | kDisableTransformMessages);
    own->SetParent(nullptr, kLocalPositionStays | kDisableTransformMessages);
    for (Transform* t : {leaf, own, root})
        DeleteObjectLocked(t);
}

TEST_F(TransformStorageTest, ASlotsChunkIsFoundFromTheSlotAndItsWorldMatrix)
{
    std::vector<std::pair<void*, void*>> placed;
    for (uint32_t i = 0; i < TransformStorage::kSlotsPerChunk + 10; ++i)
    {
        void* chunk = nullptr;
        void* slot = TransformStorage::Place(kMemBaseObject, chunk);
        ASSERT_NE(slot, nullptr);
        placed.emplace_back(chunk, slot);
    }
    for (auto& [chunk, slot] : placed)
        EXPECT_EQ(TransformStorage::ChunkOf(slot, TransformStorage::WorldMatrixOf(chunk, slot)), chunk);
    for (auto& [chunk, slot] : placed)
        TransformStorage::Release(chunk, slot);
}

// A chunk that filled up names the chunk made next as the one that follows
// it; the newest names none, and so does one made where a chunk went.
TEST_F(TransformStorageTest, AFullChunkNamesTheChunkMadeAfterIt)
{
    std::vector<std::pair<void*, void*>> placed;
    auto place = [&]
    {
        void* chunk = nullptr;
        void* slot = TransformStorage::Place(kMemBaseObject, chunk);
        EXPECT_NE(slot, nullptr);
        placed.emplace_back(chunk, slot);
        return chunk;
    };
    // From the first chunk made here on, the open chunks before it are full.
    uint32_t chunks = TransformStorage::GetChunkCount();
    while (TransformStorage::GetChunkCount() == chunks)
        place();
    std::vector<void*> made = {placed.back().first};
    while (made.size() < 3)
    {
        void* chunk = place();
        if (chunk != made.back())
            made.push_back(chunk);
    }
    EXPECT_EQ(TransformStorage::FollowingChunk(made[0]), reinterpret_cast<uintptr_t>(made[1]));
    EXPECT_EQ(TransformStorage::FollowingChunk(made[1]), reinterpret_cast<uintptr_t>(made[2]));
    EXPECT_EQ(TransformStorage::FollowingChunk(made[2]), 0u);
    // The newest chunk goes with its only slot; the next one made names no
    // chunk, also where it takes the place of the one that went.
    ASSERT_EQ(placed.back().first, made[2]);
    TransformStorage::Release(placed.back().first, placed.back().second);
    placed.pop_back();
    void* again = place();
    EXPECT_EQ(TransformStorage::FollowingChunk(again), 0u);
    EXPECT_EQ(TransformStorage::FollowingChunk(made[0]), reinterpret_cast<uintptr_t>(made[1]));
    for (auto& [chunk, slot] : placed)
        TransformStorage::Release(chunk, slot);
}

namespace
{
Matrix4x4f WorldOf(Transform& t)
{
    Matrix4x4f world;
    t.GetWorldMatrixCached(world);
    return world;
}

// The product of the local matrices from the root down, built apart from any cache.
Matrix4x4f ProductOfLocals(Transform& t)
{
    Matrix4x4f local;
    t.GetLocalMatrix(local);
    if (t.GetParent() == nullptr)
        return local;
    Matrix4x4f father = ProductOfLocals(*t.GetParent());
    Matrix4x4f world;
    MultiplyMatrices4x4(&father, &local, &world);
    return world;
}

std::vector<Transform*> ChildrenOf(const Transform& t)
{
    return std::vector<Transform*>(t.GetChildrenInternal().begin(), t.GetChildrenInternal().end());
}

// Runs one script of hierarchy changes on a father, a child with a
// grandchild and a new father, and returns every event and world position it
// saw. With spread, the child and the grandchild are made more than a chunk's
// worth of transforms after the fathers, so that no two of them share a chunk.
std::vector<std::string> RunHierarchyScript(bool spread)
{
    std::vector<Transform*> fillers;
    GameObject& father = MakeRecordedObject("F");
    GameObject& newFather = MakeRecordedObject("N");
    if (spread)
        for (uint32_t i = 0; i < TransformStorage::kSlotsPerChunk; ++i)
            fillers.push_back(static_cast<Transform*>(
                CreateObjectOfClass(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
    GameObject& child = MakeRecordedObject("C");
    GameObject& grandchild = MakeRecordedObject("G");
    Transform& f = TransformOf(father);
    Transform& n = TransformOf(newFather);
    Transform& c = TransformOf(child);
    Transform& g = TransformOf(grandchild);
    f.SetLocalPosition(Vector3f(1, 0, 0));
    f.SetLocalScale(Vector3f(2, 2, 2));
    n.SetLocalRotation(AxisAngleToQuaternion(Vector3f::yAxis, 0.5f));
    n.SetLocalPosition(Vector3f(0, 3, 0));
    c.SetParent(&f, kLocalPositionStays);
    g.SetParent(&c, kLocalPositionStays);
    c.SetLocalPosition(Vector3f(0, 1, 0));
    g.SetLocalPosition(Vector3f(0, 0, 1));
    std::vector<std::string> seen;
    auto look = [&](const char* step)
    {
        for (Transform* t : {&f, &n, &c, &g})
        {
            Matrix4x4f world = WorldOf(*t);
            EXPECT_TRUE(CompareApproximately(world, ProductOfLocals(*t), 1e-4f)) << step;
            Vector3f p = world.GetPosition();
            char line[96];
            std::snprintf(line, sizeof(line), "%s %s %.3f %.3f %.3f", step, t->GetName(), p.x, p.y, p.z);
            seen.push_back(line);
        }
        for (const std::string& event : Events())
            seen.push_back(std::string(step) + " " + event);
        ClearEvents();
    };
    look("built");
    c.SetParent(&n);
    look("moved keeping the world");
    f.SetLocalPosition(Vector3f(5, 0, 0));
    look("old father moved");
    n.SetLocalScale(Vector3f(1, 2, 1));
    look("new father scaled");
    c.SetParent(&f, kLocalPositionStays);
    look("moved back keeping the local");
    for (Transform* filler : fillers)
        DeleteObjectLocked(filler);
    return seen;
}
} // namespace

// Where a transform lies (beside its father in one chunk or in another chunk)
// changes neither the messages a reparenting sends nor the world matrices
// that follow it.
TEST_F(TransformStorageTest, ReparentingAcrossChunksSendsAndComputesWhatItDoesWithinOne)
{
    std::vector<std::string> near = RunHierarchyScript(false);
    DestroyAllGameObjects();
    ClearEvents();
    std::vector<std::string> far = RunHierarchyScript(true);
    EXPECT_EQ(far, near);
    EXPECT_GT(near.size(), 20u);
}

// A transform keeps its first child in place and moves its list to a block at
// the second: the order of the children, the fathers and the world matrices
// hold through every step, and destroying a game object in the middle of a
// chain takes its subtree, frees its slots and leaves the rest computing.
TEST_F(TransformStorageTest, DestroyingInTheMiddleOfAChainLeavesTheRestWhole)
{
    uint64_t placedBefore = TransformStorage::GetPlacedCount();
    GameObject& root = MakeObject("R");
    GameObject& middle = MakeObject("M");
    GameObject& leaf = MakeObject("L");
    Transform& r = TransformOf(root);
    Transform& m = TransformOf(middle);
    TransformOf(middle).SetParent(&r, kLocalPositionStays);
    TransformOf(leaf).SetParent(&m, kLocalPositionStays);
    r.SetLocalPosition(Vector3f(1, 2, 3));
    m.SetLocalScale(Vector3f(3, 3, 3));
    TransformOf(leaf).SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_TRUE(CompareApproximately(WorldOf(TransformOf(leaf)), ProductOfLocals(TransformOf(leaf)), 1e-4f));

    // Siblings of the middle one: one in place, then a block, then fewer again.
    std::vector<Transform*> siblings{&m};
    for (const char* name : {"S1", "S2", "S3"})
    {
        Transform& s = TransformOf(MakeObject(name));
        s.SetParent(&r, kLocalPositionStays);
        s.SetLocalPosition(Vector3f(0, float(siblings.size()), 0));
        siblings.push_back(&s);
        EXPECT_EQ(ChildrenOf(r), siblings);
    }
    siblings[2]->SetSiblingIndex(0, true);
    EXPECT_EQ(ChildrenOf(r), (std::vector<Transform*>{siblings[2], siblings[0], siblings[1], siblings[3]}));
    for (Transform* s : siblings)
        EXPECT_TRUE(CompareApproximately(WorldOf(*s), ProductOfLocals(*s), 1e-4f)) << s->GetName();

    DestroyObjectWithChecks(&middle, false);
    EXPECT_EQ(ChildrenOf(r), (std::vector<Transform*>{siblings[2], siblings[1], siblings[3]}));
    EXPECT_EQ(TransformStorage::GetPlacedCount(), placedBefore + 4);
    r.SetLocalPosition(Vector3f(-1, 0, 0));
    for (Transform* s : {siblings[1], siblings[2], siblings[3]})
    {
        EXPECT_FALSE(s->IsWorldCacheValid());
        EXPECT_TRUE(CompareApproximately(WorldOf(*s), ProductOfLocals(*s), 1e-4f)) << s->GetName();
        s->SetParent(nullptr, kLocalPositionStays);
    }
    EXPECT_EQ(r.GetChildCount(), 0);

    // The freed slots are taken again; a child of the emptied root is kept in place again.
    Transform& again = TransformOf(MakeObject("A"));
    again.SetParent(&r, kLocalPositionStays);
    again.SetLocalPosition(Vector3f(0, 0, 4));
    EXPECT_EQ(ChildrenOf(r), std::vector<Transform*>{&again});
    EXPECT_EQ(again.GetParent(), &r);
    EXPECT_TRUE(CompareApproximately(WorldOf(again), ProductOfLocals(again), 1e-4f));
    DestroyAllGameObjects();
    EXPECT_EQ(TransformStorage::GetPlacedCount(), placedBefore);
}

// Transforms of blocks of their own (another label, or a class of its own)
// take children in place and in blocks as placed ones do, in both directions.
TEST_F(TransformStorageTest, TransformsMadeOutsideTheStorageHoldAndJoinHierarchies)
{
    Transform* own = NewTransform(kMemTransform);
    GameObject& rectObject = *CreateGameObject("Rect", "RectTransform", nullptr);
    Transform& rect = TransformOf(rectObject);
    ASSERT_NE(dynamic_cast<RectTransform*>(&rect), nullptr);
    std::vector<Transform*> placed;
    for (int i = 0; i < 3; ++i)
    {
        placed.push_back(NewTransform());
        placed.back()->SetLocalPosition(Vector3f(float(i), 1, 0));
    }
    own->SetLocalScale(Vector3f(2, 2, 2));
    own->SetLocalPosition(Vector3f(0, 0, 7));
    for (Transform* t : placed)
        t->SetParent(own, kLocalPositionStays | kDisableTransformMessages);
    EXPECT_EQ(ChildrenOf(*own), placed);
    // An own-block transform in the middle: placed father, own child, placed grandchild.
    own->SetParent(placed[0], kLocalPositionStays | kDisableTransformMessages);
    EXPECT_EQ(own->GetParent(), nullptr); // a father cannot become its own child's child
    rect.SetParent(placed[1], kLocalPositionStays | kDisableTransformMessages);
    placed[2]->SetParent(&rect, kLocalPositionStays | kDisableTransformMessages);
    EXPECT_EQ(ChildrenOf(*own), (std::vector<Transform*>{placed[0], placed[1]}));
    for (Transform* t : {own, placed[0], placed[1], &rect, placed[2]})
        EXPECT_TRUE(CompareApproximately(WorldOf(*t), ProductOfLocals(*t), 1e-4f)) << t->GetClassName();
    own->SetLocalPosition(Vector3f(0, 0, -7));
    EXPECT_FALSE(placed[2]->IsWorldCacheValid());
    EXPECT_TRUE(CompareApproximately(WorldOf(*placed[2]), ProductOfLocals(*placed[2]), 1e-4f));
    placed[2]->SetParent(nullptr, kLocalPositionStays | kDisableTransformMessages);
    rect.SetParent(nullptr, kLocalPositionStays | kDisableTransformMessages);
    for (Transform* t : placed)
        t->SetParent(nullptr, kLocalPositionStays | kDisableTransformMessages);
    EXPECT_EQ(own->GetChildCount(), 0);
    for (Transform* t : placed)
        DeleteObjectLocked(t);
    DeleteObjectLocked(own);
}
