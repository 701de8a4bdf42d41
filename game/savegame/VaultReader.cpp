/*
 * Walks a data set entry by entry, finds tags, decodes headers and loads or copies bodies.
 * NextEntry or ScanToTag leaves the stream at an entry's header and ReadHeader leaves it at the
 * body, so they have to be called in that order. m_Current is shared by all of them: it says where
 * the next entry starts and also limits RemainingBytes, on which the length checks rest. Bad
 * markers, lengths and header codes raise VaultInvalidDataException, while a missing tag or a
 * wrong type is logged and answered with false.
 */
#include "game/savegame/VaultReader.h"

#include <string>

#include "game/plugins/GameMetadata.h"
#include "game/savegame/VaultCache.h"
#include "game/savegame/VaultCipher.h"
#include "game/savegame/VaultInvalidDataException.h"
#include "game/savegame/VaultLoadedEntries.h"
#include "game/savegame/VaultWriter.h"
#include "managed/engine/core/Debug.h"

namespace game
{

namespace
{
using System::String;
const pravik::ClassGetter kVaultReaderInterfaces[] = {&pravik::ClassOf<System::IDisposable>};

void VaultReaderLogError(const std::string& text)
{
    TavroEngine::Debug::LogError(String::New(text));
}

std::string Quoted(String* tag)
{
    return "'" + String::ToUtf8(tag) + "'";
}

// The kind, types and encryption of a header, for messages.
std::string Describe(uint8_t kind, int32_t keyHash, int32_t valueHash)
{
    // A hash without a serialiser still gives a text with its number, so a message can be built
    // for every stored entry.
    auto name = [](int32_t hash)
    {
        VaultType* s = VaultTypeManager::GetByHash(hash);
        return s ? s->m_FullName->ToUtf8() : "an unknown type (" + std::to_string(hash) + ")";
    };
    switch (static_cast<VaultCollectionKind>(kind))
    {
    case VaultCollectionKind::Single:
        return "a single " + name(valueHash);
    case VaultCollectionKind::Array:
        return "an array of " + name(valueHash);
    case VaultCollectionKind::Dictionary:
        return "a dictionary from " + name(keyHash) + " to " + name(valueHash);
    case VaultCollectionKind::List:
        return "a list of " + name(valueHash);
    case VaultCollectionKind::HashSet:
        return "a hash set of " + name(valueHash);
    case VaultCollectionKind::Queue:
        return "a queue of " + name(valueHash);
    case VaultCollectionKind::Stack:
        return "a stack of " + name(valueHash);
    }
    // Reached for a byte that is no named kind. ReadHeader lets codes up to 0x64 through, so 0x57
    // arrives here and is reported as kind 87.
    return "an entry of the unknown kind " + std::to_string(kind);
}
} // namespace

PRAVIK_DEFINE_CLASS(VaultReader, {.image = kGameImage,
                                  .name = "VaultReader",
                                  .flags = pravik::kTypePublic,
                                  .interfaces = kVaultReaderInterfaces});

VaultReader* VaultReader::Create(VaultSettings* settings)
{
    return pravik::New<VaultReader>(VaultStream::OpenForReading(settings), settings);
}

// Reads from bytes in memory; OpenEncryptedBlock uses it for a decrypted body.
VaultReader* VaultReader::Create(pravik::Array<uint8_t>* bytes, VaultSettings* settings)
{
    return pravik::New<VaultReader>(VaultStream::OpenForReading(bytes, settings), settings);
}

void VaultReader::Ctor(VaultStream* stream, VaultSettings* settings)
{
    m_Stream = pravik::NotNull(stream);
    m_Settings = pravik::NotNull(settings);
    m_BinaryReader = pravik::New<System::IO::BinaryReader>(stream->get_Inner());
    // Positions are looked up under the full path, the same key that Cache files them under. Web
    // settings get none, so there each search scans the data.
    m_Cache = settings->IsWeb() ? nullptr : VaultCache::Find(settings->m_Path.fullPath);
    // The zero positions make the first NextEntry start at byte 0. The flag is cleared because no
    // search has failed yet.
    m_Current = VaultTagInfo::NotFound();
    m_Current.notFound = false;
}

// The null checks allow disposal of a reader whose Ctor did not finish. The binary reader is
// closed before the stream it reads from.
void VaultReader::Dispose()
{
    if (m_BinaryReader)
        m_BinaryReader->Close();
    if (m_Stream)
        m_Stream->Dispose();
}

// Counts up to the end of the current entry while the position lies before it, otherwise up to the
// end of the data. With 100 bytes and nextEntry 40, position 30 leaves 10 bytes and position 50
// leaves 50.
int64_t VaultReader::RemainingBytes()
{
    int64_t position = get_Position();
    int64_t end = get_Length();
    if (m_Current.nextEntry > position && m_Current.nextEntry < end)
        end = m_Current.nextEntry;
    return end > position ? end - position : 0;
}

// Meant to run before anything is read or allocated for the count, so a damaged number cannot ask
// for more than the data holds. The product is formed in 64 bits: 2,000,000,000 elements of 4
// bytes give 8,000,000,000 and do not wrap. A negative count raises too.
void VaultReader::RequireFits(int64_t count, int64_t bytesEach, const char* what)
{
    if (count < 0 || count * bytesEach > RemainingBytes())
    {
        std::string detail = std::string("a count of ") + std::to_string(count) + " for " + what +
                             " runs past the " + std::to_string(RemainingBytes()) + " bytes left";
        VaultInvalidDataException::Raise(detail.c_str());
    }
}

// Zero and negative counts both come back as 0 without an exception; only a positive count is
// checked against the bytes left.
int32_t VaultReader::ReadCount(int64_t bytesEach, const char* what)
{
    int32_t n = m_BinaryReader->ReadInt32();
    if (n < 1)
        return 0;
    RequireFits(n, bytesEach, what);
    return n;
}

// Steps to the entry at m_Current.nextEntry and leaves the stream at its header. False means the
// end of the data or a zero byte where a marker would stand; anything else that is no marker
// raises.
bool VaultReader::NextEntry()
{
    int64_t length = get_Length();
    if (m_Current.nextEntry >= length)
        return false;
    // Seeking first means callers may leave the stream anywhere, for example in the middle of a
    // body they did not read.
    Seek(m_Current.nextEntry);
    int64_t start = m_Current.nextEntry;
    uint8_t marker = m_BinaryReader->ReadByte();
    // A zero ends the walk quietly, so zero bytes after the last entry are accepted.
    if (marker == 0)
        return false;
    if (marker != vault::kEntryMarker)
        VaultInvalidDataException::Raise(("no entry marker at byte " + std::to_string(start)).c_str());
    // The tag and length must lie inside the data: the whole entry is
    // checked before any of it is believed.
    m_Current.nextEntry = length;
    String* tag;
    int32_t entryLength;
    try
    {
        tag = m_BinaryReader->ReadString();
        entryLength = m_BinaryReader->ReadInt32();
    }
    catch (const pravik::ManagedException& e)
    {
        // Only running out of bytes is turned into the damaged-data error; any other exception
        // goes on unchanged.
        if (!e.As<System::IO::EndOfStreamException>())
            throw;
        VaultInvalidDataException::Raise(
            ("the entry at byte " + std::to_string(start) + " is cut short").c_str());
    }
    // The stored length counts from this point. With dataStart 20 and a length of 10 the next
    // entry starts at byte 30, so the data must hold at least 30 bytes.
    int64_t dataStart = get_Position();
    if (entryLength < 1 || dataStart + entryLength > length)
        VaultInvalidDataException::Raise(("the entry at byte " + std::to_string(start) + " claims " +
                                          std::to_string(entryLength) + " bytes of " +
                                          std::to_string(length - dataStart) + " left")
                                             .c_str());
    // Set only once the length has been checked. If a check above raised, nextEntry still equals
    // the data length, and a further NextEntry would return false.
    m_Current = VaultTagInfo{tag, start, dataStart, dataStart + entryLength, false};
    return true;
}

// Puts the walk back before the first entry, since the next NextEntry starts at byte 0.
void VaultReader::Reset()
{
    Seek(0);
    m_Current = VaultTagInfo{String::Empty(), 0, 0, 0, false};
}

// On true, m_Current is the entry and the stream stands at its header, whichever way it was found.
// Empty data returns false at once.
bool VaultReader::ScanToTag(String* tag)
{
    if (get_Length() == 0)
        return false;
    VaultTagInfo cached;
    // A cached position saves the scan. A tag that the cache lacks, or a null tag, still goes
    // through the full scan below.
    if (m_Cache && tag && m_Cache->TryGetValue(tag, &cached))
    {
        m_Current = cached;
        Seek(cached.dataStart);
        return true;
    }
    Reset();
    while (NextEntry())
    {
        if (String::Equals(m_Current.tag, tag))
            return true;
    }
    return false;
}

// Decodes two forms of header. In one, 0xFF comes before four-byte type hashes; in the other,
// single bytes up to 0x50 are type keys. The bytes 0x53, 0xFF and a hash mean a list of that type.
// The bytes 0x52, 10, 11 mean a dictionary with Vector2 values and Vector3 keys, as the value type
// comes first.
VaultHeader VaultReader::ReadHeader()
{
    VaultHeader header{static_cast<uint8_t>(VaultCollectionKind::Single), 0, 0, false};
    bool haveFirstKey = false;
    int32_t firstHash = 0;
    // Turns a type key into the serialiser's hash, so callers compare hashes whichever form was
    // stored.
    auto serialiserOfKey = [&](uint8_t key)
    {
        VaultType* s = VaultTypeManager::GetByKey(key);
        if (!s)
            VaultInvalidDataException::Raise(
                ("the old header names the unknown type key " + std::to_string(key)).c_str());
        return s->m_Hash;
    };
    // The type that ends the header: a dictionary that named its first type
    // already ends on its key type; anything else on its value type.
    auto withLastType = [&](int32_t hash)
    {
        // The first type of a dictionary was kept in firstHash, and the hash that arrives now
        // belongs to the keys.
        if (header.collectionType == static_cast<uint8_t>(VaultCollectionKind::Dictionary) && haveFirstKey)
        {
            header.keyType = hash;
            header.valueType = firstHash;
        }
        else
        {
            header.valueType = hash;
        }
        return header;
    };
    for (;;)
    {
        if (RemainingBytes() < 1)
            VaultInvalidDataException::Raise("the header runs past its entry");
        uint8_t code = m_BinaryReader->ReadByte();
        // Skipped and not taken as a code. Without this test 0x7B would fall through to the error
        // at the end of the loop.
        if (code == vault::kTerminator)
            continue;
        // Sets only the flag; the codes for kind and type are still to come.
        if (code == vault::kEncryptedMark)
        {
            header.encrypted = true;
            continue;
        }
        if (code == vault::kEndOfCodes)
        {
            RequireFits(1, 4, "the header's type hash");
            return withLastType(m_BinaryReader->ReadInt32());
        }
        // Type keys end at 0x50 and kinds start at 0x51, so one comparison tells them apart. A key
        // for a single value or an element type ends the header.
        if (code <= 0x50)
            return withLastType(serialiserOfKey(code));
        // A dictionary names two types, so the byte after its code is read here to learn whether
        // hashes or keys follow.
        if (code == static_cast<uint8_t>(VaultCollectionKind::Dictionary))
        {
            header.collectionType = code;
            if (RemainingBytes() < 1)
                VaultInvalidDataException::Raise("the header runs past its entry");
            uint8_t next = m_BinaryReader->ReadByte();
            if (next == vault::kEndOfCodes)
            {
                // Both hashes, eight bytes together, must fit before the first is read. The value
                // hash is stored before the key hash.
                RequireFits(2, 4, "the header's type hashes");
                header.valueType = m_BinaryReader->ReadInt32();
                header.keyType = m_BinaryReader->ReadInt32();
                return header;
            }
            if (next > 0x50)
                VaultInvalidDataException::Raise(
                    ("the header code " + std::to_string(next) + " follows a dictionary").c_str());
            firstHash = serialiserOfKey(next);
            haveFirstKey = true;
            continue;
        }
        // The range is wider than the named kinds, which end at 0x56. Another code, such as 0x57,
        // is kept as it is: ProcessHeader then reports a wrong kind, and ReadAll passes over the
        // entry.
        if (code >= 0x51 && code <= 0x64)
        {
            header.collectionType = code;
            continue;
        }
        // Single is only the starting value of collectionType and no code of its own, so a stored
        // 0x7C raises here as well.
        VaultInvalidDataException::Raise(
            ("the header code " + std::to_string(code) + " is no header code").c_str());
    }
}

// Finds the entry and compares its header with the types asked for. On true the stream stands at
// the body and m_Encrypted says whether that body is encrypted. The checks do not stop at the
// first failure, so one call can log several mismatches.
bool VaultReader::ProcessHeader(VaultCollectionKind expected, VaultType* valueSerialiser,
                                VaultType* keySerialiser, String* tag)
{
    // Cleared first, so that a missing tag does not leave the flag of an earlier entry behind.
    m_Encrypted = false;
    if (!ScanToTag(tag))
    {
        VaultReaderLogError("Vault: there is no entry " + Quoted(tag) + " to read.");
        return false;
    }
    VaultHeader header = ReadHeader();
    m_Encrypted = header.encrypted;
    bool ok = true;
    std::string stored = Describe(header.collectionType, header.keyType, header.valueType);
    if (!valueSerialiser)
    {
        VaultReaderLogError("Vault: the entry " + Quoted(tag) +
                            " is asked for as a type that has no serialiser.");
        ok = false;
    }
    if (header.collectionType != static_cast<uint8_t>(expected))
    {
        if (expected == VaultCollectionKind::Single)
            VaultReaderLogError("Vault: the entry " + Quoted(tag) + " holds " + stored +
                                ", not a single value.");
        else
            VaultReaderLogError("Vault: the entry " + Quoted(tag) + " holds " + stored + ", not " +
                                Describe(static_cast<uint8_t>(expected),
                                         keySerialiser ? keySerialiser->m_Hash : 0,
                                         valueSerialiser ? valueSerialiser->m_Hash : 0) +
                                ".");
        ok = false;
    }
    // Without a key serialiser the key type is not compared, since only a dictionary has one.
    if (keySerialiser && keySerialiser->m_Hash != header.keyType)
    {
        VaultReaderLogError("Vault: the keys of the entry " + Quoted(tag) + " are not " +
                            keySerialiser->m_FullName->ToUtf8() + " (it holds " + stored + ").");
        ok = false;
    }
    if (valueSerialiser && valueSerialiser->m_Hash != header.valueType)
    {
        VaultReaderLogError("Vault: the values of the entry " + Quoted(tag) + " are not " +
                            valueSerialiser->m_FullName->ToUtf8() + " (it holds " + stored + ").");
        ok = false;
    }
    return ok;
}

// Copies the bytes from start up to, but not including, end. In buffer mode 1 they go in blocks of
// m_BufferSize, or 4098 when that is not positive: 10,000 bytes then go as 4098, 4098 and 1804. In
// other modes the whole range is one block.
void VaultReader::CopyRange(int64_t start, int64_t end, VaultWriter* writer)
{
    Seek(start);
    int64_t block = m_Settings->m_BufferMode == 1
                        ? (m_Settings->m_BufferSize > 0 ? m_Settings->m_BufferSize : 4098)
                        : end - start;
    while (start < end)
    {
        int64_t n = std::min(block, end - start);
        pravik::Array<uint8_t>* bytes = m_BinaryReader->ReadBytes(static_cast<int32_t>(n));
        // ReadBytes returns a shorter array at the end of the data, and passing that on would give
        // the writer a truncated entry.
        if (bytes->get_Length() != n)
            VaultInvalidDataException::Raise("the data ends inside a copied entry");
        writer->WriteRaw(bytes);
        start += n;
    }
}

// Copies the raw bytes from marker to terminator, so an encrypted entry is carried over without
// its password.
void VaultReader::CopyEntry(VaultWriter* writer)
{
    CopyRange(m_Current.entryStart, m_Current.nextEntry, writer);
    Seek(m_Current.nextEntry);
}

bool VaultReader::TagExists(String* tag)
{
    bool found = ScanToTag(tag);
    // Without this a following NextEntry would go on after the found entry and miss those before
    // it.
    Reset();
    return found;
}

pravik::Array<String*>* VaultReader::GetTags()
{
    auto* tags = pravik::New<System::Collections::Generic::List<String*>>();
    Reset();
    while (NextEntry())
        tags->Add(m_Current.tag);
    return tags->ToArray();
}

System::Collections::Generic::Dictionary<String*, VaultHeader>* VaultReader::GetHeaders()
{
    auto* headers = pravik::New<System::Collections::Generic::Dictionary<String*, VaultHeader>>();
    Reset();
    while (NextEntry())
    {
        String* tag = m_Current.tag;
        // Reads no body: NextEntry seeks past it by the entry's stored length.
        headers->Add(tag, ReadHeader());
    }
    return headers;
}

// Leaves this reader's data as it is and gives the writer every entry with another tag. For
// entries A, B and C, deleting B writes A and C and returns true; for an unknown tag all are
// written and the result is false.
bool VaultReader::DeleteTag(String* tag, VaultWriter* writer)
{
    bool met = false;
    Reset();
    while (NextEntry())
    {
        if (String::Equals(m_Current.tag, tag))
            met = true;
        else
            CopyEntry(writer);
    }
    return met;
}

pravik::Array<uint8_t>* VaultReader::ReadAllBytes()
{
    Seek(0);
    return m_BinaryReader->ReadBytes(static_cast<int32_t>(get_Length()));
}

// Walks the data once and records where each entry lies, so that ScanToTag can seek straight to a
// tag. It ends with Reset, so a walk started afterwards begins at the first entry.
void VaultReader::Cache()
{
    VaultCache::Positions* positions = VaultCache::Create(m_Settings->m_Path.fullPath);
    Reset();
    while (NextEntry())
        positions->set_Item(m_Current.tag, m_Current);
    m_Cache = positions;
    Reset();
}

// An encrypted body is a four-byte count followed by that many cipher bytes. The result is a
// separate reader over the decrypted bytes, while this reader's stream is left just after the
// cipher bytes.
VaultReader* VaultReader::OpenEncryptedBlock()
{
    int32_t count = m_BinaryReader->ReadInt32();
    RequireFits(count, 1, "the encrypted body");
    // The cipher bytes must form whole 16-byte blocks, at least one: 32 is accepted, 0 and 20
    // raise.
    if (count < 16 || count % 16 != 0)
        VaultInvalidDataException::Raise(
            ("an encrypted body of " + std::to_string(count) + " bytes").c_str());
    pravik::Array<uint8_t>* cipher = m_BinaryReader->ReadBytes(count);
    auto* cipherObject = pravik::New<VaultCipher>(m_Settings->m_Password);
    pravik::Array<uint8_t>* plain = nullptr;
    try
    {
        plain = cipherObject->Decrypt(cipher);
    }
    catch (const pravik::ManagedException&)
    {
        // The log names the entry, which the exception may not do; the bare throw then passes the
        // same exception on.
        VaultReaderLogError("Vault: the encrypted body of the entry " + Quoted(m_Current.tag) +
                            " cannot be decrypted: the password is wrong or the data is damaged.");
        throw;
    }
    // The new reader gets its own memory settings, since its bytes are already plain and do not
    // come from the place m_Settings describes.
    return Create(plain, pravik::New<VaultSettings>(VaultLocation::Memory));
}

// Gives the writer everything ahead of the entry and returns to the entry's header. Together with
// CopyRest it lets a caller write something else in the entry's place. On false nothing has been
// written.
bool VaultReader::CopyBeforeTag(String* tag, VaultWriter* writer)
{
    if (!ScanToTag(tag))
        return false;
    VaultTagInfo found = m_Current;
    CopyRange(0, found.entryStart, writer);
    m_Current = found;
    Seek(found.dataStart);
    return true;
}

// Starts at the current position, so the caller must first move past whatever is not to be copied.
// Straight after CopyBeforeTag the stream still stands at the old entry's header.
void VaultReader::CopyRest(VaultWriter* writer)
{
    CopyRange(get_Position(), get_Length(), writer);
}

// Only logs; the default value that the message mentions has to come from the caller. A null type
// raises at NotNull.
void VaultReader::LogNoSerialiser(System::Type* type)
{
    TavroEngine::Debug::LogError(String::Concat(pravik::Str("Vault: no serialiser reads "),
                                                pravik::NotNull(type)->get_FullName(),
                                                pravik::Str("; the default value is used.")));
}

void VaultReader::LogRank(int32_t rank)
{
    VaultReaderLogError("Vault: a two-dimensional array is stored with rank " + std::to_string(rank) +
                        "; it is read as rank 2.");
}

// Reads every entry as objects, so that values of different types fit in one dictionary; the typed
// getters of VaultLoadedEntries cast them later. Empty data gives an empty result, not null.
VaultLoadedEntries* VaultReader::ReadAll()
{
    auto* loaded = pravik::New<VaultLoadedEntries>();
    if (get_Length() == 0)
        return loaded;
    Reset();
    while (NextEntry())
    {
        // This copy is kept so that the end check and the step to the next entry do not depend on
        // what reading the body does to m_Current.
        VaultTagInfo entry = m_Current;
        VaultHeader header = ReadHeader();
        m_Encrypted = header.encrypted;
        VaultType* value = VaultTypeManager::GetByHash(header.valueType);
        // The key type is 0 for anything but a dictionary, and only that case uses the key.
        VaultType* key = VaultTypeManager::GetByHash(header.keyType);
        pravik::Object* result = nullptr;
        switch (static_cast<VaultCollectionKind>(header.collectionType))
        {
        case VaultCollectionKind::Single:
            result = Read<pravik::Object*>(value);
            break;
        case VaultCollectionKind::Array:
            result = ReadArray<pravik::Object*>(value);
            break;
        case VaultCollectionKind::Dictionary:
            result = ReadDictionary<pravik::Object*, pravik::Object*>(key, value);
            break;
        case VaultCollectionKind::List:
            result = ReadList<pravik::Object*>(value);
            break;
        case VaultCollectionKind::HashSet:
            result = ReadHashSet<pravik::Object*>(value);
            break;
        case VaultCollectionKind::Queue:
            result = ReadQueue<pravik::Object*>(value);
            break;
        case VaultCollectionKind::Stack:
            result = ReadStack<pravik::Object*>(value);
            break;
        // A kind code without a name has no reader here, so the entry is left out without a
        // message and the walk goes on.
        default:
            m_Current = entry;
            continue;
        }
        m_Encrypted = false;
        // A body that does not end at its terminator was read as something
        // it is not (a two-dimensional array read as one): it is not kept.
        if (get_Position() != entry.nextEntry - 1 || m_BinaryReader->ReadByte() != vault::kTerminator)
        {
            // With nextEntry 60 the terminator is byte 59, so the body has to end at position 59.
            // If it does not, only this entry is lost and the loop carries on.
            VaultReaderLogError("Vault: the entry " + Quoted(entry.tag) + " (" +
                                Describe(header.collectionType, header.keyType, header.valueType) +
                                ") was not read to its end; it is left out.");
        }
        else
        {
            loaded->Set(entry.tag, result);
        }
        m_Current = entry;
    }
    return loaded;
}

} // namespace game
