// The script manager: its load from the managers file, the images, the class
// maps and its stored form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/serialize/TransferUtility.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/PravikScriptCache.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/scripting/ScriptingTestSupport.h"
#include "tests/scripting/TypeTreeOutline.h"

namespace
{
// Gives the class of a C++ type as the scripting layer's pointer type, so the tests below compare
// classes by identity and not by name.
template <class T> ScriptingClassPtr ClassOf()
{
    return FromPravik(pravik::ClassOf<T>());
}

class ScriptManager : public ScriptingFileTest
{
};

TEST_F(ScriptManager, LoadingOpensTheImagesAndRegistersTheCatcher)
{
    // The counter is static and may already stand above zero, so the test keeps its value from
    // before the load and checks only the rise of one.
    int32_t registered = TavroEngine::UnhandledExceptionHandler::s_Registered;
    // Four names make four slots. The empty name and the unknown assembly keep theirs with a null
    // image, so an index stored elsewhere still means the same assembly.
    ASSERT_TRUE(WriteManagers({kEngineAssemblyName, kGameAssemblyName, "", "Assembly - Missing.dll"}));
    PravikManager* manager = LoadManagers();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(&GetScriptingManager(), manager);
    EXPECT_EQ(TavroEngine::UnhandledExceptionHandler::s_Registered, registered + 1);

    ASSERT_EQ(manager->GetAssemblyCount(), 4);
    ScriptingImagePtr engine = manager->GetAssemblyImage(0);
    ASSERT_NE(engine, nullptr);
    EXPECT_STREQ(pravik_image_get_name(engine), kEngineAssemblyName);
    EXPECT_STREQ(pravik_image_get_name(manager->GetAssemblyImage(1)), kGameAssemblyName);
    EXPECT_EQ(manager->GetAssemblyImage(2), nullptr); // empty name
    EXPECT_EQ(manager->GetAssemblyImage(3), nullptr); // no such assembly
    // Index 4 is one past the last of the four slots and gives null like an unloaded one.
    EXPECT_EQ(manager->GetAssemblyImage(4), nullptr);
    EXPECT_EQ(manager->GetAssemblyIndexOfImage(manager->GetAssemblyImage(1)), 1);
    // The core library is searched for classes but is not one of the manager's assemblies, so it
    // has no index.
    EXPECT_EQ(manager->GetAssemblyIndexOfImage(ScriptingGetCorlib()), -1);

    // The core classes and the engine's image.
    const CoreScriptingClasses& core = manager->GetCoreScriptingClasses();
    EXPECT_EQ(core.engineImage, engine);
    EXPECT_EQ(core.single, FromPravik(pravik::ClassOf<float>()));
    // The cached array class must be the very class that the API gives for a one-dimensional array
    // of the same element.
    EXPECT_EQ(core.singleArray, ScriptingArrayClassOf(core.single, 1));
    EXPECT_TRUE(core.ienumeratorMoveNext);
    EXPECT_TRUE(core.idisposableDispose);

    // The engine's exception comes from the engine assembly.
    try
    {
        // The raise arrives here as a C++ exception that carries the managed object. Its message
        // is already formatted: "code %d" with 7 reads "code 7".
        ScriptingRaiseEngineException("code %d", 7);
    }
    catch (const pravik::ManagedException& e)
    {
        EXPECT_EQ(FromPravik(pravik_object_get_class(e.Get())), ClassOf<TavroEngine::TavroException>());
        EXPECT_EQ(System::String::ToUtf8(pravik_exception_get_message(e.Get())), "code 7");
    }
}

TEST_F(ScriptManager, ClassSearchesSkipTheGameWithoutItsAssembly)
{
    ASSERT_TRUE(WriteManagers({kEngineAssemblyName}));
    ASSERT_NE(LoadManagers(), nullptr);
    EXPECT_EQ(ScriptingFindClass(kGameAssemblyName, "", "Enemy"), nullptr);
    // An empty assembly name does not narrow the search, so the engine class is still found.
    EXPECT_EQ(ScriptingFindClass("", "TavroEngine", "Transform"), ClassOf<TavroEngine::Transform>());
    // The core library comes first, whatever the assembly argument says.
    EXPECT_EQ(ScriptingFindClass(kGameAssemblyName, "Startup", "Shadowed"), ClassOf<game::ShadowedInCore>());

    // The second half needs a state without the first manager, so the fixture is taken down and
    // set up again by hand. The framework's own final TearDown then pairs with this SetUp.
    TearDown();
    SetUp();
    ASSERT_TRUE(WriteManagers({}));
    // Read again after the new set-up, because the load in the first half has already raised the
    // counter.
    int32_t registered = TavroEngine::UnhandledExceptionHandler::s_Registered;
    ASSERT_NE(LoadManagers(), nullptr);
    EXPECT_EQ(ScriptingFindClass(kEngineAssemblyName, "TavroEngine", "Transform"), nullptr);
    // Without the engine assembly the catcher is missing: the manager's lookup and the
    // class table's entry say so, and nothing is called.
    EXPECT_EQ(TavroEngine::UnhandledExceptionHandler::s_Registered, registered);
    EXPECT_EQ(m_Log.CountContaining("Unable to find method RegisterUECatcher in "
                                    "[TavroEngine.dll]TavroEngine.UnhandledExceptionHandler"),
              2);
    // No assembly is loaded at this point, yet the class is found: the core library is searched
    // even when the argument names the engine.
    EXPECT_NE(ScriptingFindClass(kEngineAssemblyName, "System", "String"), nullptr);
}

// The two directions are not inverses. Several class IDs can share one wrapper, while a wrapper
// maps back to a single ID: 224 gives Transform, but Transform gives 4; likewise 115 gives
// TextAsset, which gives 49.
TEST_F(ScriptManager, TheClassTableMapsEngineClassesToTheirNearestWrapper)
{
    ASSERT_TRUE(WriteManagers({kEngineAssemblyName, kGameAssemblyName}));
    PravikManager* manager = LoadManagers();
    ASSERT_NE(manager, nullptr);
    struct Case
    {
        int32_t classID;
        ScriptingClassPtr wrapper;
    };
    // An engine class without a wrapper of its own takes that of its nearest base, down to Object.
    // IDs outside the engine's classes give null. That includes 100000, although the table further
    // down maps the 32-bit integer class to it, so that number is reached only from the class
    // side.
    const Case cases[] = {
        {0, ClassOf<TavroEngine::Object>()},
        {4, ClassOf<TavroEngine::Transform>()},
        {224, ClassOf<TavroEngine::Transform>()}, // RectTransform: its base's
        {114, ClassOf<TavroEngine::PravikBehaviour>()},
        {49, ClassOf<TavroEngine::TextAsset>()},
        {115, ClassOf<TavroEngine::TextAsset>()}, // PravikScript: a text asset
        {1, ClassOf<TavroEngine::Object>()},      // the managed GameObject is no engine object
        {116, ClassOf<TavroEngine::Object>()},
        {-1, nullptr},
        {100000, nullptr},
    };
    // All rows fail on the same source line, so the ID is added to the message to tell them apart.
    for (const Case& c : cases)
        EXPECT_EQ(manager->ClassIDToScriptingClass(c.classID), c.wrapper) << c.classID;

    struct Back
    {
        ScriptingClassPtr klass;
        int32_t classID;
    };
    // Some classes that are not engine objects, such as float or Collision, have IDs from 100000
    // upwards. User scripts, the managed GameObject and null have none and give -1.
    const Back back[] = {
        {ClassOf<TavroEngine::Transform>(), 4},
        {ClassOf<TavroEngine::Object>(), 0},
        {ClassOf<TavroEngine::Behaviour>(), 8},
        {ClassOf<TavroEngine::TextAsset>(), 49},
        {FromPravik(pravik::ClassOf<float>()), 100002},
        {FromPravik(pravik::ClassOf<int32_t>()), 100000},
        {FromPravik(pravik::ClassOf<bool>()), 100001},
        {ClassOf<TavroEngine::Collision>(), 100004},
        {ClassOf<game::Enemy>(), -1}, // a user script
        {ClassOf<TavroEngine::GameObject>(), -1},
        {nullptr, -1},
    };
    for (const Back& b : back)
        EXPECT_EQ(manager->ClassToClassID(b.klass), b.classID) << b.classID;

    // Wrappers by class ID come unconstructed, of the nearest wrapper's class.
    ScriptingObjectPtr wrapper = ScriptingNewWrapperForClassID(224);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(wrapper), ClassOf<TavroEngine::Transform>());
    // Instance ID 0 shows that the new wrapper is not yet tied to a native object.
    EXPECT_EQ(ScriptingObjectGetInstanceID(wrapper), 0);
}

