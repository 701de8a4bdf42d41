/*
 * Reads an object whose stored layout may differ from the current one, by looking up each
 * requested field by name in the stored type tree. BeginField finds the stored node, computes its
 * absolute stream position and pushes both on a field stack; the value is then read at that
 * position and EndField pops the entry. Positions come from StoredSize, which walks over the
 * siblings before the field. Arrays add an entry to a second stack that counts elements and
 * remembers the last position. Setup must come before the first field, and a BeginField that
 * returns 0 needs no EndField.
 */
#include "runtime/persistence/serialize/TolerantReadTransfer.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/persistence/serialize/FormerFieldNames.h"
#include "runtime/persistence/typetree/CommonStringTable.h"

namespace
{
// Names from the common block compare by address; anything else by text.
bool NamesEqual(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    const CommonStringTable& common = GetCommonStringTable();
    // One address stands for one text only if both names lie in the common block; a name from
    // elsewhere may hold the same text at another address.
    if (common.Contains(a) && common.Contains(b))
        return a == b;
    return std::strcmp(a, b) == 0;
}

// Deeper than any stored tree can nest (levels are one byte).
constexpr int kMaxStoredDepth = 300;
} // namespace

TolerantReadTransfer::TolerantReadTransfer() : m_Fields(kMemTempAlloc), m_Arrays(kMemTempAlloc)
{
    m_Fields.reserve(64);
    m_Arrays.reserve(64);
}

TolerantReadTransfer::~TolerantReadTransfer()
{
    m_Reader.EndRead();
}

void TolerantReadTransfer::Setup(TypeTreeIterator storedRoot, int64_t basePosition, int64_t objectSize,
                                 uint32_t flags, MemLabelId label)
{
    // Positions are absolute in the stream, so the object covers basePosition up to basePosition +
    // objectSize. Clearing both stacks makes the next BeginField open the root.
    m_StoredRoot = storedRoot;
    m_BasePosition = basePosition;
    m_ObjectSize = objectSize;
    m_Flags = flags;
    m_MemLabel = label;
    m_Fields.clear();
    m_Arrays.clear();
    m_DidReadLastField = 0;
}

void TolerantReadTransfer::PushField(TypeTreeIterator stored, int64_t position, const char* requestedType)
{
    FieldEntry& entry = m_Fields.emplace_back();
    entry.stored = stored;
    entry.requestedType = requestedType;
    entry.position = position;
    // A field counts as version 1 until SetVersion says otherwise. Its first child starts at the
    // field's own position, since a node has no header in the stream.
    entry.version = 1;
    entry.cachedChild = stored.FirstChild();
    entry.cachedChildPosition = position;
}

int32_t TolerantReadTransfer::ReadStoredInt32(int64_t position)
{
    int32_t value = 0;
    // A negative position would turn into a huge unsigned offset, so a range that cannot fit goes
    // to CheckBounds instead and the value is 0.
    if (position < 0)
    {
        m_Reader.CheckBounds(0, UINT64_MAX);
        return 0;
    }
    m_Reader.ReadInt32At(value, uint64_t(position));
    if (ConvertEndianess())
        value = int32_t(__builtin_bswap32(uint32_t(value)));
    return value;
}

void TolerantReadTransfer::ReadStoredScalar(void* destination, uint32_t byteCount)
{
    int64_t position = m_Fields.back().position;
    if (position < 0)
    {
        std::memset(destination, 0, byteCount);
        m_Reader.CheckBounds(0, UINT64_MAX);
        return;
    }
    m_Reader.ReadAt(destination, byteCount, uint64_t(position));
    if (ConvertEndianess() && byteCount > 1)
    {
        uint8_t* bytes = static_cast<uint8_t*>(destination);
        // Reverses the value in place: 01 02 03 04 becomes 04 03 02 01.
        for (uint32_t i = 0; i < byteCount / 2; ++i)
            std::swap(bytes[i], bytes[byteCount - 1 - i]);
    }
}

