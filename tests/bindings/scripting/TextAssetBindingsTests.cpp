// The managed TextAsset's two natives over an engine text asset: its bytes,
// its text up to the first zero byte, and a wrapper whose asset is gone.
#include <gtest/gtest.h>

#include "runtime/persistence/TextAsset.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/scripting/ScriptingTestSupport.h"

namespace
{
using GetText = ScriptingStringPtr (*)(ScriptingObjectPtr);
using GetBytes = ScriptingArrayPtr (*)(ScriptingObjectPtr);

const EngineString kBindingContent("line one\0after the zero", 23);

// A managed TextAsset wrapping the asset, as the bridge ties them.
ScriptingObjectPtr WrapperOf(TextAsset& asset)
{
    auto* wrapper = pravik::New<TavroEngine::TextAsset>();
    ScriptingObjectSetCachedPtr(FromPravik(wrapper), &asset);
    ScriptingObjectSetInstanceID(FromPravik(wrapper), asset.GetInstanceID());
    return FromPravik(wrapper);
}

TEST(TextAssetBindings, BytesGiveEveryByteAndTextStopsAtTheFirstZero)
{
    auto getText = reinterpret_cast<GetText>(
        const_cast<void*>(pravik_resolve_internal_call("TavroEngine.TextAsset::get_text()")));
    auto getBytes = reinterpret_cast<GetBytes>(
        const_cast<void*>(pravik_resolve_internal_call("TavroEngine.TextAsset::get_bytes()")));
    ASSERT_NE(getText, nullptr);
    ASSERT_NE(getBytes, nullptr);

    TextAsset asset(kMemBaseObject, kCreateObjectFromNonMainThread);
    asset.SetScriptText(kBindingContent);
    ScriptingObjectPtr wrapper = WrapperOf(asset);
    EXPECT_EQ(ScriptingStringToStdString(getText(wrapper)), "line one");
    ScriptingArrayPtr bytes = getBytes(wrapper);
    ASSERT_EQ(ScriptingArrayLength(bytes), 23u);
    EXPECT_EQ(EngineString(static_cast<const char*>(ScriptingArrayElementPtr(bytes, 0, 1)), 23),
              kBindingContent);
    EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(FromPravik(bytes))), "Byte[]");

    TextAsset empty(kMemBaseObject, kCreateObjectFromNonMainThread);
    ScriptingObjectPtr emptyWrapper = WrapperOf(empty);
    EXPECT_EQ(pravik_string_length(getText(emptyWrapper)), 0);
    EXPECT_EQ(ScriptingArrayLength(getBytes(emptyWrapper)), 0u);

    // A wrapper whose asset is gone raises an empty NullReferenceException.
    ScriptingObjectSetCachedPtr(wrapper, nullptr);
    try
    {
        getText(wrapper);
        ADD_FAILURE() << "no exception";
    }
    catch (const pravik::ManagedException& e)
    {
        EXPECT_STREQ(pravik_class_get_name(pravik_object_get_class(e.Get())), "NullReferenceException");
    }
}
} // namespace
