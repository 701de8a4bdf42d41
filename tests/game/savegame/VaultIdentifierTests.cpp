// Identifiers parsed into paths and parameters, and the operations on whole
// data sets: existence, listing, deletion and renaming of files.
#include <gtest/gtest.h>

#include "managed/engine/core/Application.h"
#include "managed/engine/rendering/Texture2D.h"
#include "tests/game/savegame/VaultTest.h"
#include "tests/support/ReportCapture.h"

namespace VaultIdentifierTests
{
namespace
{
using game::Vault;
using game::VaultLocation;
using game::VaultPathType;
using game::VaultSettings;
using System::String;

using VaultIdentifiers = VaultTest;

// Builds settings from an identifier alone. Several callers pass paths and addresses that are
// parsed but not opened.
VaultSettings* Parse(const char* identifier)
{
    return pravik::New<VaultSettings>(String::New(identifier));
}

TEST_F(VaultIdentifiers, ABareFileNameLivesUnderThePersistentFolder)
{
    VaultSettings* s = Parse("save.txt");
    std::string root = TavroEngine::Application::get_persistentDataPath()->ToUtf8();
    EXPECT_FALSE(s->m_Path.absolute);
    EXPECT_EQ(s->m_Path.rootFolder->ToUtf8(), root);
    EXPECT_EQ(s->m_Path.fullPath->ToUtf8(), root + "/save.txt");
    // For a bare name the relative path is the name itself. The file name is held without its
    // extension, and the extension keeps its dot.
    EXPECT_EQ(s->m_Path.relativePath->ToUtf8(), "save.txt");
    EXPECT_EQ(s->m_Path.fileName->ToUtf8(), "save");
    EXPECT_EQ(s->m_Path.extension->ToUtf8(), ".txt");
    // A missing tag is an empty string, not null, so callers can ask for its length.
    EXPECT_EQ(s->get_tag()->Length(), 0);
    EXPECT_EQ(s->m_Path.pathType, VaultPathType::File);
}

TEST_F(VaultIdentifiers, PathsFoldersAndWebAddressesAreTold)
{
    // The rows pair near misses. "C:" has a drive but no separator after it, so it is not
    // absolute. "HTTPS" shows that the scheme is matched without regard to case, while "httpx" is
    // an ordinary file name. A trailing slash alone makes the folder. Web addresses do not count
    // as absolute, and the parameters are cut from the full path.
    struct Case
    {
        const char* identifier;
        bool absolute;
        VaultPathType type;
        const char* full;      // "" = not checked
        const char* directory; // "" = not checked
    } cases[] = {
        {"/data/games/slot.sav?tag=hero", true, VaultPathType::File, "/data/games/slot.sav", "/data/games"},
        {"C:\\saves\\a.sav", true, VaultPathType::File, "C:\\saves\\a.sav", ""},
        {"C:", false, VaultPathType::File, "", ""},
        {"/data/games/", true, VaultPathType::Folder, "/data/games/", ""},
        {"HTTPS://example.test/save?tag=x", false, VaultPathType::Web, "HTTPS://example.test/save", ""},
        {"http://example.test/save", false, VaultPathType::Web, "http://example.test/save", ""},
        {"httpx://example.test/save", false, VaultPathType::File, "", ""},
    };
    for (const Case& c : cases)
    {
        VaultSettings* s = Parse(c.identifier);
        EXPECT_EQ(s->m_Path.absolute, c.absolute) << c.identifier;
        EXPECT_EQ(s->m_Path.pathType, c.type) << c.identifier;
        // The test looks at the first character, so rows with "" skip the comparison.
        if (*c.full)
        {
            EXPECT_EQ(s->m_Path.fullPath->ToUtf8(), c.full) << c.identifier;
        }
        if (*c.directory)
        {
            EXPECT_EQ(s->m_Path.directory->ToUtf8(), c.directory) << c.identifier;
        }
    }
    EXPECT_EQ(Parse("/data/games/slot.sav?tag=hero")->get_tag()->ToUtf8(), "hero");
    EXPECT_EQ(Parse("/data/games/")->m_Path.fileName->Length(), 0);
}

TEST_F(VaultIdentifiers, ParametersSetTheirRolesAndMisuseIsLogged)
{
    // Names are matched without regard to case (TAG), and short forms are taken: pw for the
    // password and mem for the memory location.
    VaultSettings* s = Parse("a.sav?TAG=t&encrypt=true&pw=secret&location=mem&savetangents=false&version=3");
    EXPECT_EQ(s->get_tag()->ToUtf8(), "t");
    EXPECT_TRUE(s->m_Encrypt);
    EXPECT_EQ(s->m_Password->ToUtf8(), "secret");
    EXPECT_EQ(s->m_Location, VaultLocation::Memory);
    EXPECT_FALSE(s->m_SaveTangents);
    // A flag that the identifier does not name keeps its default, here true.
    EXPECT_TRUE(s->m_SaveNormals);

    struct Case
    {
        const char* identifier;
        const char* logged;
    } cases[] = {
        {"a.sav?tag=t&encrypt", "not name=value pairs"},
        {"a.sav?colour=red", "is no parameter"},
        {"a.sav?encrypt=yes", "cannot take the value 'yes'"},
        {"a.sav?location=cloud", "cannot take the value 'cloud'"},
        {"a.sav?tag=a?tag=b", "more than one '?'"},
    };
    for (const Case& c : cases)
    {
        // A capture for each row keeps a message of an earlier row from satisfying a later one.
        ReportCapture reports;
        VaultSettings* parsed = Parse(c.identifier);
        EXPECT_TRUE(reports.Contains(c.logged)) << c.identifier;
        // The password never reaches the log.
        EXPECT_FALSE(reports.Contains("secret"));
        (void)parsed;
    }
    // With two '?' neither tag is taken; the result is no tag, not "a" or "b".
    EXPECT_EQ(Parse("a.sav?tag=a?tag=b")->get_tag()->Length(), 0);
}

TEST_F(VaultIdentifiers, ExistsAnswersPerLocation)
{
    // With a tag the question is about that entry, and without one about the data set as a whole.
    // That is why "slot" exists below while its tag "b" does not.
    EXPECT_FALSE(Vault::Exists(Str("slot?location=prefs&tag=a")));
    Vault::Save<int32_t>(1, Str("slot?location=prefs&tag=a"));
    EXPECT_TRUE(Vault::Exists(Str("slot?location=prefs&tag=a")));
    EXPECT_FALSE(Vault::Exists(Str("slot?location=prefs&tag=b")));
    EXPECT_TRUE(Vault::Exists(Str("slot?location=prefs")));

    EXPECT_FALSE(Vault::Exists(Id("file.sav")));
    Vault::Save<int32_t>(1, Id("file.sav", "tag=a"));
    EXPECT_TRUE(Vault::Exists(Id("file.sav")));
    EXPECT_TRUE(Vault::Exists(Id("file.sav", "tag=a")));
    EXPECT_FALSE(Vault::Exists(Id("file.sav", "tag=b")));
    // A web address is answered with false.
    EXPECT_FALSE(Vault::Exists(Str("https://example.test/x?tag=a")));
}

TEST_F(VaultIdentifiers, FilesAreListedRenamedAndDeleted)
{
    Vault::SaveRaw(Str("1"), Id("slots/one.sav"));
    Vault::SaveRaw(Str("2"), Id("slots/two.sav"));
    Vault::SaveRaw(Str("3"), Id("slots/deeper/three.sav"));
    // The trailing slash makes the path a folder. The listing stays on one level: "three.sav" lies
    // in "deeper" and is not counted, and the names come without their folder.
    pravik::Array<String*>* files = Vault::GetFiles(String::New(PathOf("slots") + "/"));
    ASSERT_EQ(files->Length(), 2u);
    EXPECT_EQ(files->Data()[0]->ToUtf8(), "one.sav");
    pravik::Array<String*>* folders = Vault::GetFolders(String::New(PathOf("slots") + "/"));
    ASSERT_EQ(folders->Length(), 1u);
    EXPECT_EQ(folders->Data()[0]->ToUtf8(), "deeper");

    // Neither identifier has a tag, so the file itself is renamed, content unchanged, here into
    // another folder that the test does not create.
    Vault::Rename(Id("slots/one.sav"), Id("moved/uno.sav"));
    EXPECT_EQ(ReadTestFile(PathOf("moved/uno.sav")), "1");
    EXPECT_FALSE(Vault::Exists(Id("slots/one.sav")));
    // The folder still holds "two.sav" and the subfolder with "three.sav", so the deletion has to
    // take the contents along.
    Vault::Delete(String::New(PathOf("slots") + "/"));
    EXPECT_FALSE(Vault::Exists(String::New(PathOf("slots") + "/")));
}

TEST_F(VaultIdentifiers, PreferencesKeysAreRenamedAndHaveNoFolders)
{
    Vault::SaveRaw(Str("x"), Str("old?location=prefs"));
    Vault::Rename(Str("old?location=prefs"), Str("new?location=prefs"));
    // count asks for the key without creating it, as operator[] on a standard map would.
    EXPECT_EQ(m_Preferences.m_Strings.count("old"), 0u);
    // "eA==" is the Base64 text of the single byte "x", so the value moves to the new key as it
    // was.
    EXPECT_EQ(m_Preferences.m_Strings["new"], "eA==");
    ReportCapture reports;
    // The trailing slash names a folder, which preferences cannot have; the call logs this and
    // returns.
    Vault::Delete(Str("folder/?location=prefs"));
    EXPECT_TRUE(reports.Contains("hold no folders"));
}

} // namespace

namespace
{

TEST_F(VaultIdentifiers, AnImageIsSavedAsPngAndLoadedIntoANewTexture)
{
    auto* texture = pravik::New<TavroEngine::Texture2D>(2, 2);
    Vault::SaveImage(texture, Id("picture.png"));
    std::string bytes = ReadTestFile(PathOf("picture.png"));
    // The PNG signature is eight bytes long, so more than 8 means that something follows it, and
    // substr below stays in range.
    ASSERT_GT(bytes.size(), 8u);
    // The signature's first byte is 0x89; the letters "PNG" follow at offsets 1 to 3.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    TavroEngine::Texture2D* loaded = Vault::LoadImage(Id("picture.png"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->get_width(), 2);
}

} // namespace
} // namespace VaultIdentifierTests
