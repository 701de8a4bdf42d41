/*
 * Builds a new data set entry by entry in a stream buffer and stores it as a whole. For a tagged
 * entry, WriteHeader reserves a length field and notes its place in m_LengthPosition, body and
 * terminator follow, and WriteLength goes back to fill the field. The tag then joins
 * m_TagsWritten, from which Save decides which stored entries to carry over. One writer holds one
 * length position, so tagged entries cannot nest; encrypted bodies are built in a separate memory
 * writer.
 */
#include "game/savegame/VaultWriter.h"

#include <cstring>

#include "game/plugins/GameMetadata.h"
#include "game/savegame/VaultCipher.h"
#include "game/savegame/VaultReader.h"
#include "managed/engine/core/Debug.h"

namespace game
{

namespace
{
using System::String;
const pravik::ClassGetter kVaultWriterInterfaces[] = {&pravik::ClassOf<System::IDisposable>};
} // namespace

namespace
{
pravik::FieldInfo kWriterFields[] = {
    PRAVIK_STATIC_FIELD(VaultWriter, s_SpareTags, pravik::kFieldPrivate),
};
} // namespace

System::Collections::Generic::List<String*>* VaultWriter::s_SpareTags = nullptr;

PRAVIK_DEFINE_CLASS(VaultWriter, {.image = kGameImage,
                                  .name = "VaultWriter",
                                  .flags = pravik::kTypePublic,
                                  .interfaces = kVaultWriterInterfaces,
                                  .fields = kWriterFields});

VaultWriter* VaultWriter::Create(VaultSettings* settings)
{
    return pravik::New<VaultWriter>(settings);
}

VaultWriter* VaultWriter::CreateMemoryWriter()
{
    // Encryption must be off: Encrypted() hands this writer to the core write forms, which would
    // otherwise call Encrypted() again and make memory writers without end.
    auto* settings = pravik::New<VaultSettings>(VaultLocation::Memory);
    settings->m_Encrypt = false;
    return Create(settings);
}

void VaultWriter::Ctor(VaultSettings* settings)
{
    m_Settings = pravik::NotNull(settings);
    m_Stream = VaultStream::OpenForWriting(settings);
    // Taking the spare list and clearing the static gives it one owner, so a second writer opened
    // meanwhile makes its own. A failed open above leaves the spare in place.
    m_TagsWritten = s_SpareTags ? s_SpareTags : pravik::New<System::Collections::Generic::List<String*>>();
    s_SpareTags = nullptr;
    m_BinaryWriter = pravik::New<System::IO::BinaryWriter>(m_Stream->get_Inner());
}

void VaultWriter::Dispose()
{
    // The stream closes (or keeps for reuse) what the binary writer writes to.
    if (m_Stream)
        m_Stream->Dispose();
    // The first of several open writers to be disposed donates its list; a later one finds the
    // slot filled and keeps its own.
    if (m_TagsWritten && !s_SpareTags)
    {
        m_TagsWritten->Clear();
        s_SpareTags = m_TagsWritten;
        m_TagsWritten = nullptr;
    }
}

namespace
{
// The longest tag whose header is gathered in one piece: marker, a one-byte
// length, the tag, the length field and at most eleven bytes of codes and
// hashes fit the scratch array.
constexpr int32_t kGatheredTagLength = 100;
static_assert(kGatheredTagLength < 0x80, "its byte count is one byte");
constexpr uint32_t kHeaderScratchSize = 1 + 1 + kGatheredTagLength + 4 + 11;

void Append(uint8_t* bytes, int32_t& n, const void* value, size_t size)
{
    std::memcpy(bytes + n, value, size);
    n += int32_t(size);
}

// The tag as the binary writer writes a string (its byte count, then its
// UTF-8 bytes), when it is short ASCII text; false (nothing appended) otherwise.
bool AppendShortAsciiTag(uint8_t* bytes, int32_t& n, String* tag)
{
    const int32_t length = tag->Length();
    if (length > kGatheredTagLength)
        return false;
    const char16_t* chars = tag->Chars();
    // Below 0x80 a character is one UTF-8 byte, so the character count is also the byte count.
    // Checking them all before appending leaves n untouched on failure.
    for (int32_t i = 0; i < length; ++i)
        if (chars[i] >= 0x80)
            return false;
    bytes[n++] = uint8_t(length);
    for (int32_t i = 0; i < length; ++i)
        bytes[n++] = uint8_t(chars[i]);
    return true;
}
} // namespace

// Layout: marker, tag, four-byte length, optional encryption mark, optional collection kind,
// end-of-codes byte, value hash and, only after that, key hash. A four-letter ASCII tag on an
// unencrypted single value gives 1 + 5 + 4 + 1 + 4 = 15 bytes.
void VaultWriter::WriteHeader(String* tag, VaultCollectionKind kind, VaultType* valueSerialiser,
                              VaultType* keySerialiser)
{
    // The header goes out in one write (two with a long or non-ASCII tag): a
    // save of many small entries spent more on the header's eight writes
    // than on the values themselves.
    System::IO::BinaryWriter* out = pravik::NotNull(m_BinaryWriter);
    pravik::NotNull(tag);
    if (!m_HeaderScratch)
        m_HeaderScratch = pravik::Array<uint8_t>::New(kHeaderScratchSize);
    uint8_t* bytes = m_HeaderScratch->Data();
    int32_t n = 0;
    bytes[n++] = vault::kEntryMarker;
    if (!AppendShortAsciiTag(bytes, n, tag))
    {
        // The binary writer encodes this tag itself, so the marker must go out ahead of it.
        out->Write(m_HeaderScratch, 0, n);
        out->Write(tag);
        n = 0;
    }
    // The gathered bytes are not in the stream yet, hence the added n: a four-letter tag in an
    // entry at position 0 puts the field at 6.
    m_LengthPosition = out->get_BaseStream()->get_Position() + n;
    const int32_t placeholder = 0;
    Append(bytes, n, &placeholder, sizeof(placeholder));
    if (pravik::NotNull(m_Settings)->m_Encrypt)
        bytes[n++] = vault::kEncryptedMark;
    if (kind != VaultCollectionKind::Single)
        bytes[n++] = static_cast<uint8_t>(kind);
    bytes[n++] = vault::kEndOfCodes;
    if (valueSerialiser)
    {
        Append(bytes, n, &valueSerialiser->m_Hash, sizeof(int32_t));
        if (keySerialiser)
            Append(bytes, n, &keySerialiser->m_Hash, sizeof(int32_t));
    }
    out->Write(m_HeaderScratch, 0, n);
}

// The length counts what follows the field: codes, hashes, body and terminator. With the field at
// 6 and the stream ending at 20, it is 20 - 6 - 4 = 10.
void VaultWriter::WriteLength()
{
    System::IO::Stream* stream = m_BinaryWriter->get_BaseStream();
    int64_t end = stream->get_Position();
    const int32_t length = static_cast<int32_t>(end - m_LengthPosition - 4);
    if (System::IO::MemoryStream* memory = m_BinaryWriter->m_Memory)
    {
        // Written in place, as the binary writer would write it after a seek.
        std::memcpy(memory->GetBuffer()->Data() + m_LengthPosition, &length, sizeof(length));
    }
    else
    {
        // The position must return to the end, or the next entry would overwrite this one.
        stream->set_Position(m_LengthPosition);
        m_BinaryWriter->Write(length);
        stream->set_Position(end);
    }
    m_LengthPosition = 0;
}

void VaultWriter::WriteRaw(pravik::Array<uint8_t>* bytes)
{
    if (bytes && bytes->Length() > 0)
        m_BinaryWriter->Write(bytes);
}

void VaultWriter::Delete(String* tag)
{
    m_TagsWritten->Add(tag);
}

bool VaultWriter::RenameTag(String* oldTag, String* newTag)
{
    VaultReader* reader = VaultReader::Create(m_Settings);
    bool found = false;
    pravik::TryFinally(
        [&]
        {
            if (!reader->CopyBeforeTag(oldTag, this))
                return;
            found = true;
            VaultTagInfo entry = reader->get_current();
            // Marker, old tag and length are read off again so that CopyRest goes on from the
            // codes. The old length stays valid because it does not count the tag.
            reader->Seek(entry.entryStart);
            System::IO::BinaryReader* in = reader->get_binaryReader();
            in->ReadByte();
            in->ReadString();
            int32_t length = in->ReadInt32();
            m_BinaryWriter->Write(vault::kEntryMarker);
            m_BinaryWriter->Write(pravik::NotNull(newTag));
            m_BinaryWriter->Write(length);
            reader->CopyRest(this);
        },
        [&] { reader->Dispose(); });
    return found;
}

// With a, b and c stored, a new b written and c deleted, checkTags gives the new b followed by the
// old a. Without it, the tag list is ignored and only what this writer holds is stored.
void VaultWriter::Save(bool checkTags)
{
    if (checkTags && m_Stream->Exists())
    {
        auto* written = pravik::New<System::Collections::Generic::HashSet<String*>>();
        for (String* tag : *m_TagsWritten)
            written->Add(tag);
        VaultReader* reader = VaultReader::Create(m_Settings);
        pravik::TryFinally(
            [&]
            {
                reader->Reset();
                while (reader->NextEntry())
                {
                    if (!written->Contains(reader->get_current().tag))
                        reader->CopyEntry(this);
                }
            },
            [&] { reader->Dispose(); });
    }
    m_Stream->Store();
}

pravik::Array<uint8_t>* VaultWriter::GetEncryptedBytes(String* password)
{
    auto* memory = pravik::Cast<System::IO::MemoryStream>(m_Stream->get_Inner());
    pravik::NotNull(memory);
    return pravik::New<VaultCipher>(password)->Encrypt(memory->ToArray());
}

void VaultWriter::LogNoSerialiser(System::Type* type)
{
    TavroEngine::Debug::LogError(String::Concat(pravik::Str("Vault: no serialiser writes "),
                                                pravik::NotNull(type)->get_FullName(),
                                                pravik::Str("; nothing was written for it.")));
}

// TaggedEntry calls this before WriteHeader, which keeps the message true: no byte of the entry is
// in the stream yet.
void VaultWriter::RaiseNoSerialiser(System::Type* type)
{
    String* name = pravik::NotNull(type)->get_FullName();
    String* message =
        String::Concat(pravik::Str("Vault: no serialiser writes "), name,
                       pravik::Str("; the entry was not written and nothing stored was changed."));
    TavroEngine::Debug::LogError(message);
    auto* exception = pravik::New<System::ArgumentException>();
    exception->m_Message = message;
    pravik::Throw(exception);
}

} // namespace game
