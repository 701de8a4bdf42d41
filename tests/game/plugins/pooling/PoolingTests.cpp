// Spawn pools on the real scene: reuse order, limits, spread preloading,
// culling, timed despawns, and the registry pools find each other by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/PrefabPool.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Exception.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace PoolingTests
{

// Counts the put-away notifications its object receives.
class DespawnCounter final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(DespawnCounter, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    // The tests never call this themselves. The pool reaches it when it puts an object away and
    // passes itself, which the recycling test checks through lastPool.
    void OnDespawned(game::SpawnReserve* pool)
    {
        ++count;
        lastPool = pool;
    }
    int32_t count;
    game::SpawnReserve* lastPool;
};

namespace
{
pravik::MethodInfo kCounterMethods[] = {
    PRAVIK_CTOR(DespawnCounter, game::kPublicMethod),
    PRAVIK_METHOD(DespawnCounter, OnDespawned, game::kPublicMethod),
};
pravik::FieldInfo kCounterFields[] = {
    PRAVIK_FIELD(DespawnCounter, lastPool, pravik::kFieldPublic),
};
} // namespace

PRAVIK_DEFINE_CLASS(DespawnCounter, {.image = game::kGameImage,
                                     .nameSpace = "PoolingTests",
                                     .name = "DespawnCounter",
                                     .fields = kCounterFields,
                                     .methods = kCounterMethods});

namespace
{
using game::PoolRegistry;
using game::PrefabPool;
using game::SpawnReserve;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::Quaternion;
using TavroEngine::Transform;
using TavroEngine::Vector3;

System::String* Str(const std::string& text)
{
    return System::String::New(text);
}

class PoolScene : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        // The registry is static, so pools of an earlier test would otherwise still hold names
        // such as Enemies.
        PoolRegistry::s_Pools = nullptr;
        m_Prefab = MakeGameObject("Goblin");
        // The counter sits on the prefab, so each instance is cloned with one of its own and
        // notifications can be told apart by instance.
        m_Prefab->AddComponent<DespawnCounter>();
    }
    void TearDown() override
    {
        // Pools unregister while the scene is torn down, so the registry has to stay in place
        // until that is done.
        GameSceneTest::TearDown();
        PoolRegistry::s_Pools = nullptr;
    }

    // The pool registers while its component is being added, under a name taken from its object,
    // so a test can look it up as soon as this returns.
    static SpawnReserve* MakePool(const char* name)
    {
        return MakeGameObject(name)->AddComponent<SpawnReserve>();
    }

    // A prefab pool of the test's prefab with its settings, made live
    // without preloading (the pool's default would preload one).
    PrefabPool* Live(SpawnReserve* pool, PrefabPool* prefabPool)
    {
        // Unless the preload is spread over frames, it runs inside this call, so limits, culling
        // and counts must be set on the prefab pool beforehand.
        pool->CreatePrefabPool(prefabPool);
        return prefabPool;
    }
    // Only builds the settings object. It has no effect on a pool until it goes through Live,
    // which leaves a test room to change more settings.
    PrefabPool* NewPrefabPool(int32_t preloadCount)
    {
        auto* prefabPool = pravik::New<PrefabPool>(m_Prefab->get_transform());
        prefabPool->preloadCount = preloadCount;
        return prefabPool;
    }
    // One frame: the clock moves on by the step, routines waiting for the
    // next frame or for the time resume.
    void Frame(double seconds = 0.02)
    {
        // The clock moves before the frame ends, so a routine whose wait runs out within this step
        // resumes in this same frame.
        m_Time += seconds;
        EndFrame();
    }
    static int32_t Notified(Transform* instance)
    {
        // Works only for clones of m_Prefab, since the counter comes from it; other objects have
        // none to read.
        return instance->get_gameObject()->GetComponent<DespawnCounter>()->count;
    }

    GameObject* m_Prefab = nullptr;
};

