#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/CommandRun.h"
#include "tests/support/Joined.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
// A small tree: a function-pointer table and a virtual one in a low library,
// filled from a higher one, a default implementation beside the virtual table
// (which fills nothing), a test that fills what the shipped code does not,
// and the frame loop's module slots with one slot filled.
const char* const kFiles[][2] = {
    {"runtime/low/LowHooks.h", "#pragma once\n"
                               "struct LowHooks\n"
                               "{\n"
                               "    void (*filled)() = nullptr;\n"
                               "    // Filled by the tests alone.\n"
                               "    void (*onlyTests)(int) = nullptr;\n"
                               "    int (*wrapped)(int first,\n"
                               "                   int second) = nullptr;\n"
                               "};\n"
                               "void SetLowHooks(const LowHooks& hooks);\n"},
    {"runtime/low/LowServices.h", "#pragma once\n"
                                  "class LowServices\n"
                                  "{\n"
                                  "public:\n"
                                  "    virtual ~LowServices();\n"
                                  "    virtual bool Answered();\n"
                                  "    virtual void Spread(int first,\n"
                                  "                        int second);\n"
                                  "    virtual int Unanswered() { return 0; }\n"
                                  "};\n"},
    {"runtime/low/LowServices.cpp", "#include \"runtime/low/LowServices.h\"\n"
                                    "class DefaultServices : public LowServices\n"
                                    "{\n"
                                    "    int Unanswered() override { return 1; }\n"
                                    "};\n"},
    {"runtime/top/Install.cpp", "#include \"runtime/low/LowHooks.h\"\n"
                                "#include \"runtime/low/LowServices.h\"\n"
                                "class TopServices final : public LowServices\n"
                                "{\n"
                                "public:\n"
                                "    bool Answered() override { return true; }\n"
                                "    void Spread(int first,\n"
                                "                int second) override;\n"
                                "};\n"
                                "void Install()\n"
                                "{\n"
                                "    LowHooks hooks;\n"
                                "    hooks.filled = &Filled;\n"
                                "    hooks.wrapped = &Wrapped;\n"
                                "    hooks.onlyTests = nullptr;\n"
                                "    SetLowHooks(hooks);\n"
                                "}\n"},
    {"tests/low/Fake.cpp", "#include \"runtime/low/LowHooks.h\"\n"
                           "void Fake()\n"
                           "{\n"
                           "    LowHooks hooks;\n"
                           "    hooks.onlyTests = &Record;\n"
                           "    SetLowHooks(hooks);\n"
                           "}\n"},
    {"runtime/player/PlayerLoopHooks.h", "#pragma once\n"
                                         "struct PlayerLoopHooks\n"
                                         "{\n"
                                         "    using Hook = void (*)();\n"
                                         "    Hook physics = nullptr; // 1\n"
                                         "    Hook canvas = nullptr;  // 2\n"
                                         "};\n"
                                         "PlayerLoopHooks& GetPlayerLoopHooks();\n"},
    {"runtime/physics/Loop.cpp", "#include \"runtime/player/PlayerLoopHooks.h\"\n"
                                 "void Register() { GetPlayerLoopHooks().physics = &Step; }\n"},
};

void WriteTree(const TemporaryFolder& tree)
{
    for (const auto& file : kFiles)
    {
        std::filesystem::create_directories(std::filesystem::path(tree / file[0]).parent_path());
        WriteTestFile(tree / file[0], file[1]);
    }
}
} // namespace

// Entries count as filled only by the shipped code outside the table's own
// folder, declarations spread over lines included; the module slots are
// counted apart.
TEST(HookTablesTest, CountsTablesEntriesAndWhatNothingShippedFills)
{
    TemporaryFolder tree;
    WriteTree(tree);
    CommandRun result = RunCommand(Joined({TAVRO_HOOK_TABLES, " --list --root '", tree.Path(), "'"}));
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("LowHooks                           3 entries,   1 unfilled"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("    unfilled: onlyTests\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("LowServices                        3 entries,   1 unfilled"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("    unfilled: Unanswered\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("PlayerLoopHooks                    2 module slots,   1 filled"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("tables: 2  entries: 6  unfilled: 2  (module slots: 2, 1 filled)\n"),
              std::string::npos)
        << result.output;
}