// How far a stored field reaches from position. Every element walk advances or
// stops, and stops at the object's end, so hostile counts cost no more than
// the object's bytes.
int64_t TolerantReadTransfer::StoredSize(TypeTreeIterator node, int64_t position, int depth)
{
    const TypeTreeNode& stored = node.GetNode();
    int64_t objectEnd = m_BasePosition + m_ObjectSize;
    // One past the object's end makes the callers' position tests fail, which unwinds the whole
    // walk.
    if (depth > kMaxStoredDepth || IsCorrupted())
        return objectEnd + 1;
    // A byte size of -1 marks a variable size. Alignment inside a child also rules out the
    // shortcut, because the padding depends on where the field starts.
    if (stored.m_ByteSize != -1 && (stored.m_MetaFlag & kAnyChildUsesAlignBytesFlag) == 0)
    {
        position += stored.m_ByteSize;
    }
    else if (stored.m_IsArray)
    {
        // An array is a 4-byte count followed by its elements, whose layout is child 1; child 0 is
        // the count. Three 4-byte elements at 100 end at 100 + 4 + 12 = 116.
        int32_t count = ReadStoredInt32(position);
        position += 4;
        TypeTreeIterator element = node.Child(1);
        if (count > 0 && element)
        {
            const TypeTreeNode& e = element.GetNode();
            if (IsFixedUnaligned(e))
            {
                // Multiplied in 64 bits, since a large stored count times the element size can
                // exceed 32 bits.
                position += int64_t(count) * e.m_ByteSize;
            }
            else
            {
                for (int32_t i = 0; i < count; ++i)
                {
                    int64_t next = StoredSize(element, position, depth + 1);
                    // An element that occupies no bytes leaves every later one empty too.
                    if (next <= position)
                        break;
                    position = next;
                    if (position > objectEnd)
                        break;
                }
            }
        }
    }
    else
    {
        for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling())
        {
            position = StoredSize(child, position, depth + 1);
            if (position > objectEnd)
                break;
        }
    }
    // Rounds up to a multiple of 4, so 13 becomes 16 and 16 stays.
    if (stored.m_MetaFlag & kAlignBytesFlag)
        position = (position + 3) & ~int64_t(3);
    return position;
}

// Finds where an element starts. Fixed sizes are computed directly: element 5 of 12 bytes from 104
// is at 164. Others are walked on from the last element found, so reading in order costs one step
// per element. The caller makes sure that an array entry exists.
int64_t TolerantReadTransfer::ElementPosition(TypeTreeIterator element, int64_t firstPosition, int32_t index)
{
    const TypeTreeNode& node = element.GetNode();
    if (IsFixedUnaligned(node))
        return firstPosition + int64_t(index) * node.m_ByteSize;
    ArrayEntry& array = m_Arrays.back();
    int32_t at = 0;
    int64_t position = firstPosition;
    // The cache only helps going forward; an earlier index, or the initial 0x7FFFFFFF, starts
    // again at the first element.
    if (array.cachedIndex <= index)
    {
        at = array.cachedIndex;
        position = array.cachedPosition;
    }
    int64_t objectEnd = m_BasePosition + m_ObjectSize;
    for (; at < index && position <= objectEnd; ++at)
    {
        int64_t next = StoredSize(element, position, 1);
        if (next <= position)
            break; // empty elements: every later one starts here too
        position = next;
    }
    array.cachedIndex = index;
    array.cachedPosition = position;
    return position;
}

