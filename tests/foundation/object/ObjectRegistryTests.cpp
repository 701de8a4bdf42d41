#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ObjectTestSupport.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "tests/support/ReportCapture.h"

namespace
{
class ClassRegistryTest : public ::testing::Test
{
protected:
    ObjectRegistry& Registry() { return GetObjectRegistry(); }
};

std::vector<int32_t> ToVector(const dynamic_array<int32_t>& ids)
{
    return std::vector<int32_t>(ids.begin(), ids.end());
}
} // namespace

TEST_F(ClassRegistryTest, EveryTableRowIsRegisteredWithItsNameBaseAndAbstractness)
{
    dynamic_array<int32_t> all;
    Registry().CollectAllClassIDs(all);
    EXPECT_EQ(int(all.size()), GetClassTableSize());
    for (int i = 0; i < GetClassTableSize(); ++i)
    {
        const ClassTableRow& row = GetClassTable()[i];
        SCOPED_TRACE(row.name);
        const RTTI* record = Registry().FindClassRecord(row.classID);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(Registry().ClassNameOf(row.classID), row.name);
        EXPECT_EQ(Registry().ClassIDOfName(row.name), row.classID);
        EXPECT_EQ(Registry().BaseClassIDOf(row.classID), row.baseClassID < 0 ? 0 : row.baseClassID);
        EXPECT_EQ(record->isAbstract, row.isAbstract);
        EXPECT_EQ(record->secondFlag, row.secondFlag);
        if (row.isAbstract)
        {
            EXPECT_EQ(record->factory, nullptr);
        }
        EXPECT_TRUE(IsDerivedFrom(row.classID, row.classID));
        EXPECT_TRUE(IsDerivedFrom(row.classID, Object::kClassID));
    }
    // Ascending IDs, the highest being 320.
    for (uint64_t i = 1; i < all.size(); ++i)
        EXPECT_LT(all[i - 1], all[i]);
    EXPECT_EQ(all.back(), 320);
}

TEST_F(ClassRegistryTest, DerivedFromMatrixFollowsTheBaseChains)
{
    struct Case
    {
        int32_t classID;
        int32_t baseID;
        bool expected;
    };
    const Case cases[] = {
        {224, 2, true},  // RectTransform is a Component
        {224, 4, true},  // ... through Transform
        {1, 2, false},   // GameObject is not a Component
        {2, 1, false},   //
        {1, 18, true},   // GameObject is an EditorExtension
        {89, 130, true}, // Cubemap -> Texture2D -> Texture -> NamedObject
        {89, 27, true},  //
        {27, 28, false}, // a base does not derive from its subclass
        {83, 271, true}, // AudioClip is a SampleClip
        {95, 320, true}, // Animator is a DirectorPlayer
        {95, 8, true},   // ... and a Behaviour
        {5, 9, true},    // TimeManager is a GameManager
        {5, 3, false},   // ... but not a LevelGameManager
        {104, 3, true},  // RenderSettings is a level manager
        {9, 18, false},  // managers are not EditorExtensions
        {115, 49, true}, // PravikScript is a TextAsset
        {7, 7, false},   // 7 is not registered
        {7, 0, false},   //
        {0, 0, true},    //
        {-1, 0, false},  // outside the ID space
        {327, 0, false}, //
        {2, 327, false}, //
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDerivedFrom(c.classID, c.baseID), c.expected) << c.classID << " from " << c.baseID;
}

