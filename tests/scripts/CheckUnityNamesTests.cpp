/*
 * Runs the check of names in unity batches as a separate program on pairs of small sources, and
 * looks in its report for the clash each pair must or must not bring. A list file tells the check
 * which sources belong to one program, one program to a line. The program cases are judged from
 * two runs made once for the suite, whose outputs the parameterised test only reads; the library
 * cases go through one run with a second list. Expected texts are written with the folder app and
 * rewritten to the case's own folder before they are compared. Status 0 stands for a pass, 1 for
 * clashes and 2 for input that cannot be read.
 */
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/CommandRun.h"
#include "tests/support/Joined.h"
#include "tests/support/TemporaryFolder.h"

namespace CheckUnityNamesTests
{
namespace
{
// A shared test header every case's sources may include.
const char* const kSharedHeader = "#pragma once\n"
                                  "struct Fixture\n{\n    int kept = 0;\n};\n"
                                  "struct Door\n{\n    void Close();\n};\n"
                                  "int Count(int value);\n";
// A library's class, and a header that declares another of that name in the
// global namespace and uses it there.
const char* const kEngineHeader = "#pragma once\nnamespace engine\n{\nclass Camera\n{\n};\n}\n";
const char* const kGlobalHeader = "#pragma once\nclass Camera;\nvoid Aim(Camera* camera);\n";
// Declares the global Camera without using it. First.cpp can include it ahead of its
// using-directive and still hold no ambiguous use itself, so the meeting with Global.h in the
// other source is what the case shows.
const char* const kAheadHeader = "#pragma once\nclass Camera;\n";

// Two sources and the verdict on sharing a batch, used by the program table and the library table
// alike. The name serves as program name in the list, as folder name and as the end of a test
// name, so it must be unique and plain. Paths in the clash are written as if the sources lay in
// tests/app, or lib/app for a library.
struct NamesCase
{
    const char* name;
    const char* first;  // one source of the program
    const char* second; // the other
    const char* clash;  // what the report says; null when the two may share a batch
};

const NamesCase kNamesCases[] = {
    // A file-local class in an inner namespace hides the shared header's
    // from the other source's code in that namespace: it compiles, and uses
    // the wrong class.
    {"InnerFileLocalClassHidesTheSharedOne",
     "#include \"tests/app/Shared.h\"\nnamespace app\n{\nnamespace\n{\nstruct Fixture\n{\n};\n} // "
     "namespace\n}\n",
     "#include \"tests/app/Shared.h\"\nnamespace app\n{\nint Kept()\n{\n    return Fixture().kept;\n}\n}\n",
     "Fixture (class) of tests/app/First.cpp:6 reaches tests/app/Second.cpp (app)"},
    // Two file-local functions of one name overload each other in a batch.
    {"FileLocalFunctionsOverload", "namespace\n{\nint Text(int v)\n{\n    return v;\n}\n}\n",
     "namespace\n{\nint Text(const char*)\n{\n    return 0;\n}\n}\nint Use()\n{\n    return "
     "Text(\"x\");\n}\n",
     "Text (function) of tests/app/First.cpp:3 reaches tests/app/Second.cpp (the global namespace)"},
    {"StaticFunctionReachesACall", "static int Fill()\n{\n    return 1;\n}\n",
     "int Fill(long);\nint Use()\n{\n    return Fill(2);\n}\n",
     "Fill (function) of tests/app/First.cpp:1 reaches tests/app/Second.cpp"},
    {"UnscopedEnumeratorReachesAUse", "namespace\n{\nenum Colour\n{\n    Red,\n    Blue = 3\n};\n}\n",
     "namespace\n{\nconstexpr int Blue = 1;\n}\nint Use()\n{\n    return Blue;\n}\n",
     "Blue (enumerator) of tests/app/First.cpp:6 reaches tests/app/Second.cpp"},
    {"FileLocalConstantReachesAUse", "namespace\n{\nconst int kSize{4};\n}\n",
     "int Use()\n{\n    return kSize;\n}\n",
     "kSize (variable) of tests/app/First.cpp:3 reaches tests/app/Second.cpp"},
    {"FileLocalAliasReachesAUse", "namespace\n{\nusing Log = int;\n}\n", "Log Use();\n",
     "Log (alias) of tests/app/First.cpp:3 reaches tests/app/Second.cpp"},
    // Classes of external linkage defined twice break the one-definition rule
    // even file by file.
    {"ClassDefinedInTwoSources", "namespace app\n{\nstruct Row\n{\n};\n}\n",
     "namespace app\n{\nstruct Row\n{\n    int x;\n};\n}\n",
     "Row (class) of tests/app/First.cpp:3 is defined again in tests/app/Second.cpp"},
    {"MacroLeftDefinedReachesAUse", "#define ROW(x) x\n", "int Use()\n{\n    return ROW(1);\n}\n",
     "macro ROW of tests/app/First.cpp:1 reaches tests/app/Second.cpp"},
    {"MacroDefinedOtherwiseInTheOther", "#define LIMIT 1\n", "#define LIMIT 2\n",
     "macro LIMIT of tests/app/First.cpp:1 reaches tests/app/Second.cpp"},
    // A using-declaration in a file's anonymous namespace beside a class of
    // that name another source's header declares: the header's own use of it
    // becomes ambiguous.
    {"UsingDeclarationMeetsAnotherOfItsName",
     "#include \"tests/app/Engine.h\"\nnamespace\n{\nusing engine::Camera;\n}\n",
     "#include \"tests/app/Global.h\"\n",
     "Camera (using-declaration) of tests/app/First.cpp:4 reaches tests/app/Second.cpp (the global "
     "namespace)"},
    // A using-directive makes its namespace's names look declared in the
    // namespace holding both, here the global one, even from inside the
    // file's own namespace.
    {"DirectiveInAFileNamespaceMeetsTheOthersHeader",
     "#include \"tests/app/Engine.h\"\nnamespace First\n{\nnamespace\n{\nusing namespace engine;\nCamera* "
     "Make();\n}\n}\n",
     "#include \"tests/app/Global.h\"\n",
     "Camera of engine, which tests/app/First.cpp:6 makes a name of the global namespace, is declared there "
     "too "
     "by tests/app/Global.h of tests/app/Second.cpp"},
    {"GlobalDirectiveReachesTheOthersHeader", "#include \"tests/app/Engine.h\"\nusing namespace engine;\n",
     "#include \"tests/app/Global.h\"\n",
     "Camera of engine, which tests/app/First.cpp:2 makes a name of the global namespace, is declared there "
     "too "
     "by tests/app/Global.h of tests/app/Second.cpp"},
    // The global class declared ahead of the directive does not keep the
    // other's header, read after it, from meeting the nominated one.
    {"DirectiveAfterAForwardDeclarationMeetsTheOthersHeader",
     "#include \"tests/app/Engine.h\"\n#include \"tests/app/Ahead.h\"\nusing namespace engine;\n",
     "#include \"tests/app/Global.h\"\n",
     "Camera of engine, which tests/app/First.cpp:3 makes a name of the global namespace, is declared there "
     "too "
     "by tests/app/Global.h of tests/app/Second.cpp"},
    // What may share a batch.
    {"UsingDeclarationBesideTheDirectiveHidesTheOther",
     "#include \"tests/app/Engine.h\"\nnamespace First\n{\nnamespace\n{\nusing namespace engine;\nusing "
     "engine::Camera;\nCamera* Make();\n}\n}\n",
     "#include \"tests/app/Global.h\"\n", nullptr},
    {"TheSameUsingDeclarationInBoth",
     "#include \"tests/app/Engine.h\"\nnamespace\n{\nusing engine::Camera;\n}\nCamera* Make();\n",
     "#include \"tests/app/Engine.h\"\nnamespace\n{\nusing engine::Camera;\n}\nCamera* Take();\n", nullptr},
    {"UsingDeclarationFoundForTheSameClass",
     "#include \"tests/app/Engine.h\"\nnamespace\n{\nusing engine::Camera;\n}\n",
     "#include \"tests/app/Engine.h\"\nvoid Use()\n{\n    using namespace engine;\n    Camera* c = "
     "nullptr;\n    "
     "(void)c;\n}\n",
     nullptr},
    {"DirectiveOverNamesNoOtherDeclares", "#include \"tests/app/Engine.h\"\nusing namespace engine;\n",
     "#include \"tests/app/Shared.h\"\nint Use()\n{\n    return Count(1);\n}\n", nullptr},
    {"NamespacesOfTheirOwn", "namespace First\n{\nnamespace\n{\nstruct Helper\n{\n};\n}\n}\n",
     "namespace Second\n{\nnamespace\n{\nstruct Helper\n{\n};\n}\nHelper Make();\n}\n", nullptr},
    {"OwnInnerDefinitionHidesTheOther", "namespace\n{\nint kSize = 1;\n}\n",
     "namespace Second\n{\nnamespace\n{\nint kSize = 2;\n}\nint Use()\n{\n    return kSize;\n}\n}\n",
     nullptr},
    {"MemberAccessAndQualifiedNamesAreNoLookUp", "namespace\n{\nvoid Close()\n{\n}\n}\n",
     "#include \"tests/app/Shared.h\"\nvoid Use(Door& d)\n{\n    d.Close();\n    (&d)->Close();\n    "
     "(void)&Door::Close;\n}\n",
     nullptr},
    {"CommentsAndTextsAreNoUse", "namespace\n{\nvoid Log()\n{\n}\n}\n",
     "// Log the rows.\nconst char* kText = \"Log\";\nconst char* kRaw = R\"(Log\n)\";\n/* Log */\n",
     nullptr},
    {"MacroUndefinedAtTheEnd", "#define ROW(x) x\nint a = ROW(1);\n#undef ROW\n",
     "int Use()\n{\n    return ROW(1);\n}\n", nullptr},
    {"DefinitionMarkedShared", "namespace\n{\nconst int kSize = 1; // unity-names: shared\n}\n",
     "int Use()\n{\n    return kSize;\n}\n", nullptr},
    {"MacroDefinedAlike", "#define GC_THREADS 1\n", "#define GC_THREADS 1\n", nullptr},
    {"ExternalFunctionsAreShared", "int Count(int value)\n{\n    return value;\n}\n",
     "#include \"tests/app/Shared.h\"\nint Use()\n{\n    return Count(1);\n}\n", nullptr},
    {"LocalsAndMembersAreNotAtNamespaceScope", "int Use()\n{\n    int kSize = 1;\n    return kSize;\n}\n",
     "struct Box\n{\n    int kSize = 2;\n};\nint kSizeOf(Box b)\n{\n    return b.kSize;\n}\n", nullptr},
};

// It has to stay in the namespace of NamesCase, where GoogleTest's lookup by argument type finds
// it; a failing row is then shown by name instead of by bytes.
void PrintTo(const NamesCase& c, std::ostream* out)
{
    *out << c.name;
}

CommandRun RunCheck(const TemporaryFolder& tree, const std::string& list)
{
    // The list is a file's path, not its contents, and the root is the folder from which the
    // report's paths are told, such as tests/app/First.cpp.
    return RunCommand(Joined({TAVRO_CHECK_UNITY_NAMES, " '", list, "' --root '", tree.Path(), "'"}));
}

// Every case is a program of its own, its two sources in a folder of its own
// beside the shared headers, so that one run of the check judges them all,
// and a second run over the cases that may share a batch must pass.
class CheckUnityNamesTest : public testing::TestWithParam<NamesCase>
{
protected:
    // GoogleTest calls this once before the first case of the suite. It writes the sources of the
    // whole table even when a filter picks a single case, because both runs judge complete lists.
    static void SetUpTestSuite()
    {
        s_Tree = std::make_unique<TemporaryFolder>();
        const TemporaryFolder& tree = *s_Tree;
        // The shared headers keep the fixed folder tests/app, since the sources include them by
        // that path from the root whatever folder they lie in themselves.
        std::filesystem::create_directories(tree / "tests/app");
        WriteTestFile(tree / "tests/app/Shared.h", kSharedHeader);
        WriteTestFile(tree / "tests/app/Engine.h", kEngineHeader);
        WriteTestFile(tree / "tests/app/Global.h", kGlobalHeader);
        WriteTestFile(tree / "tests/app/Ahead.h", kAheadHeader);
        std::string all;
        std::string clean;
        for (const NamesCase& c : kNamesCases)
        {
            const std::string folder = Joined({"tests/", c.name});
            std::filesystem::create_directories(tree / folder);
            WriteTestFile(tree / (folder + "/First.cpp"), c.first);
            WriteTestFile(tree / (folder + "/Second.cpp"), c.second);
            // One program to a line, the name and the paths parted by tabs. Both sources stand on
            // the same line, which is what makes the check compare them.
            const std::string line = Joined(
                {c.name, "\t", tree / (folder + "/First.cpp"), "\t", tree / (folder + "/Second.cpp"), "\n"});
            all += line;
            // Rows that expect no clash go into the second list too. The run over all rows ends
            // with status 1 because of the others, so it cannot show that these pass by
            // themselves.
            if (c.clash == nullptr)
                clean += line;
        }
        WriteTestFile(tree / "all.txt", all);
        WriteTestFile(tree / "clean.txt", clean);
        // The runs come after both lists and all sources are written, and their results are kept
        // so that the cases need not start the program again.
        s_All = RunCheck(tree, tree / "all.txt");
        s_Clean = RunCheck(tree, tree / "clean.txt");
    }
    // Lets the folder go when the last case has ended instead of at the end of the test program.
    // The cases read only the stored outputs, so none needs the files by then.
    static void TearDownTestSuite() { s_Tree.reset(); }