// Opens a stored field and says how it can be read. 0 means not found and nothing pushed; 1 a
// matching type; 2 a matching type of fixed size without alignment padding; -1 a different type,
// with a converter if one is known. In the last three cases the field is on the stack and needs an
// EndField.
int TolerantReadTransfer::BeginField(const char* name, const char* typeName, TypeConverter* converter,
                                     bool acceptAnyType)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_DidReadLastField = 0;

    if (m_Fields.empty())
    {
        // A differing root name is only logged; reading goes on from the stored root.
        if (!NamesEqual(m_StoredRoot.GetFieldName(), name))
            ErrorString("name != m_OldBaseType.Name ()");
        PushField(m_StoredRoot, m_BasePosition, typeName);
        return 1;
    }

    FieldEntry& parent = m_Fields.back();
    TypeTreeIterator match;
    int64_t matchPosition = 0;
    int64_t objectEnd = m_BasePosition + m_ObjectSize;

    // The first sibling from child on whose stored name passes, with its
    // position; the walk stops once positions pass the object's end.
    auto findSibling = [&](TypeTreeIterator child, int64_t position, auto accepts)
    {
        for (; child; child = child.NextSibling())
        {
            if (accepts(child.GetFieldName()))
            {
                match = child;
                matchPosition = position;
                return;
            }
            position = StoredSize(child, position, 1);
            if (position > objectEnd)
                return;
        }
    };
    // Fields read in stored order are found where the last lookup stopped.
    findSibling(parent.cachedChild, parent.cachedChildPosition,
                [&](const char* storedName) { return NamesEqual(storedName, name); });
    // The first search began at the cached child, so it misses fields that lie earlier. The second
    // starts from the front and also accepts names from before a rename, looked up under the
    // parent's requested type.
    if (!match)
    {
        const FormerNameSet* oldNames = GetFormerFieldNames(parent.requestedType, name);
        findSibling(parent.stored.FirstChild(), parent.position,
                    [&](const char* storedName) {
                        return NamesEqual(storedName, name) ||
                               (oldNames != nullptr && oldNames->count(storedName) != 0);
                    });
        if (!match)
            return 0;
    }
    // Stored before the element offset is added, so for an array the cache keeps the position of
    // the first element.
    parent.cachedChild = match;
    parent.cachedChildPosition = matchPosition;

    // The first child of an array is its count, so only a later child is an element. Each such
    // lookup moves on to the next element, which is why a caller asks for the same name again and
    // again.
    if (parent.stored.GetNode().m_IsArray && match != parent.stored.FirstChild() && !m_Arrays.empty())
    {
        ArrayEntry& array = m_Arrays.back();
        matchPosition = ElementPosition(match, matchPosition, array.elementIndex);
        ++m_Arrays.back().elementIndex;
    }

    // Pushing may move the entries of m_Fields, so parent must not be used after this.
    PushField(match, matchPosition, typeName);
    const TypeTreeNode& stored = match.GetNode();
    if (acceptAnyType || NamesEqual(match.GetTypeName(), typeName))
    {
        if (stored.m_ByteSize == -1)
            return 1;
        return (stored.m_MetaFlag & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) == 0 ? 2 : 1;
    }
    if (converter != nullptr)
        *converter = FindConverter(match.GetTypeName(), typeName);
    return -1;
}

void TolerantReadTransfer::EndField()
{
    if (!m_Fields.empty())
        m_Fields.pop_back();
    // BeginField clears this mark, so it stays 0 after a field that was not found.
    m_DidReadLastField = 1;
}

// Opens the array field and reads its count. When it returns 0, nothing is open and count is
// untouched; otherwise EndArrayField must follow.
int TolerantReadTransfer::BeginArrayField(const char* name, const char* typeName, int32_t& count)
{
    if (BeginField(name, typeName, nullptr, false) == 0)
        return 0;
    TypeConverter converter = nullptr;
    int result = BeginField("size", "int", &converter, false);
    // The count is read while "size" is the top field, because the position and the converter both
    // depend on the open entry.
    if (result > 0)
        count = ReadStoredInt32(m_Fields.back().position);
    else if (result == -1 && converter != nullptr)
        converter(&count, *this);
    if (result != 0)
        EndField();
    ArrayEntry& array = m_Arrays.emplace_back();
    array.elementIndex = 0;
    array.cachedPosition = -1;
    // Higher than any real index, so the first lookup ignores the cached position.
    array.cachedIndex = 0x7FFFFFFF;
    return 1;
}