TEST_F(PoolScene, PutAwayInstancesAreReusedFirstInFirstOutAndKeepTheirOrdinalNames)
{
    SpawnReserve* pool = MakePool("Enemies");
    PrefabPool* goblins = Live(pool, NewPrefabPool(3));
    ASSERT_EQ(goblins->despawnedList->get_Count(), 3);
    std::vector<Transform*> put;
    // Copied out first, because each Spawn below takes its instance out of despawnedList.
    for (Transform* instance : *goblins->despawnedList)
        put.push_back(instance);
    EXPECT_EQ(put[0]->get_name()->ToUtf8(), "Goblin(Clone) 001");
    EXPECT_EQ(put[2]->get_name()->ToUtf8(), "Goblin(Clone) 003");
    for (Transform* instance : put)
    {
        EXPECT_FALSE(instance->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Notified(instance), 0); // preloading sends no notification
    }
    // Spawning hands them out in list order, 001 before 003, so the instance that has been put
    // away longest is used first.
    for (Transform* expected : put)
        EXPECT_EQ(pool->Spawn(m_Prefab->get_transform()), expected);
    EXPECT_EQ(pool->get_Count(), 3);
    EXPECT_TRUE(put[1]->get_gameObject()->get_activeSelf());
}

TEST_F(PoolScene, AtALimitWithoutRecyclingASpawnIsRefusedUntilOneIsPutAway)
{
    SpawnReserve* pool = MakePool("Enemies");
    PrefabPool* goblins = NewPrefabPool(0);
    goblins->limitEnabled = true;
    goblins->limitCount = 2;
    Live(pool, goblins);
    Transform* a = pool->Spawn(m_Prefab->get_transform());
    Transform* b = pool->Spawn(m_Prefab->get_transform());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // A refused spawn gives null instead of throwing, and the count in use stays at 2, so callers
    // at a limit have to check the result.
    EXPECT_EQ(pool->Spawn(m_Prefab->get_transform()), nullptr);
    EXPECT_EQ(pool->get_Count(), 2);
    // This leaves one in use and one put away. The next spawn takes a back instead of making a
    // third, so the total stays at 2.
    pool->Despawn(a);
    EXPECT_EQ(pool->Spawn(m_Prefab->get_transform()), a);
    EXPECT_EQ(goblins->get_totalCount(), 2);
}

TEST_F(PoolScene, AtALimitWithRecyclingTheOldestIsNotifiedOnceAndHandedOutAgainAsTheNewest)
{
    SpawnReserve* pool = MakePool("Enemies");
    PrefabPool* goblins = NewPrefabPool(0);
    goblins->limitEnabled = true;
    goblins->limitCount = 2;
    goblins->limitRecyclesOldest = true;
    Live(pool, goblins);
    Transform* a = pool->Spawn(m_Prefab->get_transform());
    Transform* b = pool->Spawn(m_Prefab->get_transform());

    // With a and b in use, the limit of 2 is reached. The oldest, a, is notified as if put away,
    // placed at the new position and moved to the end, so spawnedList goes from a, b to b, a.
    Transform* third = pool->Spawn(m_Prefab->get_transform(), Vector3(4, 5, 6), Quaternion::get_identity());
    EXPECT_EQ(third, a);
    EXPECT_EQ(Notified(a), 1);
    EXPECT_EQ(a->get_gameObject()->GetComponent<DespawnCounter>()->lastPool, pool);
    EXPECT_EQ(Notified(b), 0);
    EXPECT_EQ(a->get_position().x, 4);
    EXPECT_EQ(goblins->spawnedList->get_Item(1), a);
    EXPECT_EQ(pool->get_Count(), 2); // recycled, not counted twice
    EXPECT_EQ(goblins->get_totalCount(), 2);
}

TEST_F(PoolScene, ASpreadPreloadMakesOneInstanceAFrameInGroupsWithTheRemainderLast)
{
    // 10 over 3 frames: groups of 3, 3 and 4, one instance a frame.
    SpawnReserve* pool = MakePool("Enemies");
    PrefabPool* goblins = NewPrefabPool(10);
    goblins->preloadOverFrames = true;
    goblins->preloadFrames = 3;
    Live(pool, goblins);
    std::vector<int32_t> totals{goblins->get_totalCount()};
    // 10 divided by 3 is 3 with 1 left over, which the last group takes. Ten of the 12 frames make
    // an instance, and the last two show that the routine has stopped.
    for (int i = 0; i < 12; ++i)
    {
        Frame();
        totals.push_back(goblins->get_totalCount());
    }
    // The start waits one frame (a zero delay still yields).
    EXPECT_EQ(totals, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10}));
    EXPECT_EQ(goblins->despawnedList->get_Count(), 10);
    // Preloading is silent, but the silence must not outlast it, or later messages of this prefab
    // pool would be lost.
    EXPECT_FALSE(goblins->silenceLogging);
}