    // A pointer, so that the folder is made when the suite starts; a plain static object would be
    // made whenever the test program is loaded, even if no case of this suite runs.
    static std::unique_ptr<TemporaryFolder> s_Tree;
    static CommandRun s_All;
    static CommandRun s_Clean;
};
std::unique_ptr<TemporaryFolder> CheckUnityNamesTest::s_Tree;
CommandRun CheckUnityNamesTest::s_All;
CommandRun CheckUnityNamesTest::s_Clean;

// The case's report with its sources where the suite's tree put them.
std::string InItsFolder(const NamesCase& c)
{
    // The clash must not be null, as a string cannot be built from a null pointer; the caller has
    // returned already for rows without one.
    std::string text = c.clash;
    // Only the two sources are moved. A shared header named in the text, such as
    // tests/app/Global.h, does lie in tests/app and must keep that path.
    for (const char* source : {"First.cpp", "Second.cpp"})
    {
        const std::string from = Joined({"tests/app/", source});
        const std::string to = Joined({"tests/", c.name, "/", source});
        // The search goes on behind the text just put in, so a replacement is not searched again.
        // For StaticFunctionReachesACall, tests/app/First.cpp:1 turns into
        // tests/StaticFunctionReachesACall/First.cpp:1, with the line number left as it was.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    return text;
}

TEST_P(CheckUnityNamesTest, JudgesWhatTwoSourcesOfAProgramName)
{
    const NamesCase& c = GetParam();
    if (c.clash == nullptr)
    {
        // This run is shared by the rows without a clash, so one wrong report among them fails
        // them all; the search in the full run below tells which row it was.
        EXPECT_EQ(s_Clean.status, 0) << s_Clean.output;
        EXPECT_EQ(s_Clean.output, "");
        // A report line begins with two spaces, the program's name and a colon. Searching for the
        // whole of that prefix keeps a name that is part of a longer one from matching.
        EXPECT_EQ(s_All.output.find(Joined({"  ", c.name, ": "})), std::string::npos) << s_All.output;
        return;
    }
    EXPECT_EQ(s_All.status, 1) << s_All.output;
    // The clash has to follow the prefix of its own program directly, so the same text reported
    // for another program does not count. Rows may leave out the end of the line, as those that
    // stop before the namespace in brackets do.
    EXPECT_NE(s_All.output.find(Joined({"  ", c.name, ": ", InItsFolder(c)})), std::string::npos)
        << s_All.output;
}

INSTANTIATE_TEST_SUITE_P(Names, CheckUnityNamesTest, testing::ValuesIn(kNamesCases),
                         [](const testing::TestParamInfo<NamesCase>& info)
                         { return std::string(info.param.name); });

// A library's sources are held to the declarations no compiler takes in one
// unit: a using-declaration beside another declaration of its name there.
const NamesCase kLibraryCases[] = {
    {"UsingDeclarationMeetsAnAliasTemplate",
     "namespace app\n{\nnamespace\n{\ntemplate <class T> using Row = engine::Row<T>;\n}\n}\n",
     "namespace app\n{\nnamespace\n{\nusing engine::Row;\n}\n}\n",
     "Row (using-declaration) of lib/app/Second.cpp:5 meets the alias Row of lib/app/First.cpp (app)"},
    {"UsingDeclarationMeetsAFileLocalFunction", "namespace app\n{\nnamespace\n{\nvoid Debug()\n{\n}\n}\n}\n",
     "namespace app\n{\nnamespace\n{\nusing engine::Debug;\n}\n}\n",
     "Debug (using-declaration) of lib/app/Second.cpp:5 meets the function Debug of lib/app/First.cpp (app)"},
    {"UsingDeclarationsOfTwoThings", "namespace\n{\nusing engine::Table;\n}\n",
     "namespace\n{\nusing other::Table;\n}\n",
     "Table (using-declaration) of lib/app/First.cpp:3 meets the using-declaration Table of "
     "lib/app/Second.cpp "
     "(the global namespace)"},
    // What may share a batch.
    {"TheSameUsingDeclarationInBothLibrarySources", "namespace app\n{\nusing engine::Row;\n}\n",
     "namespace app\n{\nnamespace\n{\nusing ::engine::Row;\n}\n}\n", nullptr},
    {"AnAliasOfWhatTheUsingDeclarationNames", "namespace app\n{\nusing Row = engine::Row;\n}\n",
     "namespace app\n{\nusing engine::Row;\n}\n", nullptr},
    {"FileLocalFunctionsOfALibrary", "namespace\n{\nint Text(int v)\n{\n    return v;\n}\n}\n",
     "namespace\n{\nint Text(const char*)\n{\n    return 0;\n}\n}\nint Use()\n{\n    return "
     "Text(\"x\");\n}\n",
     nullptr},
};

// Puts the library rows through one run and looks for each row's line in it. Libraries are held to
// less than programs: the two Text functions of FileLocalFunctionsOfALibrary are a clash in
// kNamesCases and none here, because overloads still compile in one unit.
TEST(CheckUnityNamesLibraryTest, JudgesTheDeclarationsOfALibrarysSources)
{
    TemporaryFolder tree;
    std::string list;
    for (const NamesCase& c : kLibraryCases)
    {
        const std::string folder = Joined({"lib/", c.name});
        std::filesystem::create_directories(tree / folder);
        WriteTestFile(tree / (folder + "/First.cpp"), c.first);
        WriteTestFile(tree / (folder + "/Second.cpp"), c.second);
        list += Joined(
            {c.name, "\t", tree / (folder + "/First.cpp"), "\t", tree / (folder + "/Second.cpp"), "\n"});
    }
    // The list of programs is a required first argument; left empty, it adds no program, so the
    // reports come from the libraries alone.
    WriteTestFile(tree / "tests.txt", "");
    WriteTestFile(tree / "libraries.txt", list);
    CommandRun result =
        RunCommand(Joined({TAVRO_CHECK_UNITY_NAMES, " '", tree / "tests.txt", "' --libraries '",
                           tree / "libraries.txt", "' --root '", tree.Path(), "'"}));
    // The table mixes clashing and harmless rows, so the run as a whole must end with 1 and each
    // row is then judged by its own line.
    EXPECT_EQ(result.status, 1) << result.output;
    for (const NamesCase& c : kLibraryCases)
    {
        // The empty text only avoids building a string from null; the branch for rows without a
        // clash does not read it.
        std::string clash = c.clash != nullptr ? c.clash : "";
        // The 8 is the length of lib/app/, and the rest of the path stays. The whole folder can be
        // replaced here, unlike in InItsFolder, because no library row names a shared header.
        // Stepping on by one ends, since no row's name puts lib/app/ back into the text.
        for (size_t at = clash.find("lib/app/"); at != std::string::npos; at = clash.find("lib/app/", at + 1))
            clash.replace(at, 8, Joined({"lib/", c.name, "/"}));
        if (c.clash == nullptr)
            EXPECT_EQ(result.output.find(Joined({"  ", c.name, ": "})), std::string::npos) << result.output;
        else
            EXPECT_NE(result.output.find(Joined({"  ", c.name, ": ", clash})), std::string::npos)
                << result.output;
    }
}

TEST(CheckUnityNamesListTest, ASourceOfNoOtherProgramIsNotCompared)
{
    TemporaryFolder tree;
    std::filesystem::create_directories(tree / "tests/app");
    WriteTestFile(tree / "tests/app/First.cpp", "namespace\n{\nint kSize = 1;\n}\n");
    WriteTestFile(tree / "tests/app/Second.cpp", "int Use()\n{\n    return kSize;\n}\n");
    // Two lines make two programs, one and two, with a single source each. On one line the same
    // names would clash, as kSize of First.cpp reaches the use in Second.cpp.
    WriteTestFile(tree / "list.txt", Joined({"one\t", tree / "tests/app/First.cpp", "\ntwo\t",
                                             tree / "tests/app/Second.cpp", "\n"}));
    CommandRun result = RunCheck(tree, tree / "list.txt");
    EXPECT_EQ(result.status, 0) << result.output;
}

// Input that cannot be read must end with 2 and be named, so that a wrong path is not mistaken for
// a pass or for a clash.
TEST(CheckUnityNamesListTest, AMissingListOrSourceIsAnErrorNamed)
{
    TemporaryFolder tree;
    CommandRun missingList = RunCheck(tree, tree / "none.txt");
    EXPECT_EQ(missingList.status, 2) << missingList.output;
    EXPECT_NE(missingList.output.find("cannot read"), std::string::npos) << missingList.output;
    // The list itself can be read this time, but neither source was written; the report has to
    // name at least the first, Gone.cpp.
    WriteTestFile(tree / "list.txt", Joined({"app\t", tree / "Gone.cpp", "\t", tree / "Other.cpp", "\n"}));
    CommandRun missingSource = RunCheck(tree, tree / "list.txt");
    EXPECT_EQ(missingSource.status, 2) << missingSource.output;
    EXPECT_NE(missingSource.output.find("Gone.cpp"), std::string::npos) << missingSource.output;
}
} // namespace
} // namespace CheckUnityNamesTests