TEST_F(ScriptManager, StoredScriptsKeepTheirReferencesThroughEveryVariant)
{
    // Storing needs no loaded assemblies, so a manager built directly on the stack is enough.
    PravikManager manager(kMemBaseObject, kCreateObjectFromNonMainThread);
    manager.GetScripts().insert({-20});
    manager.GetScripts().insert({-6});
    // The repeated -20 is dropped by the set, which also keeps its entries in ascending order. Two
    // references remain, and -20 is stored before -6.
    manager.GetScripts().insert({-20});
    manager.GetAssemblyNames().push_back(EngineString(kEngineAssemblyName));

    // Without reference resolution each ID is the file ID, with path ID 0.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteValueToBytes(manager, bytes));
    // The least size is 4 bytes for the count plus 12 for each of the two references, 4 of file ID
    // and 8 of path ID, which makes 28. The assembly names follow.
    ASSERT_GE(bytes.size(), 4u + 2 * 12);
    int32_t count, fileID;
    int64_t pathID;
    // The offsets are those of the first element: the count at 0, the file ID at 4 and the path ID
    // at 8, with no padding between them.
    std::memcpy(&count, &bytes[0], 4);
    std::memcpy(&fileID, &bytes[4], 4);
    std::memcpy(&pathID, &bytes[8], 8);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(fileID, -20);
    EXPECT_EQ(pathID, 0);

    PravikManager read(kMemBaseObject, kCreateObjectFromNonMainThread);
    // The read also runs without reference resolution, so the file ID becomes the instance ID
    // again and -20 survives the round trip.
    ASSERT_TRUE(ReadValueFromBytes(read, bytes.data(), bytes.size()));
    EXPECT_EQ(read.GetScripts().size(), 2u);
    EXPECT_EQ(read.GetScripts().begin()->instanceID, -20);
    ASSERT_EQ(read.GetAssemblyNames().size(), 1u);
    EXPECT_EQ(read.GetAssemblyNames()[0], kEngineAssemblyName);

    TypeTree tree;
    GenerateTypeTreeOf(manager, "PravikManager", tree);
    // One line per node, indented by one space for each level. A change to a field's name, type,
    // order, flags or version shows up here, and such a change alters the stored format.
    EXPECT_EQ(TypeTreeOutline(tree), "Base PravikManager v2\n"
                                     " m_Scripts set\n"
                                     "  Array Array\n"
                                     "   size int\n"
                                     "   data PPtr<PravikScript>\n"
                                     "    m_FileID int flags 1\n"
                                     "    m_PathID SInt64 flags 1\n"
                                     " m_AssemblyNames vector\n"
                                     "  Array Array\n"
                                     "   size int\n"
                                     "   data string\n"
                                     "    Array Array flags 1 align\n"
                                     "     size int flags 1\n"
                                     "     data char flags 1\n");
}