TEST_F(PoolScene, SceneSetCountsBelowOneSpreadAndPreloadNothing)
{
    SpawnReserve* pool = MakePool("Enemies");
    struct Row
    {
        int32_t count, frames;
    };
    // Sharing 4 instances over 0 frames would divide by zero, and a negative number of frames or
    // instances gives no usable group size, so each of these rows must make nothing.
    for (Row row : {Row{4, 0}, Row{4, -3}, Row{-2, 3}})
    {
        PrefabPool* goblins = NewPrefabPool(row.count);
        goblins->preloadOverFrames = true;
        goblins->preloadFrames = row.frames;
        // Attached by hand instead of through Live, so the three prefab pools of the one prefab
        // are not added to the pool's own list.
        goblins->spawnPool = pool;
        goblins->PreloadInstances();
        for (int i = 0; i < 4; ++i)
            Frame();
        EXPECT_EQ(goblins->get_totalCount(), 0) << row.count << " over " << row.frames;
    }
}

TEST_F(PoolScene, PreloadingAboveTheLimitWarnsAndStopsAtTheLimit)
{
    SpawnReserve* pool = MakePool("Enemies");
    PrefabPool* goblins = NewPrefabPool(200);
    goblins->limitEnabled = true;
    goblins->limitCount = 100;
    // Capturing starts before Live because the whole preload, and with it the warning, happens
    // inside that call.
    ReportCapture log;
    Live(pool, goblins);
    EXPECT_EQ(log.CountContaining("above the limit"), 1);
    EXPECT_EQ(goblins->get_totalCount(), 100);
}

TEST_F(PoolScene, CullingDestroysTheOldestPutAwayInstancesABatchAnIntervalDownToTheThreshold)
{
    SpawnReserve* pool = MakePool("Enemies");
    PrefabPool* goblins = NewPrefabPool(0);
    goblins->cullEnabled = true;
    goblins->cullThreshold = 5;
    goblins->cullBatchSize = 2;
    goblins->cullIntervalSeconds = 10;
    Live(pool, goblins);
    std::vector<Transform*> instances;
    for (int i = 0; i < 9; ++i)
        instances.push_back(pool->Spawn(m_Prefab->get_transform()));
    // The nine put away are four above the threshold of 5, so batches of 2 bring the total from 9
    // to 7 to 5. Putting instances away is what starts the culling routine.
    for (Transform* instance : instances)
        pool->Despawn(instance);
    ASSERT_EQ(goblins->get_totalCount(), 9);
    ASSERT_TRUE(goblins->cullingRunning);

    // Only 5 of the 10 seconds have passed, so the first batch is not yet due. The next step
    // brings the clock to 10.5 and removes it.
    Frame(5);
    EXPECT_EQ(goblins->get_totalCount(), 9);
    Frame(5.5);
    EXPECT_EQ(goblins->get_totalCount(), 7);
    // The total drops as soon as a batch leaves the lists; one more frame is run before checking
    // that the objects themselves are gone.
    Frame();
    // The pointer is still set after the object is destroyed, so the engine's truth test is needed
    // here and not a comparison with null.
    EXPECT_FALSE(Object::op_Implicit(instances[0])); // oldest first
    EXPECT_FALSE(Object::op_Implicit(instances[1]));
    EXPECT_TRUE(Object::op_Implicit(instances[2]));
    // The clock is now 10.52 plus 10, which is 20.52, more than one interval after the batch at
    // 10.5, so the second batch has gone.
    Frame(10);
    EXPECT_EQ(goblins->get_totalCount(), 5);
    // Two more intervals pass with nothing above the threshold. The total has to stay at 5, and
    // the routine has to end and clear its running flag.
    Frame(10);
    Frame(10);
    EXPECT_EQ(goblins->get_totalCount(), 5);
    EXPECT_FALSE(goblins->cullingRunning);
}

