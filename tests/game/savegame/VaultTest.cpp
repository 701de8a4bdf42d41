/*
 * Prepares and clears the global state that the save plug-in's tests share. SetUp installs the
 * preferences store, resets the plug-in and registers a tag manager; TearDown undoes this before
 * the base fixture goes. The helpers convert between test strings, identifiers and byte arrays.
 */
#include "tests/game/savegame/VaultTest.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/scene/TagManager.h"

void VaultTest::SetUp()
{
    GameSceneTest::SetUp();
    SetPlayerPrefsStore(&m_Preferences);
    game::Vault::ResetForTests();
    // The built-in tags, which transforms save with their game object.
    m_Tags = static_cast<TagManager*>(CreateObjectOfClass(TagManager::kClassID));
    m_Tags->Reset();
    SetManagerPtrInTable(kManagerTagManager, m_Tags);
}

void VaultTest::TearDown()
{
    game::Vault::ResetForTests();
    // Leaves the manager table before it is destroyed, so the table does not hold a dangling
    // pointer.
    SetManagerPtrInTable(kManagerTagManager, nullptr);
    DestroyObjectUnchecked(m_Tags);
    SetPlayerPrefsStore(nullptr);
    GameSceneTest::TearDown();
}

System::String* VaultTest::Id(const std::string& file, const std::string& parameters) const
{
    std::string text = m_Folder / file;
    if (!parameters.empty())
        text += "?" + parameters;
    return System::String::New(text);
}

std::string VaultTest::Bytes(pravik::Array<uint8_t>* bytes)
{
    // Null becomes "<null>", which a failed comparison shows and which differs from an empty
    // array.
    return bytes ? std::string(reinterpret_cast<const char*>(bytes->Data()), bytes->Length()) : "<null>";
}

pravik::Array<uint8_t>* VaultTest::ArrayOf(const std::string& bytes)
{
    auto* array = pravik::Array<uint8_t>::New(static_cast<uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Data());
    return array;
}
