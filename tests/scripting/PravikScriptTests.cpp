/*
 * Checks how a script asset is stored, upgraded from an older layout and bound to its managed
 * class. The storage tests write an object to bytes, describe those bytes with a type tree and
 * read both into a fresh asset through the tolerant reader, which matches fields by that tree. For
 * the upgrade, a small struct writes the old fields under the asset's type name. The binding test
 * sets the class name, namespace and assembly, calls Rebind, and then looks at the resulting class
 * and script type.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/persistence/serialize/TransferUtility.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/PravikScriptCache.h"
#include "tests/scripting/BehaviourTestSupport.h"
#include "tests/scripting/TypeTreeOutline.h"

namespace
{
class ScriptAssets : public BehaviourTest
{
};

TEST_F(ScriptAssets, TheStoredLayoutIsVersionFourWithTheClassNames)
{
    PravikScript script(kMemBaseObject, kCreateObjectFromNonMainThread);
    script.SetName("Walker");
    script.SetNames("Walker", "", "Assembly - Game.dll");
    script.SetExecutionOrder(-3);
    TypeTree tree;
    GenerateTypeTreeOf(script, "PravikScript", tree);
    std::string outline = TypeTreeOutline(tree);
    // Only the root line is compared whole; the fields are looked for one by one below, so
    // inherited fields may change without failing this test.
    EXPECT_EQ(outline.substr(0, outline.find('\n')), "Base PravikScript v4");
    // The line break at the end of each entry makes the flags match in full: "flags 1" does not
    // accept "flags 10".
    for (const char* line : {" m_ExecutionOrder int flags 10\n", " m_PropertiesHash Hash128 flags 10\n",
                             " m_ClassName string flags 10\n", " m_Namespace string flags 10\n",
                             " m_AssemblyName string flags 10\n", " m_IsEditorScript bool flags 1\n"})
        EXPECT_NE(outline.find(line), std::string::npos) << line << outline;

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteValueToBytes(script, bytes));
    PravikScript read(kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_TRUE(ReadValueTolerant(read, "PravikScript", tree, bytes.data(), bytes.size()));
    EXPECT_EQ(read.GetScriptClassName(), "Walker");
    EXPECT_EQ(read.GetAssemblyName(), "Assembly - Game.dll");
    EXPECT_EQ(read.GetExecutionOrder(), -3);
}

// A script asset as data stored before assemblies were named by file.
struct VersionOneScript
{
    EngineString m_Name;
    EngineString m_ClassName;
    EngineString m_Namespace;
    EngineString m_AssemblyIdentifier;
    // The old data must carry the asset's own type name, since it is read back as a PravikScript.
    static const char* GetTypeString() { return "PravikScript"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        // The version goes into the generated type tree, which is how the reader learns that the
        // identifier has to be converted.
        transfer.SetVersion(1);
        TRANSFER(m_ClassName);
        TRANSFER(m_Namespace);
        TRANSFER(m_AssemblyIdentifier);
    }
};

TEST_F(ScriptAssets, VersionOneAssemblyIdentifiersBecomeAssemblyFileNames)
{
    struct Row
    {
        const char* identifier;
        const char* assembly;
        const char* nameSpace;
    };
    // A plain identifier becomes a file name: "Game" turns into "Assembly - Game.dll". The two
    // special ones name the engine and editor files and also fill in the namespace, which was
    // stored empty.
    const Row rows[] = {
        {"Game", "Assembly - Game.dll", ""},
        {"Tavro Engine Special", "TavroEngine.dll", "TavroEngine"},
        {"Tavro Editor Special", "TavroEditor.dll", "TavroEditor"},
    };
    for (const Row& row : rows)
    {
        VersionOneScript old{EngineString("Walker"), EngineString("Walker"), EngineString(""),
                             EngineString(row.identifier)};
        TypeTree stored;
        GenerateTypeTreeOf(old, "PravikScript", stored);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(WriteValueToBytes(old, bytes));
        // A fresh asset for each row, so no name from the row before can pass for a converted one.
        PravikScript read(kMemBaseObject, kCreateObjectFromNonMainThread);
        ASSERT_TRUE(ReadValueTolerant(read, "PravikScript", stored, bytes.data(), bytes.size()));
        EXPECT_EQ(read.GetAssemblyName(), row.assembly) << row.identifier;
        EXPECT_EQ(read.GetNamespace(), row.nameSpace) << row.identifier;
        EXPECT_EQ(read.GetScriptClassName(), "Walker");
    }
}

TEST_F(ScriptAssets, BindingFindsTheClassByItsThreeNamesOrGivesTheMissingType)
{
    PravikScript* found = CreatePravikScriptForClass(Class<game::Walker>());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetScriptClass(), Class<game::Walker>());
    EXPECT_EQ(found->GetScriptType(), kScriptTypeBehaviour);
    EXPECT_EQ(GetScriptingManager().FindScriptByClassName("Walker"), found);

    found->SetNames("Vanished", "", "Assembly - Game.dll");
    // Rebind looks the class up again from the names just set. When none matches, the old class is
    // dropped and not kept.
    found->Rebind();
    EXPECT_EQ(found->GetScriptClass(), nullptr);
    EXPECT_EQ(found->GetScriptType(), kScriptTypeMissing);
    found->SetNames("Listener", "Arena", "Assembly - Game.dll");
    // The missing state is not final: once the names fit a class, the next Rebind finds it.
    found->Rebind();
    EXPECT_EQ(found->GetScriptClass(), Class<game::Rival>());
    EXPECT_EQ(found->GetFullClassName(), "Arena.Listener");
}

} // namespace