TEST_F(PoolScene, APutAwayInstanceDestroyedBehindThePoolsBackIsDroppedBeforeTheError)
{
    SpawnReserve* pool = MakePool("Enemies");
    PrefabPool* goblins = Live(pool, NewPrefabPool(2));
    Transform* doomed = goblins->despawnedList->get_Item(0);
    Object::DestroyImmediate(doomed->get_gameObject());
    // The dead entry is first in line, so the spawn fails on it. It must leave the list before the
    // throw, or every later spawn would meet it again and never reach the survivor.
    EXPECT_THROW(pool->Spawn(m_Prefab->get_transform()), pravik::ManagedException);
    EXPECT_EQ(goblins->get_totalCount(), 1);
    EXPECT_EQ(goblins->spawnedList->get_Count(), 0);
    EXPECT_NE(pool->Spawn(m_Prefab->get_transform()), nullptr); // the survivor is reused
}

TEST_F(PoolScene, AFirstSpawnOfANewPrefabMakesItsPrefabPoolWithOneInstanceInUse)
{
    SpawnReserve* pool = MakePool("Enemies");
    Transform* instance = pool->Spawn(m_Prefab->get_transform());
    PrefabPool* goblins = pool->GetPrefabPool(m_Prefab);
    ASSERT_NE(goblins, nullptr);
    // The total is 1 and not 2: if making the prefab pool preloads an instance, that one has to be
    // the instance handed out.
    EXPECT_EQ(goblins->get_totalCount(), 1);
    EXPECT_EQ(goblins->spawnedList->get_Item(0), instance);
    EXPECT_EQ(instance->get_parent(), pool->get_transform());
    EXPECT_TRUE(pool->prefabs->ContainsKey(Str("Goblin")));
    // A prefab is also found by its object's name. The first instance is still in use, so this
    // spawn makes a second one with the next ordinal.
    EXPECT_EQ(pool->Spawn(Str("Goblin"))->get_name()->ToUtf8(), "Goblin(Clone) 002");
}

TEST_F(PoolScene, OnlyANewInstanceAtTheOriginTakesTheGroupsPlaceAndAGivenParentAlwaysWins)
{
    SpawnReserve* pool = MakePool("Enemies");
    // The pool is moved off the origin so that its place and a requested position of zero can be
    // told apart.
    pool->get_transform()->set_position(Vector3(5, 6, 0));
    pool->keepParent = true;
    PrefabPool* goblins = Live(pool, NewPrefabPool(0));
    // Spawn without a position asks for the origin. For a new instance that counts as no position
    // given, so it lands at the group's 5, 6, 0.
    Transform* made = pool->Spawn(m_Prefab->get_transform());
    EXPECT_EQ(made->get_position(), Vector3(5, 6, 0)) << "new, at the origin: the group's place";
    EXPECT_NE(made->get_parent(), pool->get_transform()) << "kept out of the group";

    Transform* elsewhere = MakeGameObject("Elsewhere")->get_transform();
    Transform* given = MakeGameObject("Given")->get_transform();
    // With keepParent set, neither putting away nor handing out may change the parent, so the
    // instance has to come back still under Elsewhere.
    made->set_parent(elsewhere);
    pool->Despawn(made);
    Transform* reused = pool->Spawn(m_Prefab->get_transform());
    ASSERT_EQ(reused, made);
    EXPECT_EQ(reused->get_position(), Vector3(0, 0, 0)) << "reused: exactly where asked";
    EXPECT_EQ(reused->get_parent(), elsewhere) << "kept where it was";
    pool->Despawn(reused);
    // A parent passed to Spawn overrides keepParent. The total of 1 afterwards shows that all
    // three spawns used the same instance.
    EXPECT_EQ(pool->Spawn(m_Prefab->get_transform(), given)->get_parent(), given);
    EXPECT_EQ(goblins->get_totalCount(), 1);
}

