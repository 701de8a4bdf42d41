// What the runtime start-up handed the runtime, and the tie it installed in
// the object model.
#include <gtest/gtest.h>

#include "platform/pravik/Runtime.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/object/ScriptingTie.h"
#include "runtime/persistence/TextAsset.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/scripting/EngineAssembly.h"

namespace
{
TEST(ScriptingRuntime, StartsWithOneEmptyArgumentTheManagedFolderAndTheRootDomain)
{
    EXPECT_TRUE(pravik::IsRuntimeInitialized());
    // The list holds one empty string, which differs from an empty list.
    EXPECT_EQ(pravik::CommandLineArguments(), std::vector<std::string>{""});
    EXPECT_EQ(pravik::ConfigDirectory(), "Data/Managed");
    EXPECT_EQ(pravik::DataDirectory(), "Data/Managed");
    EXPECT_EQ(pravik_domain_get()->name, "PRAVIK Root Domain");
    EXPECT_STREQ(pravik_get_runtime_version(), "v2.0.50727");
    // The thread running the tests is known to the runtime, which managed calls and traces need.
    EXPECT_NE(ScriptingCurrentThread(), nullptr);
}

TEST(ScriptingRuntime, DestroyingAnEngineObjectUntiesItsWrapper)
{
    Object* object = CreateObjectOfClass(TextAsset::kClassID);
    ;
    ASSERT_NE(object, nullptr);
    auto* wrapper = pravik::New<TavroEngine::TextAsset>();
    // The tie goes both ways: the wrapper stores the native pointer and identifier, and the object
    // gets a handle to the wrapper.
    ScriptingObjectSetCachedPtr(FromPravik(wrapper), object);
    ScriptingObjectSetInstanceID(FromPravik(wrapper), object->GetInstanceID());
    object->SetCachedScriptingObject(FromPravik(wrapper));
    // The handle is copied out because the object can't be asked for it after its deletion.
    ScriptingGCHandle handle = object->GetScriptingGCHandle();
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(ScriptingGCHandleGetTarget(handle), FromPravik(wrapper));

    DeleteObjectLocked(object);
    // The wrapper outlives the native object, so a pointer left in it would lead to freed memory.
    EXPECT_EQ(wrapper->m_CachedPtr.m_value, nullptr);
    EXPECT_EQ(ScriptingGCHandleGetTarget(handle), nullptr);
}
} // namespace
