/*
 * Saves, loads, lists, renames and deletes game data named by an identifier, in files,
 * preferences, resources or memory. The identifier becomes a VaultSettings, or a clone of the
 * caller's, and its location, path and tag choose the branch. Raw saves and images meet in
 * StoreRaw, which drives a writer, while raw loads, images and tag lists go through LoadWith and a
 * reader. With a tag, Exists, Delete and Rename work on one entry inside the data set; without one
 * they work on the whole file, folder or preference key.
 */
#include "game/savegame/Vault.h"

#include "game/plugins/GameMetadata.h"
#include "game/savegame/VaultCache.h"
#include "game/savegame/VaultDefaults.h"
#include "game/savegame/VaultInvalidDataException.h"
#include "managed/engine/audio/AudioClip.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/TextAsset.h"
#include "managed/engine/platform/WWW.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/io/File.h"
#include "platform/pravik/text/Encoding.h"

#include <chrono>
#include <string>
#include <thread>

namespace game
{

namespace
{
using System::String;
using System::IO::Directory;
using System::IO::File;

pravik::FieldInfo kVaultFields[] = {
    PRAVIK_STATIC_FIELD(Vault, s_Initialised, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(Vault, s_PersistentFolder, pravik::kFieldPrivate),
};

// Logs and comes back: the code after a call goes on unless the caller returns by itself.
void LogError(const char* text)
{
    TavroEngine::Debug::LogError(pravik::Str(text));
}

int32_t Platform()
{
    return static_cast<int32_t>(TavroEngine::Application::get_platform());
}

bool HasTag(VaultSettings* settings)
{
    // No tag means an empty text, not none, as the length is read without a check.
    return settings->get_tag()->Length() > 0;
}

pravik::Array<uint8_t>* Utf8(String* text)
{
    // In the calls that take a text, a none text raises here, before any settings or writer exist.
    return System::Text::Encoding::get_UTF8()->GetBytes(pravik::NotNull(text));
}

// Whether a reader on the settings finds the tag; a data set that is not
// there finds nothing.
bool FindsTag(VaultSettings* settings)
{
    VaultReader* reader = VaultReader::Create(settings);
    bool found = false;
    // The reader is disposed even when the search for the tag raises.
    pravik::TryFinally([&] { found = reader->TagExists(settings->get_tag()); }, [&] { reader->Dispose(); });
    return found;
}

// Writes the names over the paths in the array it is given, so "/data/slots/a.dat" becomes "a.dat"
// in place. Pass only an array that nobody else still reads as full paths.
pravik::Array<String*>* LastComponents(pravik::Array<String*>* paths)
{
    for (uint32_t i = 0; i < paths->Length(); ++i)
        paths->Data()[i] = System::IO::Path::GetFileName(paths->Data()[i]);
    return paths;
}

String* ListedFolder(VaultSettings* settings)
{
    const VaultPath& path = settings->m_Path;
    // An absolute path's directory already includes its root, so nothing is put in front of it.
    if (path.absolute)
        return path.directory;
    // Root "/data" with directory "slots" gives "/data/slots"; with an empty directory it gives
    // "/data", without the slash that the join below would leave at the end.
    if (path.directory->Length() == 0)
        return path.rootFolder;
    return String::Concat(path.rootFolder, pravik::Str("/"), path.directory);
}

// The two checks are independent: a preferences identifier that is also no folder logs both
// messages.
bool CheckListing(VaultSettings* settings)
{
    if (settings->m_Location == VaultLocation::PlayerPrefs ||
        settings->m_Location == VaultLocation::Resources)
        LogError("Vault: only files and folders can be listed, not preferences or resources.");
    if (settings->m_Path.pathType != VaultPathType::Folder)
        LogError("Vault: a listing needs a folder identifier (ending in \"/\").");
    return true;
}
} // namespace

PRAVIK_DEFINE_CLASS(Vault, {.image = kGameImage,
                            .name = "Vault",
                            .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                            .fields = kVaultFields});

bool Vault::s_Initialised = false;
String* Vault::s_PersistentFolder = nullptr;

// ---- the plug-in --------------------------------------------------------------------

void Vault::Init()
{
    // Raised before the prefab is instantiated, so code that runs with the new instance already
    // finds the flag set.
    s_Initialised = true;
    TavroEngine::Object* prefab = TavroEngine::Resources::Load(pravik::Str(kRegistrationPrefab));
    if (TavroEngine::Object::op_Implicit(prefab))
    {
        // The instance is not kept. What can remain of it is a type registry, which is what the
        // test below looks for.
        TavroEngine::Object* instance = TavroEngine::Object::Instantiate(prefab);
        if (TavroEngine::Application::get_isEditor())
            TavroEngine::Object::DestroyImmediate(instance);
        else
            TavroEngine::Object::Destroy(instance);
    }
    // The built-in types are the fallback for a missing prefab or one that left no registry; a
    // registry that is already there is not touched.
    if (!VaultTypeManager::HasRegistry())
        VaultTypeManager::RegisterBuiltIn();
}

// Puts the flag and the folder back to their starting values, together with the defaults, the type
// registry and the cache that other classes hold. With the folder forgotten, GetDefaultFolder asks
// the engine for it again.
void Vault::ResetForTests()
{
    s_Initialised = false;
    s_PersistentFolder = nullptr;
    VaultDefaults::Restore();
    VaultTypeManager::Reset();
    VaultCache::Clear();
}

// The order of the tests matters. Platforms 18 to 21 get the empty text even when an override is
// set; then override A counts only on platforms 2 and 7, and override B only on 0 and 1. Platform
// 7 with only B set therefore gets the persistent path. The last line turns a none path into the
// empty text.
String* Vault::GetDefaultFolder()
{
    int32_t platform = Platform();
    if (platform >= 18 && platform <= 21)
        return String::Empty();
    if (!String::IsNullOrEmpty(VaultDefaults::s_FolderOverrideA) && (platform == 2 || platform == 7))
        return VaultDefaults::s_FolderOverrideA;
    if (!String::IsNullOrEmpty(VaultDefaults::s_FolderOverrideB) && (platform == 1 || platform == 0))
        return VaultDefaults::s_FolderOverrideB;
    // Asked for once and then kept. An empty answer does not count as kept, so the next call asks
    // again.
    if (String::IsNullOrEmpty(s_PersistentFolder))
        s_PersistentFolder = TavroEngine::Application::get_persistentDataPath();
    return s_PersistentFolder ? s_PersistentFolder : String::Empty();
}

// The web player and platforms 3 and 5 use the preferences whatever s_Location says; elsewhere
// s_Location decides.
VaultLocation Vault::GetDefaultLocation()
{
    int32_t platform = Platform();
    if (TavroEngine::Application::get_isWebPlayer() || platform == 5 || platform == 3)
        return VaultLocation::PlayerPrefs;
    return VaultDefaults::s_Location;
}

void Vault::LogFailure(VaultSettings* settings, const char* doing, const pravik::ManagedException& e)
{
    // Invalid data is left out of the log here, so code that needs to know of it must handle the
    // exception itself.
    if (e.As<VaultInvalidDataException>())
        return;
    System::Exception* exception = e.Get();
    String* message = exception ? exception->get_Message() : nullptr;
    // With "loading" as the action and "/data/a.dat" as the path, the text starts "Vault: loading
    // '/data/a.dat' failed: " and ends with the exception's message.
    std::string text = std::string("Vault: ") + doing + " '" + String::ToUtf8(settings->m_Path.fullPath) +
                       "' failed: " + String::ToUtf8(message);
    TavroEngine::Debug::LogError(String::New(text));
}

// ---- raw data -----------------------------------------------------------------------

void Vault::StoreRaw(pravik::Array<uint8_t>* bytes, VaultSettings* settings)
{
    // Raw saves, appends and images all end here and differ only in their bytes and settings.
    // Writing and saving share one guarded action, so the writer is disposed when either of them
    // raises.
    VaultWriter* writer = VaultWriter::Create(settings);
    pravik::TryFinally(
        [&]
        {
            writer->WriteRaw(bytes);
            writer->Save(false);
        },
        [&] { writer->Dispose(); });
}

void Vault::SaveRaw(pravik::Array<uint8_t>* bytes, String* identifier)
{
    StoreRaw(bytes, pravik::New<VaultSettings>(identifier));
}

void Vault::SaveRaw(pravik::Array<uint8_t>* bytes, String* identifier, VaultSettings* settings)
{
    // The work is done on a clone that carries the identifier, so the caller's settings can be
    // used again for another one.
    StoreRaw(bytes, pravik::NotNull(settings)->Clone(identifier));
}

void Vault::SaveRaw(String* text, String* identifier)
{
    SaveRaw(Utf8(text), identifier);
}

void Vault::SaveRaw(TavroEngine::TextAsset* asset, String* identifier)
{
    SaveRaw(pravik::NotNull(asset)->get_bytes(), identifier);
}

void Vault::AppendRaw(pravik::Array<uint8_t>* bytes, String* identifier)
{
    auto* settings = pravik::New<VaultSettings>(identifier);
    // Write mode 1 is what sets an append apart from a plain save; the rest of the path is the
    // same.
    settings->m_WriteMode = 1;
    StoreRaw(bytes, settings);
}

void Vault::AppendRaw(pravik::Array<uint8_t>* bytes, String* identifier, VaultSettings* settings)
{
    VaultSettings* copy = pravik::NotNull(settings)->Clone(identifier);
    // Set on the clone: on the caller's own object it would turn later saves with those settings
    // into appends.
    copy->m_WriteMode = 1;
    StoreRaw(bytes, copy);
}

void Vault::AppendRaw(String* text, String* identifier)
{
    AppendRaw(Utf8(text), identifier);
}

void Vault::SaveImage(TavroEngine::Texture2D* texture, String* identifier)
{
    auto* settings = pravik::New<VaultSettings>(identifier);
    // The extension is compared in lower case with its dot, so "shot.PNG" passes. It does not
    // choose the format: "shot.jpg" is logged and still receives PNG bytes.
    if (!settings->m_Path.extension->ToLower()->EqualsUtf8(".png"))
        LogError("Vault: an image is saved as PNG; its identifier should end in \".png\".");
    StoreRaw(pravik::NotNull(texture)->EncodeToPNG(), settings);
}

TavroEngine::Texture2D* Vault::LoadImage(String* identifier)
{
    auto* settings = pravik::New<VaultSettings>(identifier);
    int32_t platform = Platform();
    if (platform == 3 || platform == 5)
        LogError("Vault: images are not loaded from saves on this platform.");
    String* extension = settings->m_Path.extension->ToLower();
    if (!extension->EqualsUtf8(".png") && !extension->EqualsUtf8(".jpg") && !extension->EqualsUtf8(".jpeg"))
        LogError("Vault: an image must be a \".png\", \".jpg\" or \".jpeg\" file.");
    // The 1 by 1 size is only a start; decoding the image bytes gives the texture its real size.
    auto* texture = pravik::New<TavroEngine::Texture2D>(1, 1);
    texture->LoadImage(
        LoadWith(settings, [](VaultReader* reader, String*) { return reader->ReadAllBytes(); }));
    return texture;
}

namespace
{
// A local path as a file address: every byte but the unreserved ones and
// the slashes percent-escaped.
String* FileAddress(String* fullPath)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string address = "file://";
    // The loop runs over UTF-8 bytes, so a letter outside ASCII becomes several escapes: "é" gives
    // "%C3%A9". The unsigned type matters, because a negative char would be invalid for isalnum
    // and would index outside the digits below.
    for (unsigned char c : fullPath->ToUtf8())
    {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
        {
            address += static_cast<char>(c);
            continue;
        }
        address += '%';
        address += kDigits[c >> 4];
        address += kDigits[c & 15];
    }
    return String::New(address);
}
} // namespace

TavroEngine::AudioClip* Vault::LoadAudio(String* identifier)
{
    auto* settings = pravik::New<VaultSettings>(identifier);
    int32_t platform = Platform();
    String* extension = settings->m_Path.extension->ToLower();
    if (platform == 3 || platform == 5)
        LogError("Vault: audio is not loaded from saves on this platform.");
    if ((platform == 1 || platform == 2) && extension->EqualsUtf8(".mp3"))
        LogError("Vault: \".mp3\" audio is not loaded on this platform.");
    if ((platform == 8 || platform == 11) && extension->EqualsUtf8(".ogg"))
        LogError("Vault: \".ogg\" audio is not loaded on this platform.");
    // Unlike the other loads this one uses no reader: the engine's web request opens the full path
    // itself, which is why the path has to become an address first.
    auto* request = pravik::New<TavroEngine::WWW>(FileAddress(settings->m_Path.fullPath));
    TavroEngine::AudioClip* clip = request->get_audioClip();
    // The file is read on the web layer's threads, so the wait can block; it
    // is bounded so that a read that never ends cannot hang the game.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kAudioWaitSeconds);
    // Both the transfer and the clip's own loading must end. Without a clip only the transfer
    // counts.
    auto loading = [&]
    {
        return !request->get_isDone() ||
               (clip && clip->get_loadState() == TavroEngine::AudioClipLoadState::Loading);
    };
    while (loading())
    {
        // The loop condition is tested before the deadline, so a load that ends during the last
        // sleep is not reported as late. The steady clock keeps the limit independent of changes
        // to the system time.
        if (std::chrono::steady_clock::now() >= deadline)
        {
            LogError("Vault: the audio file did not finish loading in time; its clip is returned as it is.");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return clip;
}

pravik::Array<uint8_t>* Vault::LoadRaw(String* identifier)
{
    // The callback ignores the text that LoadWith also hands it, as the bytes are read as a whole
    // and not by tag.
    return LoadWith(pravik::New<VaultSettings>(identifier),
                    [](VaultReader* reader, String*) { return reader->ReadAllBytes(); });
}

pravik::Array<uint8_t>* Vault::LoadRaw(String* identifier, VaultSettings* settings)
{
    return LoadWith(pravik::NotNull(settings)->Clone(identifier),
                    [](VaultReader* reader, String*) { return reader->ReadAllBytes(); });
}

VaultLoadedEntries* Vault::LoadAll(String* identifier)
{
    return LoadWith(pravik::New<VaultSettings>(identifier),
                    [](VaultReader* reader, String*) { return reader->ReadAll(); });
}

VaultLoadedEntries* Vault::LoadAll(String* identifier, VaultSettings* settings)
{
    return LoadWith(pravik::NotNull(settings)->Clone(identifier),
                    [](VaultReader* reader, String*) { return reader->ReadAll(); });
}

void Vault::CacheFile(String* identifier)
{
    // Takes the same way as a load, but with a callback that returns nothing: the reader is opened
    // only to do its caching.
    LoadWith(pravik::New<VaultSettings>(identifier), [](VaultReader* reader, String*) { reader->Cache(); });
}

// ---- the data sets ------------------------------------------------------------------

bool Vault::Exists(String* identifier)
{
    return Exists(identifier, pravik::New<VaultSettings>());
}

bool Vault::Exists(String* identifier, VaultSettings* given)
{
    // The switch below reads the clone, so the location comes from the settings while the path and
    // tag belong to this identifier.
    VaultSettings* settings = pravik::NotNull(given)->Clone(identifier);
    const VaultPath& path = settings->m_Path;
    switch (settings->m_Location)
    {
    case VaultLocation::PlayerPrefs:
        // Tested first, so no reader is opened on a key that is not there. Without a tag the key
        // alone is enough.
        if (!TavroEngine::PlayerPrefs::HasKey(path.relativePath))
            return false;
        return !HasTag(settings) || FindsTag(settings);
    case VaultLocation::Resources:
    {
        if (!path.extension->EqualsUtf8(VaultResourcesStream::kExtension))
            LogError("Vault: save data in the resources must have the extension \".bytes\".");
        auto* asset = TavroEngine::Resources::Load<TavroEngine::TextAsset>(
            VaultResourcesStream::ResourcePath(settings));
        if (!TavroEngine::Object::op_Implicit(asset))
            return false;
        if (!HasTag(settings))
            return true;
        // Reads from the asset that was just loaded, where FindsTag would make a reader from the
        // settings alone.
        VaultReader* reader = VaultReader::Create(asset->get_bytes(), settings);
        bool found = false;
        pravik::TryFinally([&] { found = reader->TagExists(settings->get_tag()); },
                           [&] { reader->Dispose(); });
        return found;
    }
    case VaultLocation::File:
    case VaultLocation::Memory:
    default:
        // Answered without any request, so false says nothing about what a web address holds.
        if (settings->IsWeb())
            return false;
        // The file test comes first and spares opening a reader on a missing file. A tag is looked
        // for in a file only, so this stands before the folder case.
        if (HasTag(settings))
            return File::Exists(path.fullPath) && FindsTag(settings);
        if (path.pathType == VaultPathType::Folder)
            return Directory::Exists(path.fullPath);
        return File::Exists(path.fullPath);
    }
}

void Vault::Delete(String* identifier)
{
    Delete(identifier, pravik::New<VaultSettings>());
}

void Vault::Delete(String* identifier, VaultSettings* given)
{
    VaultSettings* settings = pravik::NotNull(given)->Clone(identifier);
    const VaultPath& path = settings->m_Path;
    if (settings->m_Location == VaultLocation::Resources)
        LogError("Vault: save data in the resources cannot be deleted.");
    // With a tag only that entry is removed and the rest of the data set stays, so this branch
    // must return before the code below, which removes the whole of it.
    if (HasTag(settings))
    {
        // Deleting a tag of nothing stored leaves nothing, not an empty data set.
        VaultWriter* writer = VaultWriter::Create(settings);
        // The early return inside leaves only the guarded action; the writer is still disposed.
        pravik::TryFinally(
            [&]
            {
                if (!writer->m_Stream->Exists())
                    return;
                writer->Delete(settings->get_tag());
                writer->Save(true);
            },
            [&] { writer->Dispose(); });
        return;
    }
    // Done for every location, so that a later read cannot get the deleted data from the cache. No
    // branch below handles the memory location, so for it this is the only step.
    VaultCache::Remove(path.fullPath);
    if (settings->m_Location == VaultLocation::File)
    {
        if (path.pathType == VaultPathType::Folder)
        {
            // The flag deletes the contents along with the folder. The test before it makes
            // deleting a missing folder do nothing, where Directory::Delete would raise.
            if (Directory::Exists(path.fullPath))
                Directory::Delete(path.fullPath, true);
        }
        else if (File::Exists(path.fullPath))
        {
            File::Delete(path.fullPath);
        }
    }
    else if (settings->m_Location == VaultLocation::PlayerPrefs)
    {
        if (path.pathType == VaultPathType::Folder)
            LogError("Vault: the preferences hold no folders.");
        else
            TavroEngine::PlayerPrefs::DeleteKey(path.relativePath);
    }
}

void Vault::DeleteDefaultFolder()
{
    if (GetDefaultLocation() == VaultLocation::PlayerPrefs)
    {
        // Clears all of the game's preferences, including keys that were not written through this
        // class.
        TavroEngine::PlayerPrefs::DeleteAll();
        return;
    }
    String* folder = String::Concat(GetDefaultFolder(), pravik::Str("/"));
    if (Directory::Exists(folder))
        Directory::Delete(folder, true);
}

void Vault::Rename(String* identifier, String* newIdentifier)
{
    Rename(identifier, newIdentifier, pravik::New<VaultSettings>());
}

void Vault::Rename(String* identifier, String* newIdentifier, VaultSettings* given)
{
    VaultSettings* from = pravik::NotNull(given)->Clone(identifier);
    // Both clones come from the same settings. The source's location alone picks the branch below,
    // and the target supplies only its tag or path.
    VaultSettings* to = given->Clone(newIdentifier);
    if (from->m_Location == VaultLocation::Resources)
        LogError("Vault: save data in the resources cannot be renamed.");
    if (HasTag(from))
    {
        VaultWriter* writer = VaultWriter::Create(from);
        pravik::TryFinally(
            [&]
            {
                // When RenameTag returns false nothing is saved, and the stored data stays as it
                // was.
                if (writer->RenameTag(from->get_tag(), to->get_tag()))
                    writer->Save(false);
            },
            [&] { writer->Dispose(); });
        return;
    }
    const VaultPath& path = from->m_Path;
    if (from->m_Location == VaultLocation::File)
    {
        // Without this the old path could still be answered from the cache after the move.
        VaultCache::Remove(path.fullPath);
        if (path.pathType == VaultPathType::Folder)
        {
            if (Directory::Exists(path.fullPath))
                Directory::Move(path.fullPath, to->m_Path.fullPath);
        }
        else if (File::Exists(path.fullPath))
        {
            // File::Move does not create folders and raises when the target's folder is missing,
            // so the folder is made first. A target without a folder part skips this.
            String* folder = System::IO::Path::GetDirectoryName(to->m_Path.fullPath);
            if (!String::IsNullOrEmpty(folder) && !Directory::Exists(folder))
                Directory::CreateDirectory(folder);
            File::Move(path.fullPath, to->m_Path.fullPath);
        }
    }
    else if (from->m_Location == VaultLocation::PlayerPrefs)
    {
        if (path.pathType == VaultPathType::Folder)
        {
            LogError("Vault: the preferences hold no folders.");
            return;
        }
        // Preferences have no rename, so the value is copied as text to the new key before the old
        // key goes; in the other order it would be lost.
        TavroEngine::PlayerPrefs::SetString(to->m_Path.relativePath,
                                            TavroEngine::PlayerPrefs::GetString(path.relativePath));
        TavroEngine::PlayerPrefs::DeleteKey(path.relativePath);
    }
}

pravik::Array<String*>* Vault::GetFiles(String* identifier)
{
    return GetFiles(identifier, pravik::New<VaultSettings>(), pravik::Str("*"));
}

pravik::Array<String*>* Vault::GetFiles(String* identifier, VaultSettings* given, String* searchPattern)
{
    VaultSettings* settings = pravik::NotNull(given)->Clone(identifier);
    CheckListing(settings);
    // A none pattern lists the same files as "*". The search covers the folder's own files, not
    // those in deeper folders, and the result holds names without their paths.
    return LastComponents(
        Directory::GetFiles(ListedFolder(settings), searchPattern ? searchPattern : pravik::Str("*")));
}

pravik::Array<String*>* Vault::GetFolders(String* identifier)
{
    return GetFolders(identifier, pravik::New<VaultSettings>());
}

pravik::Array<String*>* Vault::GetFolders(String* identifier, VaultSettings* given)
{
    VaultSettings* settings = pravik::NotNull(given)->Clone(identifier);
    CheckListing(settings);
    // The fresh array from GetDirectories is shortened in place, so callers get folder names that
    // they must join to the folder again to use as paths.
    return LastComponents(Directory::GetDirectories(ListedFolder(settings)));
}

pravik::Array<String*>* Vault::GetTags(String* identifier)
{
    return LoadWith(pravik::New<VaultSettings>(identifier),
                    [](VaultReader* reader, String*) { return reader->GetTags(); });
}

pravik::Array<String*>* Vault::GetTags(String* identifier, VaultSettings* settings)
{
    // Tags come from inside one data set rather than from a directory, so a reader does the work
    // and the folder checks of the two listings above do not apply.
    return LoadWith(pravik::NotNull(settings)->Clone(identifier),
                    [](VaultReader* reader, String*) { return reader->GetTags(); });
}

} // namespace game