TEST_F(PoolScene, PreloadingAtOnceIsSilentAndAnInstanceNotInUseIsStillPutAway)
{
    SpawnReserve* pool = MakePool("Enemies");
    // Logging is switched on so that the absence of lines below shows preloading to be silent, not
    // merely logging to be off.
    pool->logMessages = true;
    ReportCapture reports;
    PrefabPool* goblins = Live(pool, NewPrefabPool(10));
    EXPECT_EQ(goblins->despawnedList->get_Count(), 10);
    EXPECT_EQ(goblins->spawnedList->get_Count(), 0);
    EXPECT_EQ(reports.CountContaining("Goblin(Clone)"), 0) << "no line per preloaded instance";

    // Put away behind the spawned list's back: still put away.
    Transform* stray = Object::Instantiate(m_Prefab->get_transform())->get_transform();
    // Called on the prefab pool directly, which takes an instance it never handed out, whereas the
    // pool's own Despawn reports such an object. Index 10 is the place after the ten preloaded
    // ones.
    goblins->DespawnInstance(stray, false);
    EXPECT_EQ(goblins->despawnedList->get_Item(10), stray);
    EXPECT_FALSE(stray->get_gameObject()->get_activeSelf());
}

TEST_F(PoolScene, ASecondPrefabOfOneNameIsRefusedBeforeItsPrefabPoolJoins)
{
    SpawnReserve* pool = MakePool("Enemies");
    pool->Spawn(m_Prefab->get_transform());
    // A different object with the same name. Prefabs are kept by name, so Goblin can stand for
    // only one of them.
    GameObject* twin = MakeGameObject("Goblin");
    EXPECT_THROW(pool->Spawn(twin->get_transform()), pravik::ManagedException);
    // The name has to be checked before the lists change, or a prefab pool would stay behind that
    // no name leads to.
    EXPECT_EQ(pool->prefabPools->get_Count(), 1);
    EXPECT_EQ(pool->GetPrefabPool(twin), nullptr);
}

TEST_F(PoolScene, DespawnErrorsAreLoggedAndChangeNothing)
{
    SpawnReserve* pool = MakePool("Enemies");
    Transform* instance = pool->Spawn(m_Prefab->get_transform());
    pool->Despawn(instance);
    // Capturing starts after the first, valid despawn, so only the two faulty calls below are
    // counted.
    ReportCapture log;
    pool->Despawn(instance);
    pool->Despawn(MakeGameObject("Stray")->get_transform());
    EXPECT_EQ(log.CountContaining("already put away"), 1);
    EXPECT_EQ(log.CountContaining("Stray is not part of this pool"), 1);
    // The second despawn may neither notify nor add the instance again. Listed twice, it would be
    // handed to two users at once.
    EXPECT_EQ(Notified(instance), 1);
    EXPECT_EQ(pool->GetPrefabPool(m_Prefab)->despawnedList->get_Count(), 1);
}

TEST_F(PoolScene, ATimedDespawnPutsAwayOnlyTheUseItWasMeantFor)
{
    SpawnReserve* pool = MakePool("Enemies");
    Transform* instance = pool->Spawn(m_Prefab->get_transform());
    // With a delay of zero nothing is left waiting, so the very next line may rely on the instance
    // being put away.
    pool->Despawn(instance, 0.0f); // at once, inside the call
    EXPECT_FALSE(pool->IsSpawned(instance));

    EXPECT_EQ(pool->Spawn(m_Prefab->get_transform()), instance);
    // This despawn is still pending when the instance is put away and handed out again. When it
    // falls due it has to see that its use is over, or it would take the instance from its new
    // user.
    pool->Despawn(instance, 1.0f);
    pool->Despawn(instance);                                     // put away some other way ...
    EXPECT_EQ(pool->Spawn(m_Prefab->get_transform()), instance); // ... and handed out again
    // Five frames of 0.5 make 2.5 seconds, well past the delay of 1 second.
    for (int i = 0; i < 5; ++i)
        Frame(0.5);
    EXPECT_TRUE(pool->IsSpawned(instance));
    EXPECT_TRUE(instance->get_gameObject()->get_activeSelf());
}

