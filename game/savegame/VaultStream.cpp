/*
 * Gives a save or load a stream over the storage its settings select, and on Store moves what was
 * written into that storage. A web address is tested before the location, so it gets a memory
 * buffer whichever location is set. A writer fills m_Inner, then calls Store, then Dispose;
 * without Store the written data is dropped. File, preferences and resources readers load their
 * whole source in the constructor, except a file with m_BufferMode 1, which is read straight from
 * disk. File writers share one static spare buffer, taken in the constructor and handed back in
 * Dispose.
 */
#include "game/savegame/VaultStream.h"

#include "game/plugins/GameMetadata.h"
#include "game/savegame/VaultCache.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/TextAsset.h"
#include "platform/pravik/Convert.h"
#include "platform/pravik/io/File.h"

namespace game
{

PRAVIK_DEFINE_CLASS(VaultStream, {.image = kGameImage, .name = "VaultStream", .flags = pravik::kTypePublic});
PRAVIK_DEFINE_CLASS(VaultMemoryStream,
                    {.image = kGameImage, .name = "VaultMemoryStream", .flags = pravik::kTypePublic});
namespace
{
pravik::FieldInfo kFileStreamFields[] = {
    PRAVIK_STATIC_FIELD(VaultFileStream, s_Spare, pravik::kFieldPrivate),
};
} // namespace
PRAVIK_DEFINE_CLASS(VaultFileStream, {.image = kGameImage,
                                      .name = "VaultFileStream",
                                      .flags = pravik::kTypePublic,
                                      .fields = kFileStreamFields});

System::IO::MemoryStream* VaultFileStream::s_Spare = nullptr;
PRAVIK_DEFINE_CLASS(VaultPlayerPrefsStream,
                    {.image = kGameImage, .name = "VaultPlayerPrefsStream", .flags = pravik::kTypePublic});
PRAVIK_DEFINE_CLASS(VaultResourcesStream,
                    {.image = kGameImage, .name = "VaultResourcesStream", .flags = pravik::kTypePublic});

namespace
{
using System::String;
using System::IO::Directory;
using System::IO::File;
using System::IO::FileMode;
using System::IO::FileStream;
using System::IO::MemoryStream;

MemoryStream* NewBuffer()
{
    return pravik::New<MemoryStream>();
}

// Fills a new stream with the bytes. The array must not be null, but an empty one gives an empty
// stream.
MemoryStream* OverBytes(pravik::Array<uint8_t>* bytes)
{
    auto* stream = pravik::New<MemoryStream>();
    stream->Write(bytes, 0, bytes->get_Length());
    // Writing left the position at the end, where the first read would find nothing.
    stream->set_Position(0);
    return stream;
}

bool PreferencesInstead()
{
    int32_t platform = static_cast<int32_t>(TavroEngine::Application::get_platform());
    return platform == 3 || platform == 5;
}

void CreateFolderOf(String* fullPath)
{
    String* folder = System::IO::Path::GetDirectoryName(fullPath);
    if (!String::IsNullOrEmpty(folder) && !Directory::Exists(folder))
        Directory::CreateDirectory(folder);
}

// Copies from the current position to the end. Only the n bytes just read are written, as the last
// block is usually short: 10000 bytes in full blocks of 4098 go as 4098, 4098 and 1804. A size of
// zero or less falls back to 4098.
void CopyBlocks(System::IO::Stream* from, FileStream* to, int32_t blockSize)
{
    auto* block = pravik::Array<uint8_t>::New(static_cast<uint32_t>(blockSize > 0 ? blockSize : 4098));
    for (int32_t n; (n = from->Read(block, 0, block->get_Length())) > 0;)
        to->Write(block, 0, n);
}
} // namespace

// ---- choosing -----------------------------------------------------------------------

namespace
{
VaultStream* Open(VaultSettings* settings, bool forWriting)
{
    pravik::NotNull(settings);
    if (settings->IsWeb())
    {
        auto* memory =
            pravik::New<VaultMemoryStream>(settings, static_cast<pravik::Array<uint8_t>*>(nullptr));
        return memory;
    }
    switch (settings->m_Location)
    {
    case VaultLocation::PlayerPrefs:
        return pravik::New<VaultPlayerPrefsStream>(settings, forWriting);
    case VaultLocation::File:
        // Reads and writes are diverted alike, so data saved this way is found again under the
        // preferences key.
        if (PreferencesInstead())
        {
            TavroEngine::Debug::LogError(
                pravik::Str("Vault: this platform keeps no save files; the data goes to the preferences."));
            return pravik::New<VaultPlayerPrefsStream>(settings, forWriting);
        }
        return pravik::New<VaultFileStream>(settings, forWriting);
    case VaultLocation::Resources:
        return pravik::New<VaultResourcesStream>(settings, forWriting);
    case VaultLocation::Memory:
    default:
        return pravik::New<VaultMemoryStream>(settings, static_cast<pravik::Array<uint8_t>*>(nullptr));
    }
}
} // namespace

VaultStream* VaultStream::OpenForWriting(VaultSettings* settings)
{
    return Open(settings, true);
}

VaultStream* VaultStream::OpenForReading(VaultSettings* settings)
{
    return Open(settings, false);
}

// Null bytes are accepted and give an empty stream; null settings are not.
VaultStream* VaultStream::OpenForReading(pravik::Array<uint8_t>* bytes, VaultSettings* settings)
{
    return pravik::New<VaultMemoryStream>(pravik::NotNull(settings), bytes);
}

void VaultStream::Dispose()
{
    // Null once a file writer has handed its buffer over as the spare.
    if (m_Inner)
        m_Inner->Close();
}

// ---- memory -------------------------------------------------------------------------

void VaultMemoryStream::Ctor(VaultSettings* settings, pravik::Array<uint8_t>* bytes)
{
    m_Settings = settings;
    m_Inner = bytes ? OverBytes(bytes) : NewBuffer();
}

void VaultMemoryStream::Store()
{
    // ToArray copies exactly the written length, so later writes to the stream do not change the
    // stored bytes.
    m_Stored = pravik::Cast<MemoryStream>(m_Inner)->ToArray();
}

// ---- files --------------------------------------------------------------------------

void VaultFileStream::Ctor(VaultSettings* settings, bool forWriting)
{
    m_Settings = settings;
    m_Writing = forWriting;
    String* full = settings->m_Path.fullPath;
    // Mode 1 keeps the data out of memory: a writer fills the buffer file beside the target, and a
    // reader keeps the target itself open until Dispose.
    if (settings->m_BufferMode == 1)
    {
        if (forWriting)
        {
            CreateFolderOf(full);
            m_Inner =
                pravik::New<FileStream>(String::Concat(full, pravik::Str(kBufferSuffix)), FileMode::Create);
        }
        else
        {
            m_Inner = pravik::New<FileStream>(full, FileMode::Open);
        }
        return;
    }
    if (forWriting && s_Spare)
    {
        MemoryStream* spare = s_Spare;
        // Emptying the slot first gives this writer sole use of the buffer; a second writer opened
        // meanwhile gets a new one.
        s_Spare = nullptr;
        // Drops the previous save's bytes but keeps the capacity. Without it, a save of 200 bytes
        // after one of 500 would still be stored as 500.
        spare->SetLength(0);
        m_Inner = spare;
        return;
    }
    m_Inner = forWriting ? NewBuffer() : OverBytes(File::ReadAllBytes(full));
}

bool VaultFileStream::Exists()
{
    return File::Exists(m_Settings->m_Path.fullPath);
}

// Builds the complete new content in the staging file and renames it over the target as the last
// step. In mode 1 this also closes and deletes the buffer, so such a stream can be stored only
// once.
void VaultFileStream::Store()
{
    String* full = m_Settings->m_Path.fullPath;
    String* staging = String::Concat(full, pravik::Str(kStoreSuffix));
    CreateFolderOf(full);
    VaultCache::Remove(full);
    auto* target = pravik::New<FileStream>(staging, FileMode::Create);
    bool stored = false;
    pravik::TryFinally(
        [&]
        {
            int32_t block = m_Settings->m_BufferSize;
            // Appending writes the old bytes first, so the target is replaced
            // in one step here too.
            if (m_Settings->m_WriteMode == 1 && File::Exists(full))
            {
                auto* old = pravik::New<FileStream>(full, FileMode::Open);
                pravik::TryFinally([&] { CopyBlocks(old, target, block); }, [&] { old->Close(); });
            }
            if (auto* memory = pravik::As<MemoryStream>(m_Inner))
            {
                // GetBuffer returns the whole backing array, which can be larger than the data, so
                // the stream's length sets how much is written.
                target->Write(memory->GetBuffer(), 0, static_cast<int32_t>(memory->get_Length()));
            }
            else
            {
                // The writer left the position at the end; copying from there would store nothing.
                m_Inner->Seek(0, System::IO::SeekOrigin::Begin);
                CopyBlocks(m_Inner, target, block);
            }
            // The order matters: the bytes must be on disk before the staging file takes the
            // target's name, and the file is closed first because some platforms refuse to rename
            // an open one.
            target->FlushToDisk();
            target->Close();
            File::Replace(staging, full);
            // Set only after the rename, so a failed Replace also removes the staging file.
            stored = true;
        },
        [&]
        {
            // Repeats the close after a success; after a failure it releases the staging file so
            // that it can be deleted.
            target->Close();
            if (!stored)
                File::Delete(staging);
        });
    if (m_Settings->m_BufferMode == 1)
    {
        m_Inner->Close();
        File::Delete(String::Concat(full, pravik::Str(kBufferSuffix)));
    }
}

void VaultFileStream::Dispose()
{
    auto* memory = pravik::As<MemoryStream>(m_Inner);
    // Only a writer's open memory buffer is kept, and only while the slot is empty. The limit is
    // 16 << 20 = 16777216 bytes of capacity, not length, so one very large save does not hold its
    // memory for good.
    if (m_Writing && memory && memory->m_Open && !s_Spare && memory->get_Capacity() <= kSpareLimit)
    {
        s_Spare = memory;
        // Keeps the base Dispose from closing the stream that has just become the spare.
        m_Inner = nullptr;
    }
    VaultStream::Dispose();
    // A writer disposed without a save leaves no buffer behind.
    if (m_Writing && m_Settings->m_BufferMode == 1)
        File::Delete(String::Concat(m_Settings->m_Path.fullPath, pravik::Str(kBufferSuffix)));
}

// ---- preferences --------------------------------------------------------------------

pravik::Array<uint8_t>* VaultPlayerPrefsStream::ReadKey(String* key)
{
    // A missing key reads as zero bytes, so a reader over it opens an empty stream where a file
    // reader would throw.
    if (!TavroEngine::PlayerPrefs::HasKey(key))
        return pravik::Array<uint8_t>::New(0);
    return System::Convert::FromBase64String(TavroEngine::PlayerPrefs::GetString(key));
}

void VaultPlayerPrefsStream::Ctor(VaultSettings* settings, bool forWriting)
{
    m_Settings = settings;
    m_Inner = forWriting ? NewBuffer() : OverBytes(ReadKey(settings->m_Path.relativePath));
}

// With an empty tag the answer is false even when the key holds data; the file stream has no such
// condition.
bool VaultPlayerPrefsStream::Exists()
{
    return m_Settings->get_tag()->Length() > 0 &&
           TavroEngine::PlayerPrefs::HasKey(m_Settings->m_Path.relativePath);
}

// Appending decodes the old text, joins the bytes and encodes them once, because joining two
// Base64 texts could leave padding in the middle. Four old bytes and three new ones become seven
// bytes, stored as 12 characters.
void VaultPlayerPrefsStream::Store()
{
    String* key = m_Settings->m_Path.relativePath;
    pravik::Array<uint8_t>* written = pravik::Cast<MemoryStream>(m_Inner)->ToArray();
    pravik::Array<uint8_t>* bytes = written;
    if (m_Settings->m_WriteMode == 1 && TavroEngine::PlayerPrefs::HasKey(key))
    {
        pravik::Array<uint8_t>* old = ReadKey(key);
        bytes = pravik::Array<uint8_t>::New(old->Length() + written->Length());
        System::Array::Copy(old, 0, bytes, 0, old->get_Length());
        System::Array::Copy(written, 0, bytes, old->get_Length(), written->get_Length());
    }
    VaultCache::Remove(m_Settings->m_Path.fullPath);
    TavroEngine::PlayerPrefs::SetString(key, System::Convert::ToBase64String(bytes));
}

// ---- resources ----------------------------------------------------------------------

String* VaultResourcesStream::ResourcePath(VaultSettings* settings)
{
    const VaultPath& path = settings->m_Path;
    String* name = path.directory->Length() == 0
                       ? path.fileName
                       : String::Concat(path.directory, pravik::Str("/"), path.fileName);
    // Strips every leading slash: directory "/saves" with file name "slot1" gives "saves/slot1".
    while (name->Length() > 0 && name->Chars()[0] == u'/')
        name = name->Substring(1);
    return name;
}

void VaultResourcesStream::Ctor(VaultSettings* settings, bool forWriting)
{
    m_Settings = settings;
    // A writer still gets a working buffer, so writing runs normally and the refusal comes only
    // when Store is called.
    if (forWriting)
    {
        m_Inner = NewBuffer();
        return;
    }
    // A wrong extension is only logged; the load goes on, since the resource path leaves the
    // extension out anyway.
    if (!settings->m_Path.extension->EqualsUtf8(kExtension))
        TavroEngine::Debug::LogError(
            pravik::Str("Vault: save data in the resources must have the extension \".bytes\"."));
    String* path = ResourcePath(settings);
    auto* asset = TavroEngine::Resources::Load<TavroEngine::TextAsset>(path);
    if (!TavroEngine::Object::op_Implicit(asset))
    {
        TavroEngine::Debug::LogError(String::Concat(pravik::Str("Vault: no save data in the resources at '"),
                                                    path, pravik::Str("'.")));
        pravik::Throw(
            pravik::NewException<System::IO::FileNotFoundException>("No save data in the resources."));
    }
    m_Inner = OverBytes(asset->get_bytes());
}

bool VaultResourcesStream::Exists()
{
    TavroEngine::Debug::LogError(pravik::Str("Vault: save data in the resources is read-only."));
    return false;
}

void VaultResourcesStream::Store()
{
    TavroEngine::Debug::LogError(
        pravik::Str("Vault: save data in the resources is read-only; nothing was stored."));
}

} // namespace game
