/*
 * Writes small made-up source trees to a temporary folder, runs the TAVRO_HOOK_TABLES command on
 * them and checks its exit status and the text it prints. The sources in the string tables are
 * plain data for that command and are not compiled here, so names such as Filled or g_Seam need no
 * definition. A tree has to be on disk in full before the command runs, and the three tests share
 * no state beyond the constant table and WriteTree, which the first one uses. Most checks look for
 * exact pieces of the report, column padding included, so a change to its layout has to be
 * repeated here.
 */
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
// (which fills nothing), a test that fills what the shipped code does not, an
// interface in the one shape with its do-nothing default, one that is no seam,
// two lone function pointers and a platform stand-in's callbacks.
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
    {"runtime/low/LowSeam.h", "#pragma once\n"
                              "class ILowSeam\n"
                              "{\n"
                              "public:\n"
                              "    virtual ~ILowSeam() = default;\n"
                              "    virtual void Asked() {}\n"
                              "    virtual int NeverAnswered(const char*& out)\n"
                              "    {\n"
                              "        out = nullptr;\n"
                              "        return 0;\n"
                              "    }\n"
                              "};\n"
                              "void SetLowSeam(ILowSeam* seam);\n"
                              "void SetLowClock(double (*now)());\n"
                              "void SetLowReader(void (*read)(int));\n"},
    {"runtime/low/IStream.h", "#pragma once\n"
                              "class IStream\n"
                              "{\n"
                              "public:\n"
                              "    virtual int Read() = 0;\n"
                              "};\n"},
    {"runtime/low/LowSeam.cpp", "#include \"runtime/low/LowSeam.h\"\n"
                                "class NoLowSeam final : public ILowSeam\n"
                                "{\n"
                                "    int NeverAnswered() override { return 1; }\n"
                                "};\n"},
    {"runtime/top/Seam.cpp", "#include \"runtime/low/LowSeam.h\"\n"
                             "class TopSeam final : public ILowSeam\n"
                             "{\n"
                             "public:\n"
                             "    void Asked() override {}\n"
                             "};\n"
                             "void InstallSeam() { SetLowSeam(&g_Seam); SetLowClock(&Now); }\n"},
    {"platform/kit/Kit.h", "#pragma once\n"
                           "struct KitCallbacks\n"
                           "{\n"
                           "    void (*reported)() = nullptr;\n"
                           "};\n"},
};

// Lays out kFiles below the folder. Row order does not matter, because the folders a file needs
// are made just before it is written.
void WriteTree(const TemporaryFolder& tree)
{
    // file[0] is the path relative to the root and file[1] the whole text of the file. The first
    // folders of the path carry meaning for the results: runtime is shipped code, tests is not,
    // and the folder after runtime is the library.
    for (const auto& file : kFiles)
    {
        // Several rows share a folder such as runtime/low; create_directories accepts one that
        // already exists, so repeating the call is harmless.
        std::filesystem::create_directories(std::filesystem::path(tree / file[0]).parent_path());
        WriteTestFile(tree / file[0], file[1]);
    }
}
} // namespace