TEST_F(PoolScene, APlacedItemJoinsItsPoolAtStartPutAwayOrInUse)
{
    SpawnReserve* pool = MakePool("Enemies");
    // The pool has to know the Goblin prefab already, as a placed item joins by prefab name. No
    // preload keeps the counts below down to placed items.
    Live(pool, NewPrefabPool(0));
    struct Row
    {
        bool despawnOnStart;
        int32_t despawned, spawned;
    };
    // The rows share one pool and add up: the first leaves one instance put away, and the second
    // adds one in use, giving 1 and 1.
    for (Row row : {Row{true, 1, 0}, Row{false, 1, 1}})
    {
        GameObject* placed = MakeGameObject("placed");
        auto* item = placed->AddComponent<game::PreRuntimePoolItem>();
        item->poolName = Str("Enemies");
        item->prefabName = Str("Goblin");
        item->despawnOnStart = row.despawnOnStart;
        // Start is called by hand, so the item joins at once without a frame being run.
        item->Start();
        PrefabPool* goblins = pool->GetPrefabPool(m_Prefab);
        EXPECT_EQ(goblins->despawnedList->get_Count(), row.despawned);
        EXPECT_EQ(goblins->spawnedList->get_Count(), row.spawned);
        EXPECT_EQ(pool->IsSpawned(placed->get_transform()), !row.despawnOnStart);
        EXPECT_EQ(placed->get_transform()->get_parent(), pool->get_transform());
    }
    ReportCapture log;
    // One item fails in two ways in turn: first its pool does not exist, then the pool exists but
    // holds no prefab of that name. Each is logged and not thrown.
    auto* lost = MakeGameObject("lost")->AddComponent<game::PreRuntimePoolItem>();
    lost->poolName = Str("Nowhere");
    lost->Start();
    lost->poolName = Str("Enemies");
    lost->prefabName = Str("Orc");
    lost->Start();
    EXPECT_EQ(log.CountContaining("no such pool"), 1);
    EXPECT_EQ(log.CountContaining("has no prefab named Orc"), 1);
}

TEST_F(PoolScene, DestroyingThePoolDestroysEveryInstanceAndUnregistersIt)
{
    // The pool's name drops the trailing Pool of its object's name, so it is registered as
    // Enemies.
    SpawnReserve* pool = MakePool("EnemiesPool");
    EXPECT_EQ(pool->poolName->ToUtf8(), "Enemies");
    Transform* inUse = pool->Spawn(m_Prefab->get_transform());
    // Spawned while the first is still in use, so these are two separate instances, and both
    // states are covered when the pool goes.
    Transform* putAway = pool->Spawn(m_Prefab->get_transform());
    pool->Despawn(putAway);
    EXPECT_EQ(PoolRegistry::get_Pools()->get_Item(Str("Enemies")), pool);
    Object::Destroy(pool->get_gameObject());
    // Destroy waits for the end of the frame. The second frame leaves room for anything whose
    // destruction is only requested during the first.
    EndFrame();
    EndFrame();
    EXPECT_FALSE(Object::op_Implicit(inUse));
    EXPECT_FALSE(Object::op_Implicit(putAway));
    EXPECT_FALSE(PoolRegistry::get_Pools()->ContainsKey(Str("Enemies")));
}

TEST_F(PoolScene, AMissingPoolNameThrowsWithTheRegisteredNamesListed)
{
    MakePool("Enemies");
    MakePool("Effects");
    // A try block is used instead of EXPECT_THROW because the message itself is checked: it has to
    // name the missing pool and list the registered ones in the order they joined.
    try
    {
        PoolRegistry::get_Pools()->get_Item(Str("Loot"));
        ADD_FAILURE() << "no exception";
    }
    catch (const pravik::ManagedException& e)
    {
        std::string message = System::String::ToUtf8(e.Get()->get_Message());
        EXPECT_NE(message.find("Loot"), std::string::npos) << message;
        EXPECT_NE(message.find("[Enemies, Effects]"), std::string::npos) << message;
    }
    SpawnReserve* found = nullptr;
    // TryGetValue is the way to ask without an exception: the same missing name just gives false.
    EXPECT_FALSE(PoolRegistry::get_Pools()->TryGetValue(Str("Loot"), &found));
}

