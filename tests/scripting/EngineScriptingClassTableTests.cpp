// The engine assembly's classes and methods that native code uses by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/scripting/ScriptingTestSupport.h"

namespace EngineScriptingClassTableTests
{
namespace
{
struct Row
{
    const char* nameSpace;
    const char* className;
    const char* methodName; // null for a class entry
    // True for entries whose lookup is EngineEntryLookup::Silent; the build must not report such
    // an entry when it is missing.
    bool silent;
};

// The table's rows as the header lists them.
std::vector<Row> TableRows()
{
    std::vector<Row> rows;
// The table macro expands one of these two macros per entry. The field argument is dropped, since
// a row needs only the names and the lookup kind, and a class row stores a null methodName, which
// the test later uses to choose between the two message forms.
#define TAVRO_CLASS_ROW(field, nameSpace, className, lookup)                                                 \
    rows.push_back({nameSpace, className, nullptr, EngineEntryLookup::lookup == EngineEntryLookup::Silent});
#define TAVRO_METHOD_ROW(field, nameSpace, className, methodName, lookup)                                    \
    rows.push_back(                                                                                          \
        {nameSpace, className, methodName, EngineEntryLookup::lookup == EngineEntryLookup::Silent});
    TAVRO_ENGINE_SCRIPTING_CLASS_TABLE(TAVRO_CLASS_ROW, TAVRO_METHOD_ROW)
#undef TAVRO_CLASS_ROW
#undef TAVRO_METHOD_ROW
    return rows;
}

class EngineClassTable : public ScriptingFileTest
{
protected:
    void SetUp() override
    {
        ScriptingFileTest::SetUp();
        ASSERT_TRUE(WriteManagers({kEngineAssemblyName, kGameAssemblyName}));
        // Loading the manager runs the setup list, which builds the table.
        ASSERT_NE(LoadManagers(), nullptr);
    }
};

TEST_F(EngineClassTable, OnlyLoggedEntriesThatAreMissingAreReportedOncePerBuild)
{
    std::vector<Row> rows = TableRows();
    // Pins the size of the table. Without it a list that expanded to nothing would pass the loop
    // below with no entry checked, and a new entry has to be counted here as well.
    ASSERT_EQ(rows.size(), 122u);
    // SetUp has already built the table once and logged what was missing. Clearing the log and
    // building again leaves the reports of a single build to count.
    m_Log.Clear();
    BuildEngineScriptingClassTable();
    const EngineScriptingClassTable& table = GetEngineScriptingClassTable();

    // The fixture assembly has a handful of the classes; every other logged
    // entry is reported with its own message, a silent one never.
    int expected = 0;
    for (const Row& row : rows)
    {
        // Spells out the whole first line of the report. A missing class reads like "Unable to
        // find type [TavroEngine.dll]TavroEngine.AnimationCurve"; for a method its name comes
        // before the bracket.
        std::string text =
            row.methodName == nullptr
                ? std::string("Unable to find type [TavroEngine.dll]") + row.nameSpace + "." + row.className
                : std::string("Unable to find method ") + row.methodName + " in [TavroEngine.dll]" +
                      row.nameSpace + "." + row.className;
        bool present =
            row.methodName == nullptr
                ? ScriptingFindClass("", row.nameSpace, row.className) != nullptr
                : ScriptingFindMethodWithFlags(ScriptingFindClass("", row.nameSpace, row.className),
                                               row.methodName, -1, 0) != nullptr;
        int reported = 0;
        // Compares for equality up to the first newline, so text after it doesn't matter and a
        // class name that begins another one isn't counted for it. With no newline, find gives
        // npos and substr keeps the whole message.
        for (const ReportCapture::Report& report : m_Log.Reports())
            reported += report.message.substr(0, report.message.find('\n')) == text ? 1 : 0;
        EXPECT_EQ(reported, present || row.silent ? 0 : 1) << text;
        expected += present || row.silent ? 0 : 1;
    }
    // Catches reports that match no row: they raise the log's count but not the expected sum.
    EXPECT_EQ(int(m_Log.Count()), expected);

    // What the fixture has is found; _AndroidJNIHelper is missing silently.
    EXPECT_EQ(table.object, FromPravik(pravik::ClassOf<TavroEngine::Object>()));
    EXPECT_EQ(table.pravikBehaviour, FromPravik(pravik::ClassOf<TavroEngine::PravikBehaviour>()));
    EXPECT_EQ(table.tavroException, FromPravik(pravik::ClassOf<TavroEngine::TavroException>()));
    EXPECT_TRUE(table.stackTraceUtilityExtractStackTrace);
    EXPECT_TRUE(table.unhandledExceptionHandlerRegisterUECatcher);
    EXPECT_EQ(table.androidJNIHelperInternal, nullptr);
    EXPECT_EQ(m_Log.CountContaining("_AndroidJNIHelper"), 0);
    EXPECT_EQ(m_Log.CountContaining("Unable to find type [TavroEngine.dll]TavroEngine.AnimationCurve"), 1);
}

TEST_F(EngineClassTable, AnOverloadedMethodIsEnteredAsItsFirstDeclaration)
{
    const ScriptingMethodHandle& invokeMember = GetEngineScriptingClassTable().setupCoroutineInvokeMember;
    ASSERT_TRUE(invokeMember);
    // The parameter count shows which overload the entry holds, as a name alone can't tell them
    // apart.
    EXPECT_EQ(ScriptingMethodGetParamCount(invokeMember.method), 3);
    EXPECT_EQ(invokeMember.auxiliary, 0);
}

TEST_F(EngineClassTable, EachSetupRunBuildsAFreshTableWithEqualEntries)
{
    const EngineScriptingClassTable* first = &GetEngineScriptingClassTable();
    ScriptingClassPtr object = first->object;
    // Runs the fixture's own steps by hand to get a second setup run. The test framework calls
    // TearDown again after the test, and that call ends the second run.
    TearDown();
    SetUp();
    const EngineScriptingClassTable* second = &GetEngineScriptingClassTable();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->object, object);
    EXPECT_EQ(second->stackTraceUtilityPostprocessStacktrace.method,
              first->stackTraceUtilityPostprocessStacktrace.method);
}

} // namespace
} // namespace EngineScriptingClassTableTests