// Entries count as filled only by the shipped code, declarations spread over
// lines included, statements in the bodies of a table's functions not; a table's own default answers fill
// nothing; interfaces are seams only where their header installs them; lone function pointers count as one
// entry each; the platform stand-ins' callbacks are not seams.
TEST(HookTablesTest, CountsSeamsOfEveryShapeEntriesAndWhatNothingShippedFills)
{
    // Declared ahead of the command so that the folder outlives the run that reads it.
    TemporaryFolder tree;
    WriteTree(tree);
    // The single quotes keep a path with spaces in one argument, and 2>&1 joins the error stream
    // to the normal one, so a line is found in result.output whichever stream it was written to.
    // --list asks for the lines per seam that the checks below look for.
    CommandRun result = RunCommand(Joined({TAVRO_HOOK_TABLES, " --list --root '", tree.Path(), "' 2>&1"}));
    // The status is 1 here because the tree has both unfilled entries and seams of other shapes.
    // The checks are EXPECT, not ASSERT, so one wrong line does not hide the others.
    EXPECT_EQ(result.status, 1) << result.output;
    // The three entries are filled, onlyTests and wrapped. Install.cpp gives filled and wrapped an
    // address but sets onlyTests to nullptr, which fills nothing, and Fake.cpp assigns it below
    // tests/, which does not count either: one is left. Missing the declaration of wrapped, which
    // runs over two lines, would give 2 entries.
    EXPECT_NE(result.output.find("LowHooks                         table       3 entries,   1 unfilled"),
              std::string::npos)
        << result.output;
    // The newline after the name pins the end of the line, so a longer name or a second one behind
    // it would not match.
    EXPECT_NE(result.output.find("    unfilled: onlyTests\n"), std::string::npos) << result.output;
    // The virtual destructor is no entry, which leaves Answered, Spread and Unanswered.
    // TopServices in runtime/top overrides the first two, Spread by a declaration without a body.
    EXPECT_NE(result.output.find("LowServices                      table       3 entries,   1 unfilled"),
              std::string::npos)
        << result.output;
    // DefaultServices does override Unanswered, but it lives in runtime/low beside the table, so
    // the entry stays unfilled.
    EXPECT_NE(result.output.find("    unfilled: Unanswered\n"), std::string::npos) << result.output;
    // ILowSeam is listed as an interface because LowSeam.h also declares SetLowSeam, which takes a
    // pointer to it. Asked and NeverAnswered make 2 entries; the assignment and the return inside
    // the body of NeverAnswered must not add to them. TopSeam fills Asked, while NoLowSeam sits in
    // the interface's own library and fills nothing.
    EXPECT_NE(result.output.find("ILowSeam                         interface   2 entries,   1 unfilled"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("    unfilled: NeverAnswered\n"), std::string::npos) << result.output;
    // A lone pointer has no struct to be named after, so the report uses its setter. InstallSeam
    // in runtime/top passes &Now, which fills the one entry.
    EXPECT_NE(result.output.find("SetLowClock                      pointer     1 entries,   0 unfilled"),
              std::string::npos)
        << result.output;
    // Nothing in the tree calls SetLowReader, yet a setter that spells out the pointer type is
    // still listed, with its entry unfilled. Setters that take an alias behave differently, as the
    // last test shows.
    EXPECT_NE(result.output.find("SetLowReader                     pointer     1 entries,   1 unfilled"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("IStream"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("KitCallbacks"), std::string::npos) << result.output;
    // The totals add up the five lines above: 3 + 3 + 2 + 1 + 1 = 10 entries and 1 + 1 + 1 + 0 + 1
    // = 4 unfilled. A new file in kFiles that adds a seam changes these numbers as well as the
    // closing message.
    EXPECT_NE(
        result.output.find("seams: 5  entries: 10  unfilled: 4  (interfaces: 1; other shapes: 2 tables, 2 "
                           "lone function pointers)\n"),
        std::string::npos)
        << result.output;
    // Five seams less the one interface gives the first 4; the second 4 is the unfilled total.
    // They are equal by chance of this tree and count different things.
    EXPECT_NE(result.output.find("hook-tables: 4 seams not in the one shape (an interface I<Thing> with a "
                                 "do-nothing default), 4 entries filled by nothing"),
              std::string::npos)
        << result.output;
}

// A tree whose every seam is an interface with its do-nothing default and
// every entry filled by the shipped code passes; one entry the shipped code
// leaves to the interface's own answer fails it.
TEST(HookTablesTest, PassesOnlyWhenEverySeamIsAnInterfaceWithEveryEntryFilled)
{
    // Both cases use this same header, so the implementation file alone decides the result.
    // SetAsked makes IAsked a seam, and its entries are Answer and Tell.
    const char* const seam = "#pragma once\n"
                             "class IAsked\n"
                             "{\n"
                             "public:\n"
                             "    virtual ~IAsked() = default;\n"
                             "    virtual int Answer() { return 0; }\n"
                             "    virtual void Tell(int) {}\n"
                             "};\n"
                             "void SetAsked(IAsked* asked);\n";
    // One run of the command: the text of TopAsked.cpp and the exit status it must lead to. The
    // name serves the failure messages.
    struct Case
    {
        const char* name;
        const char* implementation;
        int status;
    };
    // In the first case Tell is merely declared with override, which is enough to fill it. The
    // second case drops that line, so Tell falls back to the empty body in IAsked and the status
    // turns from 0 to 1.
    const Case cases[] = {
        {"every entry filled",
         "#include \"runtime/low/Asked.h\"\n"
         "class TopAsked final : public IAsked\n"
         "{\n"
         "    int Answer() override { return 1; }\n"
         "    void Tell(int) override;\n"
         "};\n",
         0},
        {"one entry left to the interface's own answer",
         "#include \"runtime/low/Asked.h\"\n"
         "class TopAsked final : public IAsked\n"
         "{\n"
         "    int Answer() override { return 1; }\n"
         "};\n",
         1},
    };
    for (const Case& c : cases)
    {
        // A new folder for each round keeps the sources of one case out of the next.
        TemporaryFolder tree;
        // The interface and its implementation go to different libraries on purpose: an override
        // in runtime/low would count as the table's own default and fill nothing.
        std::filesystem::create_directories(tree / "runtime/low");
        std::filesystem::create_directories(tree / "runtime/top");
        WriteTestFile(tree / "runtime/low/Asked.h", seam);
        WriteTestFile(tree / "runtime/top/TopAsked.cpp", c.implementation);
        // No --list here, since the exit status and the summary line carry all that is checked.
        CommandRun result = RunCommand(Joined({TAVRO_HOOK_TABLES, " --root '", tree.Path(), "' 2>&1"}));
        EXPECT_EQ(result.status, c.status) << c.name << "\n" << result.output;
        // The shapes are the same in both cases. This shows that the status 1 of the second case
        // comes from the unfilled entry and not from the shape of the seam.
        EXPECT_NE(result.output.find("interfaces: 1; other shapes: 0 tables, 0 lone function pointers"),
                  std::string::npos)
            << c.name << "\n"
            << result.output;
    }
}

// A function pointer hidden behind an alias is a seam where another library
// sets it, not where its own library or a test does; a table of any name
// handed whole to a Set function is a seam whose entries are its function
// pointers, plain or of an alias, and not its other pointers; a table
// registered once per key (Add<Name>) is a list, not a seam.
TEST(HookTablesTest, SeesFunctionPointerAliasesInSettersAndTablesHandedToSetters)
{
    // The header pairs each kind of setter with a caller in a telling place: SetLowSink is called
    // from runtime/top, SetLowOwn from its own library and SetLowTest from a test. The remark
    // "seam-shape: callback" behind SetLowLog is input for the command, not a note to the reader,
    // so it has to stay in the string.
    const char* const files[][2] = {
        {"runtime/low/LowAlias.h", "#pragma once\n"
                                   "using LowSink = void (*)(int);\n"
                                   "void SetLowSink(LowSink sink);\n"
                                   "typedef void (*LowOwn)();\n"
                                   "void SetLowOwn(LowOwn own);\n"
                                   "using LowTest = void (*)();\n"
                                   "void SetLowTest(LowTest test);\n"
                                   "void SetLowLog(LowSink log); // seam-shape: callback\n"
                                   "struct LowCullFunctions\n"
                                   "{\n"
                                   "    void (*cull)(int count,\n"
                                   "                 int first) = nullptr;\n"
                                   "    LowSink sink = nullptr;\n"
                                   "    int* notAnEntry = nullptr;\n"
                                   "};\n"
                                   "void SetLowCullFunctions(const LowCullFunctions& functions);\n"
                                   "struct LowClassCallbacks\n"
                                   "{\n"
                                   "    LowSink initialize;\n"
                                   "};\n"
                                   "void AddLowClassCallbacks(int classID, LowSink initialize);\n"},
        {"runtime/low/LowAlias.cpp", "#include \"runtime/low/LowAlias.h\"\n"
                                     "void Start() { SetLowOwn(&Own); }\n"},
        {"runtime/top/Install.cpp", "#include \"runtime/low/LowAlias.h\"\n"
                                    "void Install()\n"
                                    "{\n"
                                    "    SetLowSink(&Sink);\n"
                                    "    SetLowLog(&Log);\n"
                                    "    LowCullFunctions functions;\n"
                                    "    functions.cull = &Cull;\n"
                                    "    SetLowCullFunctions(functions);\n"
                                    "}\n"},
        {"tests/top/Fake.cpp", "#include \"runtime/low/LowAlias.h\"\n"
                               "void Fake() { SetLowTest(&Record); }\n"},
    };
    TemporaryFolder tree;
    // The same steps as WriteTree, repeated because that function writes kFiles and this test has
    // a table of its own.
    for (const auto& file : files)
    {
        std::filesystem::create_directories(std::filesystem::path(tree / file[0]).parent_path());
        WriteTestFile(tree / file[0], file[1]);
    }
    CommandRun result = RunCommand(Joined({TAVRO_HOOK_TABLES, " --list --root '", tree.Path(), "' 2>&1"}));
    // One unfilled entry and two seams that are not interfaces remain, so the command has to fail.
    EXPECT_EQ(result.status, 1) << result.output;
    // Of the three members, cull and sink count and the plain int* does not, which gives 2
    // entries. Install sets cull alone, so 1 is unfilled. The struct is found through
    // SetLowCullFunctions taking it whole, as nothing in its name says hooks.
    EXPECT_NE(result.output.find("LowCullFunctions                 table       2 entries,   1 unfilled"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("    unfilled: sink\n"), std::string::npos) << result.output;
    // The setter's parameter shows just the name LowSink; the command has to connect it with the
    // using line above to see a function pointer.
    EXPECT_NE(result.output.find("SetLowSink                       pointer     1 entries,   0 unfilled"),
              std::string::npos)
        << result.output;
    // Its one caller is LowAlias.cpp in runtime/low. Unlike SetLowReader in the first test, a
    // setter that takes an alias and has no shipped caller in another library is left out
    // altogether rather than listed as unfilled.
    EXPECT_EQ(result.output.find("SetLowOwn"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("SetLowTest"), std::string::npos) << result.output;
    // Install calls SetLowLog just as it calls SetLowSink, and both take a LowSink. The remark on
    // its declaration is the difference that keeps it out of the list.
    EXPECT_EQ(result.output.find("SetLowLog"), std::string::npos) << result.output;
    // LowClassCallbacks has an entry of an alias type like LowCullFunctions, but no Set function
    // takes it.
    EXPECT_EQ(result.output.find("LowClassCallbacks"), std::string::npos) << result.output;
    // The table brings 2 entries and the lone pointer 1, hence 3. Any of the four left-out names
    // slipping in would raise the seam count above 2.
    EXPECT_NE(
        result.output.find("seams: 2  entries: 3  unfilled: 1  (interfaces: 0; other shapes: 1 tables, 1 "
                           "lone function pointers)\n"),
        std::string::npos)
        << result.output;
}