TEST_F(PoolScene, CreatedCallbacksRunInOrderForEachPoolOfTheirNameAndDuplicatesStayUnregistered)
{
    std::vector<std::string> calls;
    auto* first = pravik::NewDelegate<game::PoolCreatedCallback>(
        [&calls](SpawnReserve* pool) { calls.push_back("first " + pool->poolName->ToUtf8()); });
    auto* second = pravik::NewDelegate<game::PoolCreatedCallback>(
        [&calls](SpawnReserve* pool) { calls.push_back("second " + pool->poolName->ToUtf8()); });
    game::SpawnReserveDictionary* pools = PoolRegistry::get_Pools();
    // Both callbacks are added before the pool exists, as they run while Create makes it.
    pools->AddCreatedCallback(Str("Enemies"), first);
    pools->AddCreatedCallback(Str("Enemies"), second);
    // Create puts Pool after the name for the object, and the pool takes it off again, so the
    // callbacks already see the plain name Enemies.
    SpawnReserve* made = pools->Create(Str("Enemies"));
    EXPECT_EQ(made->get_gameObject()->get_name()->ToUtf8(), "EnemiesPool");
    EXPECT_EQ(calls, (std::vector<std::string>{"first Enemies", "second Enemies"}));

    ReportCapture log;
    // A duplicate is still made and returned, but the registry keeps the first pool under the
    // name, so lookups never reach the second.
    SpawnReserve* duplicate = pools->Create(Str("Enemies"));
    EXPECT_EQ(log.CountContaining("already registered"), 1);
    EXPECT_EQ(pools->get_Item(Str("Enemies")), made);
    EXPECT_NE(duplicate, made);
    // EnemiesPool shortens to Enemies, which is taken. With an owner passed in, the result is then
    // null instead of an unregistered pool.
    EXPECT_EQ(pools->Create(Str("EnemiesPool"), MakeGameObject("owner")), nullptr);
    EXPECT_THROW(pools->RemoveCreatedCallback(Str("Loot"), first), pravik::ManagedException);
}

TEST_F(PoolScene, DestroyingByNameWaitsForTheFrameAndDestroyAllEmptiesTheRegistryFirst)
{
    MakePool("Enemies");
    SpawnReserve* effects = MakePool("Effects");
    SpawnReserve* loot = MakePool("Loot");
    game::SpawnReserveDictionary* pools = PoolRegistry::get_Pools();
    ReportCapture log;
    // Unlike a lookup with get_Item, destroying an unknown name does not throw; it logs and
    // returns false.
    EXPECT_FALSE(pools->Destroy(Str("Nobody")));
    EXPECT_EQ(log.CountContaining("No pool named Nobody"), 1);
    EXPECT_TRUE(pools->Destroy(Str("Enemies")));
    EXPECT_TRUE(pools->ContainsKey(Str("Enemies"))) << "until the end of the frame";
    EndFrame();
    EXPECT_FALSE(pools->ContainsKey(Str("Enemies")));
    EXPECT_EQ(pools->get_Count(), 2);

    // Cleared so that the count of 2 at the end covers only the reports from DestroyAll.
    log.Clear();
    // The registry is emptied at once, but the components go at the end of the frame. Each of the
    // two then tries to unregister, finds no entry and reports it.
    pools->DestroyAll();
    EXPECT_EQ(pools->get_Count(), 0);
    // Fetched while the component still exists, as it is needed after the frame to check that the
    // object has outlived its pool.
    GameObject* effectsObject = effects->get_gameObject();
    EndFrame();
    EXPECT_FALSE(Object::op_Implicit(effects));
    EXPECT_FALSE(Object::op_Implicit(loot));
    EXPECT_TRUE(Object::op_Implicit(effectsObject)) << "only the pool components go";
    EXPECT_EQ(log.CountContaining("was not registered"), 2) << "each torn-down pool reports it while playing";
}

