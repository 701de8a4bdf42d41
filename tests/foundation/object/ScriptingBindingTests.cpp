/*
 * Checks that tables added with AddScriptingBindingTable reach the scripting tie when
 * RegisterAllBindings runs. The recording tie keeps names and functions in two parallel vectors,
 * so one index addresses both halves of an entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/foundation/object/ScriptingTie.h"

namespace
{
class RecordingBindingTie : public ScriptingTie
{
public:
    void AddInternalCall(const char* name, const void* function) override
    {
        names.push_back(name);
        functions.push_back(function);
    }
    std::vector<std::string> names;
    std::vector<const void*> functions;
};

int NativeA()
{
    return 1;
}
int NativeB()
{
    return 2;
}
} // namespace

TEST(ScriptingBindingsWithRecordingTie, EveryEntryOfEveryTableIsRegisteredOnce)
{
    static const ScriptingBindingEntry first[] = {
        {"TavroEngine.Input::GetKeyInt", reinterpret_cast<const void*>(&NativeA)},
        {"TavroEngine.Time::get_deltaTime", reinterpret_cast<const void*>(&NativeB)},
    };
    static const ScriptingBindingEntry second[] = {
        {"TavroEngine.Object::GetInstanceID", reinterpret_cast<const void*>(&NativeB)},
    };
    // The row count is passed apart from the array and must match it.
    ASSERT_TRUE(AddScriptingBindingTable(first, 2));
    ASSERT_TRUE(AddScriptingBindingTable(second, 1));
    RecordingBindingTie tie;
    SetScriptingTie(&tie);
    RegisterAllBindings();
    // The second call must add nothing: three names are expected below, in the order the tables
    // were added, not six.
    RegisterAllBindings();
    // The tie is a local, so the global pointer is reset before it goes out of scope.
    SetScriptingTie(nullptr);
    EXPECT_EQ(tie.names,
              std::vector<std::string>({"TavroEngine.Input::GetKeyInt", "TavroEngine.Time::get_deltaTime",
                                        "TavroEngine.Object::GetInstanceID"}));
    EXPECT_EQ(tie.functions[0], reinterpret_cast<const void*>(&NativeA));
}