TEST_F(ScriptManager, AManagerMadeOnlyToWriteDataLeavesTheSlotEmpty)
{
    {
        // The constructor alone puts the manager in its slot. The inner scope ends its life before
        // the checks, so they see what the destructor leaves behind.
        PravikManager scratch(kMemBaseObject, kCreateObjectFromNonMainThread);
        EXPECT_EQ(GetPravikManagerPtr(), &scratch);
    }
    EXPECT_EQ(GetManagerPtrFromTable(kManagerPravikManager), nullptr);
    EXPECT_EQ(GetScriptingManagerPtr(), nullptr);
    // The map from class IDs to wrappers belongs to the manager. Without one, even 4, which
    // otherwise gives Transform, yields null.
    EXPECT_EQ(ScriptingNewWrapperForClassID(4), nullptr);
}

TEST_F(ScriptManager, ScriptCachesAreKeptByTheirFullClassKey)
{
    PravikManager manager(kMemBaseObject, kCreateObjectFromNonMainThread);
    // Two records of an unusable class: the manager frees those its map still
    // holds when it goes; the one taken out is the test's to release.
    PravikScriptCache* first = PravikScriptCache::Create(EngineString("first"), nullptr, nullptr);
    PravikScriptCache* second = PravikScriptCache::Create(EngineString("second"), nullptr, nullptr);
    EXPECT_TRUE(manager.RegisterScriptCache("Assembly - Game.dll::Enemy", first));
    // A refused registration leaves the record with the caller, which is why the same record can
    // go in under another key next.
    EXPECT_FALSE(manager.RegisterScriptCache("Assembly - Game.dll::Enemy", second)); // the first stays
    // A nested class has a key of its own, and looking up the outer class must not find it.
    EXPECT_TRUE(manager.RegisterScriptCache("Assembly - Game.dll::Enemy+Loot", second));
    EXPECT_EQ(manager.FindScriptCache("Assembly - Game.dll::Enemy"), first);
    EXPECT_EQ(manager.FindScriptCache("Assembly - Game.dll::Enemy+Loot"), second);
    // Unregistering hands the record back without freeing it. A second call with the same key
    // finds nothing and returns null.
    EXPECT_EQ(manager.UnregisterScriptCache("Assembly - Game.dll::Enemy"), first);
    EXPECT_EQ(manager.FindScriptCache("Assembly - Game.dll::Enemy"), nullptr);
    EXPECT_EQ(manager.UnregisterScriptCache("Assembly - Game.dll::Enemy"), nullptr);
    first->Release();
}

} // namespace