TEST_F(PoolScene, ThePrefabDictionaryListsItsNamesAndPrefabsAndTheRegistryRefusesItsListsAndMutators)
{
    SpawnReserve* pool = MakePool("Enemies");
    GameObject* orc = MakeGameObject("Orc");
    pool->Spawn(m_Prefab->get_transform());
    pool->Spawn(orc->get_transform());
    std::vector<std::string> names;
    for (System::String* name : *pool->prefabs->get_Keys())
        names.push_back(name->ToUtf8());
    // The names come in the order in which the prefabs were first spawned, and the values line up
    // with them, so index 1 is Orc in both.
    EXPECT_EQ(names, (std::vector<std::string>{"Goblin", "Orc"}));
    ASSERT_EQ(pool->prefabs->get_Values()->get_Count(), 2);
    EXPECT_EQ(pool->prefabs->get_Values()->get_Item(1), orc->get_transform());
    EXPECT_TRUE(pool->prefabs->get_IsReadOnly());
    game::SpawnReserveDictionary* pools = PoolRegistry::get_Pools();
    // The registry throws for these calls instead of returning something empty. The prefab
    // dictionary does list its contents but refuses Add; its entries come from spawning.
    EXPECT_THROW(pools->get_Keys(), pravik::ManagedException);
    EXPECT_THROW(pools->get_Values(), pravik::ManagedException);
    EXPECT_THROW(pools->Clear(), pravik::ManagedException);
    EXPECT_THROW(pool->prefabs->Add(Str("Troll"), orc->get_transform()), pravik::ManagedException);
}

TEST_F(PoolScene, APoolMarkedToPersistSurvivesSceneLoadsWhetherMarkedBeforeOrAfterItStarts)
{
    GameObject* before = MakeGameObject("Early");
    // Adding a component to an inactive object does not start the pool, so the mark can be set
    // first and take effect when the object is switched on.
    before->SetActive(false);
    SpawnReserve* early = before->AddComponent<SpawnReserve>();
    early->set_persistAcrossScenes(true);
    before->SetActive(true);
    SpawnReserve* late = MakePool("Late");
    SpawnReserve* stays = MakePool("Stays");
    late->set_persistAcrossScenes(true);
    EXPECT_TRUE(early->get_persistAcrossScenes());
    // Looks for the native object behind the managed one by its instance ID in the scene manager's
    // list of kept objects. The global Object is spelled with leading colons, since plain Object
    // means the managed class here.
    auto kept = [](SpawnReserve* pool)
    {
        const auto& list = GetRuntimeSceneManager().GetDontDestroyOnLoadList();
        ::Object* native = static_cast<::Object*>(pool->get_gameObject()->m_CachedPtr.m_value);
        for (const auto& entry : list)
            if (entry == native->GetInstanceID())
                return true;
        return false;
    };
    EXPECT_TRUE(kept(early));
    EXPECT_TRUE(kept(late));
    // The unmarked pool is the control: without it, a list that held every object would pass too.
    EXPECT_FALSE(kept(stays));
}

// The pool's list of prefab pools is its inspector settings: it is stored
// with the pool's object, so a copy of that object (as a scene's load makes
// one from its file) starts with the same prefabs, spawnable by name.
TEST_F(PoolScene, APoolsListOfPrefabPoolsIsStoredWithItsObject)
{
    GameObject* holder = MakeGameObject("Stored");
    // Kept inactive so that the pool does not start before its settings are filled in, and so that
    // the original never competes with its copy.
    holder->SetActive(false);
    auto* stored = holder->AddComponent<SpawnReserve>();
    stored->poolName = System::String::New("Stored");
    auto* setting = pravik::New<PrefabPool>();
    setting->prefab = m_Prefab->get_transform();
    setting->preloadCount = 2;
    stored->prefabPoolSettings->Add(setting);

    auto* copy = static_cast<GameObject*>(TavroEngine::Object::Instantiate(holder));
    // The copy is inactive as well, so the checks that follow see the stored settings before the
    // pool has started and acted on them.
    SpawnReserve* pool = copy->GetComponent<SpawnReserve>();
    ASSERT_EQ(pool->prefabPoolSettings->get_Count(), 1);
    // The prefab lies outside the copied object, so the reference has to lead to the same prefab
    // and not to a clone of it.
    EXPECT_EQ(pool->prefabPoolSettings->get_Item(0)->prefab, m_Prefab->get_transform());
    EXPECT_EQ(pool->prefabPoolSettings->get_Item(0)->preloadCount, 2);
    copy->SetActive(true);
    // Spawning by name works only for a prefab the pool already knows, so success shows that
    // starting the copy turned the stored setting into a working prefab pool.
    Transform* spawned = pool->Spawn(System::String::New("Goblin"));
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(pool->GetPrefab(spawned), m_Prefab->get_transform());
}

} // namespace
} // namespace PoolingTests