void TolerantReadTransfer::EndArrayField()
{
    if (!m_Arrays.empty())
        m_Arrays.pop_back();
    EndField();
}

// Accepts a count only if its elements fit in the rest of the object, before the caller relies on
// it. With 20 bytes left, 5 elements of 4 bytes pass and 6 fail; a negative count fails too. An
// element size of 0 or less is taken as 1 byte.
bool TolerantReadTransfer::CheckedCount(int32_t count, int64_t elementsStart, int32_t elementSize,
                                        const char* name)
{
    int64_t remaining = m_BasePosition + m_ObjectSize - elementsStart;
    if (remaining < 0)
        remaining = 0;
    int64_t size = elementSize > 0 ? elementSize : 1;
    if (count >= 0 && int64_t(count) * size <= remaining)
        return true;
    // Only the first failure is logged, since the mark set below stays for later ones.
    if (!IsCorrupted())
    {
        std::string path = m_Reader.GetCache() != nullptr ? m_Reader.GetCache()->GetPathName() : "";
        ErrorFormat(
            "The file '%s' is corrupted! A count of %d for '%s' does not fit in the %lld bytes that remain.",
            path.c_str(), count, name, (long long)remaining);
    }
    m_Reader.MarkCorrupted();
    return false;
}

void TolerantReadTransfer::SetVersion(int32_t version)
{
    if (!m_Fields.empty())
        m_Fields.back().version = version;
}

// Compares the stored version with the one the class set for the open field. With 2 stored and 3
// set this is false, while FieldVersionAtMost(2) is true.
bool TolerantReadTransfer::FieldVersionIsCurrent() const
{
    return !m_Fields.empty() && m_Fields.back().stored.GetNode().m_Version == m_Fields.back().version;
}

bool TolerantReadTransfer::FieldVersionEquals(int32_t version) const
{
    return !m_Fields.empty() && m_Fields.back().stored.GetNode().m_Version == version;
}

bool TolerantReadTransfer::FieldVersionAtMost(int32_t version) const
{
    return !m_Fields.empty() && m_Fields.back().stored.GetNode().m_Version <= version;
}

void TolerantReadTransfer::TransferTypeless(uint32_t* byteCount, const char* name, uint32_t)
{
    int32_t count = 0;
    m_TypelessDataPosition = -1;
    if (BeginArrayField(name, "TypelessData", count))
    {
        // The count field is closed again, so the top entry is the array itself and its bytes
        // start after the 4-byte count.
        int64_t dataStart = m_Fields.back().position + 4;
        if (!CheckedCount(count, dataStart, 1, name))
            count = 0;
        // Kept for TransferTypelessData, which runs after the field is closed; -1 means there was
        // no such field.
        m_TypelessDataPosition = dataStart;
        EndArrayField();
    }
    *byteCount = uint32_t(count);
}

void TolerantReadTransfer::TransferTypelessData(uint32_t byteCount, void* destination, uint32_t)
{
    if (byteCount == 0 || destination == nullptr || m_TypelessDataPosition < 0)
        return;
    m_Reader.SetPosition(uint64_t(m_TypelessDataPosition));
    m_Reader.Read(destination, byteCount);
}

void TolerantReadTransfer::TransferPPtr(int32_t& instanceID)
{
    FileAndPathID reference;
    bool resolve = NeedsInstanceIDRemapping();
    // Without remapping, the file ID slot carries the instance ID itself. Filling it first keeps
    // the old value if only "m_PathID" is stored.
    if (!resolve)
        reference.fileID = instanceID;
    Transfer(reference.fileID, "m_FileID");
    bool haveFile = DidReadLastField();
    Transfer(reference.pathID, "m_PathID");
    bool havePath = DidReadLastField();
    // With neither part stored, the caller's reference keeps its value.
    if (!haveFile && !havePath)
        return;
    instanceID = resolve ? FileAndLocalIDToInstanceID(reference) : reference.fileID;
}
