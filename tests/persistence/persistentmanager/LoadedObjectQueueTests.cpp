#include "tests/persistence/persistentmanager/PersistentTestSupport.h"

#include "runtime/persistence/persistentmanager/LoadedObjectQueue.h"

namespace
{
// A bare object of any class ID, recording its awakening.
template <int ID> class KindObject : public Object
{
public:
    static constexpr int32_t kClassID = ID;
    static constexpr const char* GetClassStringStatic() { return "KindObject"; }
    KindObject(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    int32_t GetClassID() const override { return ID; }
    void OnLoaded(int mode) override
    {
        LoadEvents().push_back(LoadEvent{GetInstanceID(), ID, mode});
        if (s_Hook != nullptr)
            s_Hook(*this);
    }
    void CheckConsistency() override { LoadEvents().push_back(LoadEvent{GetInstanceID(), ID, -2}); }
    static inline void (*s_Hook)(Object& object) = nullptr;
};

template <int ID> void RegisterKind()
{
    SetClassImplementation(ID,
                           ClassImplementation{FactoryOf<KindObject<ID>>(), int32_t(sizeof(KindObject<ID>)),
                                               nullptr, nullptr, nullptr});
}
const bool g_KindsRegistered =
    (RegisterKind<1>(), RegisterKind<4>(), RegisterKind<28>(), RegisterKind<54>(), RegisterKind<61>(),
     RegisterKind<95>(), RegisterKind<114>(), RegisterKind<223>(), RegisterKind<224>(), true);

class LoadedObjectQueueTest : public PersistentManagerTest
{
protected:
    Object* Make(int32_t classID, int32_t instanceID)
    {
        Object* object =
            CreateObjectOfClass(classID, instanceID, kMemBaseObject, kCreateObjectFromNonMainThread);
        EXPECT_NE(object, nullptr) << classID;
        return object;
    }
    std::vector<int32_t> AwokenClassIDs(int mode) const
    {
        std::vector<int32_t> classes;
        for (const LoadEvent& event : LoadEvents())
            if (event.mode == mode)
                classes.push_back(event.classID);
        return classes;
    }
    std::vector<int32_t> AwokenIDs(int mode) const
    {
        std::vector<int32_t> ids;
        for (const LoadEvent& event : LoadEvents())
            if (event.mode == mode)
                ids.push_back(event.instanceID);
        return ids;
    }
};

TEST_F(LoadedObjectQueueTest, KindsFollowTheFixedTable)
{
    ASSERT_TRUE(g_KindsRegistered);
    struct Row
    {
        int32_t classID;
        int queue;
    };
    const Row rows[] = {
        {95, 8},           // Animator
        {114, 9},          // PravikBehaviour
        {156, 1}, {50, 5}, // Rigidbody2D
        {54, 5},           // Rigidbody
        {61, 6},           // BoxCollider2D, derived from Collider2D
        {53, 6},           // Collider2D itself
        {1, 7},            // GameObject
        {223, 3},          // Canvas
        {224, 4},          // RectTransform (a Transform, but tested exactly first)
        {4, 7},            // Transform, a Component
        {33, 7},           // MeshFilter, a Component
        {65, 7},           // BoxCollider: a Collider, not a 2-D one
        {13, 0},           // InputManager, a GameManager
        {104, 0},          // RenderSettings, a LevelGameManager
        {28, 2},           // Texture2D
        {150, 2},          // PreloadData
        {321, 2},          // not a registered class
    };
    for (const Row& row : rows)
        EXPECT_EQ(LoadedObjectQueue::KindOfClass(row.classID), row.queue) << row.classID;
}

// Reserved room goes to the queues objects come to, all of it at the first
// one; the others take none, and a cleared queue grows on demand again.
TEST_F(LoadedObjectQueueTest, ReservedRoomGoesOnlyToTheQueuesObjectsComeTo)
{
    LoadedObjectQueue queue(kMemTempAlloc);
    queue.Reserve(40);
    for (int i = 0; i < 3; ++i)
        queue.Add(*Make(4, 200 + 2 * i)); // transforms
    queue.Add(*Make(28, 210));            // a texture
    queue.Add(*Make(PersistentTestManager::kClassID, 212));
    for (int kind = 1; kind < LoadedObjectQueue::kQueueCount; ++kind)
    {
        const uint64_t capacity = queue.GetQueue(kind).capacity();
        if (kind == 7 || kind == 2)
            EXPECT_GE(capacity, 40u) << kind;
        else
            EXPECT_EQ(capacity, 0u) << kind;
    }
    EXPECT_LT(queue.GetQueue(0).capacity(), 40u) << "the managers' queue grows on demand";
    EXPECT_EQ(queue.Count(), 5u);
    queue.RegisterAll();
    queue.AwakeAll(kAwakeFromLoadFromFile);
    const std::vector<int32_t> expected = {PersistentTestManager::kClassID, 28, 4, 4, 4};
    EXPECT_EQ(AwokenClassIDs(kAwakeFromLoadFromFile), expected);

    queue.Clear();
    queue.Add(*Make(4, 214));
    EXPECT_LT(queue.GetQueue(7).capacity(), 40u) << "cleared, the queue has no room reserved";
    queue.RegisterAll();
}

TEST_F(LoadedObjectQueueTest, ABatchAwakesKindByKindThenByInstanceID)
{
    LoadedObjectQueue queue(kMemTempAlloc);
    // Added out of order on purpose.
    queue.Add(*Make(114, 102));                             // behaviour
    queue.Add(*Make(4, 104));                               // transform
    queue.Add(*Make(54, 106));                              // rigid body
    queue.Add(*Make(1, 108));                               // game object
    queue.Add(*Make(28, 110));                              // texture
    queue.Add(*Make(PersistentTestManager::kClassID, 112)); // manager
    queue.Add(*Make(224, 114));                             // rect transform
    queue.Add(*Make(223, 116));                             // canvas
    queue.Add(*Make(95, 118));                              // animator
    queue.Add(*Make(61, 120));                              // 2-D collider
    EXPECT_EQ(queue.Count(), 10u);
    EXPECT_EQ(FindLiveObjectByInstanceID(102), nullptr);

    queue.RegisterAll();
    for (int32_t id = 102; id <= 120; id += 2)
    {
        Object* object = FindLiveObjectByInstanceID(id);
        ASSERT_NE(object, nullptr) << id;
        EXPECT_EQ(object->GetStampedClassID(), object->GetClassID());
    }
    queue.AwakeAll(kAwakeFromLoadFromFile);
    std::vector<int32_t> expected = {PersistentTestManager::kClassID, 28, 223, 224, 54, 61, 4, 1, 95, 114};
    EXPECT_EQ(AwokenClassIDs(kAwakeFromLoadFromFile), expected);
}

TEST_F(LoadedObjectQueueTest, ObjectsDestroyedByAnEarlierAwakeningAreSkipped)
{
    LoadedObjectQueue queue(kMemTempAlloc);
    queue.Add(*Make(28, 130));
    queue.Add(*Make(1, 132));
    queue.RegisterAll();
    KindObject<28>::s_Hook = [](Object&) { DeleteObjectLocked(FindLiveObjectByInstanceID(132)); };
    queue.AwakeAll(kAwakeFromLoadFromFile);
    KindObject<28>::s_Hook = nullptr;
    EXPECT_EQ(AwokenIDs(kAwakeFromLoadFromFile), std::vector<int32_t>{130});
}

class OrderByInstanceID final : public IScriptBinding
{
public:
    int32_t ExecutionOrder(Object* behaviour) override
    {
        return behaviour->GetInstanceID() == 140 ? 0 : behaviour->GetInstanceID() == 142 ? -100 : 0;
    }
};
OrderByInstanceID g_OrderByInstanceID;

TEST_F(LoadedObjectQueueTest, BehavioursAwakeByExecutionOrderThenHigherInstanceIDFirst)
{
    SetScriptBinding(&g_OrderByInstanceID);
    LoadedObjectQueue queue(kMemTempAlloc);
    queue.Add(*Make(114, 140)); // order 0
    queue.Add(*Make(114, 142)); // order -100
    queue.Add(*Make(114, 144)); // order 0, higher ID than 140
    queue.Add(*Make(28, 150));
    queue.Add(*Make(28, 146)); // insertion order is kept outside queue 9
    queue.RegisterAll();
    queue.AwakeAllWithConsistency(kAwakeFromLoadActivation, true);
    SetScriptBinding(nullptr);

    EXPECT_EQ(AwokenIDs(kAwakeFromLoadActivation), (std::vector<int32_t>{150, 146, 142, 144, 140}));
    // Each queue is checked before any of its objects awakes.
    std::vector<int> modes;
    for (const LoadEvent& event : LoadEvents())
        modes.push_back(event.mode);
    EXPECT_EQ(modes, (std::vector<int>{-2, -2, 8, 8, -2, -2, -2, 8, 8, 8}));
}

TEST_F(LoadedObjectQueueTest, WithoutTheScriptingBridgeEveryOrderIsZero)
{
    Object* behaviour = Make(114, 160);
    LoadedObjectQueue queue(kMemTempAlloc);
    queue.Add(*behaviour);
    queue.RegisterAll();
    EXPECT_EQ(GetScriptExecutionOrder(160), 0);
    EXPECT_EQ(GetScriptExecutionOrder(999), 0);
}
} // namespace

namespace
{
struct BindRecord
{
    Object* behaviour;
    int32_t scriptID;
    Object* script;
};
std::vector<BindRecord> g_Binds;

class RecordedBinding final : public IScriptBinding
{
public:
    void BindBehaviourToScript(Object* behaviour, int32_t scriptID, Object* script) override
    {
        g_Binds.push_back(BindRecord{behaviour, scriptID, script});
    }
};

struct NoFields
{
    template <class T> void Transfer(T&) {}
};

using ScriptBehaviourProduction = PersistentManagerTest;

TEST_F(ScriptBehaviourProduction, BehavioursAreBoundToTheirScriptWhetherOrNotItIsLoaded)
{
    // Behaviour 1's script is object 7 of an external file never loaded;
    // behaviour 3's script is object 2 of its own file, loaded first.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        FixtureReferences references;
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        FileIdentifier external;
        external.pathName = Path("scripts").c_str();
        writer.AddExternal(external);
        writer.AddScriptType(LocalSerializedObjectIdentifier{1, 7});
        writer.AddScriptType(LocalSerializedObjectIdentifier{0, 2});
        NoFields none;
        writer.AddValue(1, 114, "PravikBehaviour", none, 0);
        writer.AddValue(3, 114, "PravikBehaviour", none, 1);
        PersistentTestAsset script(kMemBaseObject, kCreateObjectFromNonMainThread);
        writer.AddValue(2, PersistentTestAsset::kClassID,
                        GetObjectRegistry().ClassNameOf(PersistentTestAsset::kClassID), script);
        ASSERT_TRUE(writer.Write(bytes));
    }
    ASSERT_TRUE(WriteBytes(Path("scene"), bytes));

    g_Binds.clear();
    RecordedBinding binding;
    SetScriptBinding(&binding);
    Object* loadedScript =
        InstanceIDToObject(Manager().InstanceIDForPathAndLocalID(Path("scene").c_str(), 2));
    ASSERT_NE(loadedScript, nullptr);
    Object* unbound = InstanceIDToObject(Manager().InstanceIDForPathAndLocalID(Path("scene").c_str(), 1));
    Object* bound = InstanceIDToObject(Manager().InstanceIDForPathAndLocalID(Path("scene").c_str(), 3));
    SetScriptBinding(nullptr);

    ASSERT_EQ(g_Binds.size(), 2u);
    EXPECT_EQ(g_Binds[0].behaviour, unbound);
    EXPECT_EQ(g_Binds[0].scriptID, Manager().InstanceIDForPathAndLocalID(Path("scripts").c_str(), 7));
    EXPECT_EQ(g_Binds[0].script, nullptr);
    EXPECT_EQ(g_Binds[1].behaviour, bound);
    EXPECT_EQ(g_Binds[1].scriptID, loadedScript->GetInstanceID());
    EXPECT_EQ(g_Binds[1].script, loadedScript);
}
} // namespace