TEST_F(ClassRegistryTest, CollectDerivedClassIDsListsIDsInAscendingOrder)
{
    struct Case
    {
        int32_t classID;
        bool onlyNonAbstract;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {25, true, {23, 96, 137, 199, 212}},
        {25, false, {23, 25, 96, 137, 199, 212}},
        {56, true, {64, 65, 135, 136}},
        {27, true, {28, 84, 89, 117}},
        {3, false, {3, 104, 157}},
        {180, true, {81, 82}},
        {7, false, {}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<int32_t> ids;
        CollectDerivedClassIDs(c.classID, ids, c.onlyNonAbstract);
        EXPECT_EQ(ToVector(ids), c.expected) << c.classID;
    }
}

TEST_F(ClassRegistryTest, UnregisteredIDsAndNamesGiveTheEmptyAnswers)
{
    EXPECT_EQ(Registry().FindClassRecord(7), nullptr);
    EXPECT_STREQ(Registry().ClassNameOf(7), "");
    EXPECT_EQ(Registry().BaseClassIDOf(7), 0);
    EXPECT_EQ(Registry().BaseClassIDOf(Object::kClassID), 0);
    EXPECT_EQ(Registry().ClassIDOfName("NoSuchClass"), -1);
    EXPECT_EQ(Registry().ClassIDOfName(nullptr), -1);
    EXPECT_EQ(Registry().ClassIDOfNameString(EngineString("RectTransform")), 224);
    EXPECT_EQ(CreateObjectOfClass(7), nullptr);
}

TEST_F(ClassRegistryTest, AbstractClassesAndClassesWithoutCodeCannotBeCreated)
{
    int32_t counterBefore = GetRuntimeInstanceIDCounter();
    for (int32_t classID : {0, 3, 6, 8, 9, 25, 53, 130, 320})
        EXPECT_EQ(CreateObjectOfClass(classID), nullptr) << classID;
    // Mesh has no code in the foundation, so no factory yet.
    EXPECT_EQ(CreateObjectOfClass(43), nullptr);
    EXPECT_EQ(GetRuntimeInstanceIDCounter(), counterBefore) << "no ID may be spent on a refused creation";
}

TEST_F(ClassRegistryTest, CreatedObjectsCarryLabelClassAndARegisteredRuntimeID)
{
    Object* object = CreateObjectOfClass(EditorExtension::kClassID, 0, kMemAnimation, kCreateObjectDefault);
    ASSERT_NE(object, nullptr);
    EXPECT_LT(object->GetInstanceID(), 0);
    EXPECT_EQ(object->GetInstanceID() % 2, 0);
    EXPECT_EQ(object->GetStampedClassID(), EditorExtension::kClassID);
    EXPECT_EQ(object->GetMemoryLabel(), kMemAnimation);
    EXPECT_STREQ(object->GetClassName(), "EditorExtension");
    EXPECT_EQ(InstanceIDToObject(object->GetInstanceID()), object);
    DeleteObjectLocked(object);
}

TEST_F(ClassRegistryTest, CreationModesDecideWhetherTheObjectEntersTheMap)
{
    struct Case
    {
        int32_t instanceID;
        ObjectCreationMode mode;
        bool registered;
    };
    const Case cases[] = {
        {5002, kCreateObjectDefault, true},       {5004, kCreateObjectFromNonMainThread, false},
        {5006, kCreateObjectDefaultNoLock, true}, {0, kCreateObjectFromNonMainThread, true},
        {0, kCreateObjectDefaultNoLock, true},
    };
    for (const Case& c : cases)
    {
        Object* object = CreateObjectOfClass(TestComponent::kClassID, c.instanceID, kMemBaseObject, c.mode);
        ASSERT_NE(object, nullptr);
        if (c.instanceID != 0)
        {
            EXPECT_EQ(object->GetInstanceID(), c.instanceID);
        }
        EXPECT_EQ(object->GetStampedClassID(), TestComponent::kClassID);
        EXPECT_EQ(FindLiveObjectByInstanceID(object->GetInstanceID()) == object, c.registered)
            << "mode " << c.mode << " id " << c.instanceID;
        DeleteObjectLocked(object);
    }
}

TEST(ClassRegistryInstance, DuplicateCallbacksAreReportedOnceAndTheLaterOnesWin)
{
    static std::vector<int> calls;
    calls.clear();
    ObjectRegistry registry;
    ReportCapture log;
    registry.AddClassCallbacks(
        1, nullptr, [] { calls.push_back(1); }, nullptr, nullptr);
    registry.AddClassCallbacks(
        1, nullptr, [] { calls.push_back(2); }, nullptr, nullptr);
    EXPECT_EQ(log.CountContaining("ClassID: 1 is already registered. ClassID's have to be unique"), 1);
    for (const ReportCapture::Report& entry : log.Reports())
    {
        if (entry.message.find("already registered") != std::string::npos)
        {
            EXPECT_EQ(entry.mode, 0x8011u);
        }
    }
    registry.InitializeAllClasses();
    EXPECT_EQ(calls, std::vector<int>({2}));
}

TEST(ClassRegistryInstance, CallbackPassesRunInAscendingClassIDAndCleanupForgetsTheTable)
{
    static std::vector<int> calls;
    calls.clear();
    ObjectRegistry registry;
    registry.AddClassCallbacks(
        9, nullptr, [] { calls.push_back(9); }, [] { calls.push_back(90); }, [] { calls.push_back(900); });
    registry.AddClassCallbacks(
        2, nullptr, [] { calls.push_back(2); }, nullptr, [] { calls.push_back(200); });
    registry.AddClassCallbacks(
        5, nullptr, nullptr, [] { calls.push_back(50); }, nullptr);
    registry.InitializeAllClasses();
    registry.PostInitializeAllClasses();
    registry.CleanupAllClasses();
    EXPECT_EQ(calls, std::vector<int>({2, 9, 50, 90, 200, 900}));
    EXPECT_EQ(registry.GetClassCallbacks(2), nullptr);
    calls.clear();
    registry.InitializeAllClasses();
    EXPECT_TRUE(calls.empty());
}

TEST(ClassRegistryInstance, SecondAddClassIsIgnoredAndNamesMapToTheirIDs)
{
    ObjectRegistry registry;
    registry.AddClass(0, -1, "Object", 40, nullptr, true, false);
    registry.AddClass(18, 0, "EditorExtension", 40, nullptr, false, false);
    registry.AddClass(18, 0, "Impostor", 99, nullptr, true, true);
    registry.AddClass(1, 18, "GameObject", 80, nullptr, false, false);
    registry.BuildClassHierarchy();
    EXPECT_STREQ(registry.ClassNameOf(18), "EditorExtension");
    EXPECT_EQ(registry.FindClassRecord(18)->size, 40);
    EXPECT_EQ(registry.ClassIDOfName("Impostor"), -1);
    EXPECT_TRUE(registry.IsDerivedFrom(1, 0));
    EXPECT_FALSE(registry.IsDerivedFrom(0, 1));
    registry.SetClassFlag(1);
    registry.SetClassFlag(7);
    EXPECT_TRUE(registry.FindClassRecord(1)->thirdFlag);
    EXPECT_FALSE(registry.FindClassRecord(18)->thirdFlag);
}

TEST(ClassRegistryInstance, BuildRunsRegisterCallbacksAddedWhileBuilding)
{
    static ObjectRegistry* building = nullptr;
    ObjectRegistry registry;
    building = &registry;
    // A high ID's callback adds a lower one's; the pass must still see it.
    registry.AddClassCallbacks(
        200,
        []
        {
            building->AddClassCallbacks(
                300, [] { building->AddClass(300, -1, "Late", 8, nullptr, false, false); }, nullptr, nullptr,
                nullptr);
            building->AddClass(200, -1, "Early", 8, nullptr, false, false);
        },
        nullptr, nullptr, nullptr);
    registry.BuildClassHierarchy();
    EXPECT_STREQ(registry.ClassNameOf(200), "Early");
    EXPECT_STREQ(registry.ClassNameOf(300), "Late");
    EXPECT_TRUE(registry.IsDerivedFrom(300, 300));
    building = nullptr;
}

TEST(ClassTableSupply, ImplementationsForUnknownIDsOrAfterRegistrationAreRefused)
{
    ReportCapture log;
    EXPECT_FALSE(SetClassImplementation(7, ClassImplementation{}));
    EXPECT_FALSE(SetClassImplementation(43, ClassImplementation{}));
    EXPECT_EQ(log.CountContaining("ClassID: 7 is not a class of this build"), 1);
    EXPECT_EQ(
        log.CountContaining("ClassID: 43 received its implementation after the classes were registered"), 1);
}

TEST(ClassTableSupply, DeclarationsAreHeldAgainstTheirRows)
{
    const struct
    {
        int32_t classID;
        const char* name;
        int32_t base;
        bool standIn;
        const char* report; // null: the declaration matches its row
    } rows[] = {
        {13, "InputManager", 6, false, nullptr},
        {13, "InputManager", 9, false,
         "Class InputManager (ID 13) is declared with the base GameManager (ID 9), but the class table gives "
         "InputManager the base GlobalGameManager (ID 6)"},
        {14, "InputManager", 6, false,
         "Class InputManager is declared with class ID 14, which is not a class of this build"},
        {94, "TagManager", 6, false,
         "Class TagManager is declared with class ID 94, which the class table gives to ScriptMapper"},
        // A stand-in keeps a name of its own and may skip bases whose code lives elsewhere.
        {82, "AudioSourceStandIn", 8, true, nullptr},
        {82, "AudioSourceStandIn", 180, true, nullptr},
        {82, "AudioSourceStandIn", 2, true, nullptr},
        {82, "AudioSourceStandIn", 9, true,
         "Class AudioSourceStandIn (ID 82) is declared with the base GameManager (ID 9), but the class table "
         "gives "
         "AudioSource the base AudioBehaviour (ID 180)"},
        {82, "AudioSource", 8, false,
         "Class AudioSource (ID 82) is declared with the base Behaviour (ID 8), but the class table gives "
         "AudioSource "
         "the base AudioBehaviour (ID 180)"},
    };
    for (const auto& row : rows)
    {
        ReportCapture log;
        ClassImplementation implementation{};
        implementation.declaredName = row.name;
        implementation.declaredBaseClassID = row.base;
        implementation.isStandIn = row.standIn;
        EXPECT_EQ(CheckClassDeclaration(row.classID, implementation), row.report == nullptr) << row.name;
        if (row.report != nullptr)
        {
            EXPECT_EQ(log.CountContaining(row.report), 1) << row.report;
        }
        else
            EXPECT_EQ(log.Count(), 0u) << row.name;
    }
}
