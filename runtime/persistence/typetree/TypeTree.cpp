/*
 * Keeps a type description as an array of nodes in depth-first order, where a node's level alone
 * tells its father and children, plus one buffer of zero-terminated names. Read fills them from
 * either a flat block or nested records, depending on the format version, and Write produces the
 * same two forms. Names set or read record by record pass through InternString, which gives an
 * offset into the shared common block or the tree's own buffer. Iterators hold a tree and an
 * index, so they stay usable when the node array grows, while node references may not.
 */
#include "runtime/persistence/typetree/TypeTree.h"

#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/persistence/typetree/CommonStringTable.h"

namespace
{
const char kHeaderInvalid[] = "Fatal error while reading file. Header is invalid!";
// Limits for the nested form: a record that claims more than 5000 children is refused, and so is a
// node 50 levels below the root.
constexpr uint32_t kMaxRecursiveChildren = 5000;
constexpr int32_t kMaxRecursiveDepth = 50;

uint32_t Swap32(uint32_t v)
{
    return __builtin_bswap32(v);
}

// A flat node between the two byte orders.
void SwapNodeBytes(TypeTreeNode& node)
{
    // The single-byte level has no byte order. Swapping twice restores the value, so reading and
    // writing share this function.
    node.m_Version = __builtin_bswap16(node.m_Version);
    node.m_TypeStrOffset = Swap32(node.m_TypeStrOffset);
    node.m_NameStrOffset = Swap32(node.m_NameStrOffset);
    node.m_ByteSize = int32_t(Swap32(uint32_t(node.m_ByteSize)));
    node.m_Index = int32_t(Swap32(uint32_t(node.m_Index)));
    node.m_MetaFlag = Swap32(node.m_MetaFlag);
}

// On short input both the cursor and the value stay as they were, so callers can chain reads with
// && and keep their defaults.
bool ReadU32(const uint8_t*& cursor, const uint8_t* end, bool swapped, uint32_t& value)
{
    if (end - cursor < 4)
        return false;
    // Copied bytewise because the cursor follows names of any length and need not be aligned.
    std::memcpy(&value, cursor, 4);
    if (swapped)
        value = Swap32(value);
    cursor += 4;
    return true;
}

// A name ends at its zero byte or at the end of the metadata; only a name cut
// off by the end needs a terminated copy.
const char* ReadCString(const uint8_t*& cursor, const uint8_t* end, dynamic_array<char>& scratch)
{
    const uint8_t* zero =
        cursor < end ? static_cast<const uint8_t*>(std::memchr(cursor, 0, size_t(end - cursor))) : nullptr;
    // The usual result points into the metadata itself and lives as long as that does.
    if (zero != nullptr)
    {
        const char* text = reinterpret_cast<const char*>(cursor);
        cursor = zero + 1;
        return text;
    }
    // One byte more than what is left, for the terminator. This result is valid only until scratch
    // is used again.
    scratch.resize_uninitialized(uint64_t(end - cursor) + 1);
    if (end > cursor)
        std::memcpy(scratch.data(), cursor, size_t(end - cursor));
    scratch[uint64_t(end - cursor)] = 0;
    cursor = end;
    return scratch.data();
}

void AppendU32(dynamic_array<uint8_t>& out, uint32_t value, bool swapped)
{
    if (swapped)
        value = Swap32(value);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + 4);
}

void AppendCString(dynamic_array<uint8_t>& out, const char* text)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    // The extra byte carries the terminator, which is what ReadCString looks for.
    out.insert(out.end(), bytes, bytes + std::strlen(text) + 1);
}

uint32_t StringHash(const char* text)
{
    // 32-bit FNV-1a. The hash only picks the slot where a search starts; strcmp decides whether
    // two names are equal.
    uint32_t h = 2166136261u;
    for (; *text != 0; ++text)
        h = (h ^ uint8_t(*text)) * 16777619u;
    return h;
}
} // namespace

// ---------------------------------------------------------------- iterator

TypeTreeNode& TypeTreeIterator::GetNode() const
{
    return m_Tree->GetNodes()[m_Index];
}

const char* TypeTreeIterator::GetTypeName() const
{
    return m_Tree->GetString(GetNode().m_TypeStrOffset);
}

const char* TypeTreeIterator::GetFieldName() const
{
    return m_Tree->GetString(GetNode().m_NameStrOffset);
}

TypeTreeIterator TypeTreeIterator::FirstChild() const
{
    const dynamic_array<TypeTreeNode>& nodes = m_Tree->GetNodes();
    // In depth-first order a first child can only be the very next node. With levels 0 1 2 1, node
    // 1 has child 2, while node 2 is followed by a shallower node and has none.
    uint32_t next = m_Index + 1;
    if (next < nodes.size() && nodes[next].m_Level == nodes[m_Index].m_Level + 1)
        return TypeTreeIterator(m_Tree, next);
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::NextSibling() const
{
    const dynamic_array<TypeTreeNode>& nodes = m_Tree->GetNodes();
    uint8_t level = nodes[m_Index].m_Level;
    // Deeper nodes are descendants and are skipped; a shallower one ends the father's subtree.
    // With levels 0 1 2 1, the search from node 1 passes node 2 and returns node 3.
    for (uint64_t i = m_Index + 1; i < nodes.size(); ++i)
    {
        if (nodes[i].m_Level > level)
            continue;
        if (nodes[i].m_Level == level)
            return TypeTreeIterator(m_Tree, uint32_t(i));
        break;
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Father() const
{
    const dynamic_array<TypeTreeNode>& nodes = m_Tree->GetNodes();
    uint8_t level = nodes[m_Index].m_Level;
    if (level == 0)
        return TypeTreeIterator();
    // Walks back from the node just before this one; the nearest node exactly one level up is the
    // father.
    for (uint32_t i = m_Index; i-- > 0;)
    {
        if (nodes[i].m_Level == level - 1)
            return TypeTreeIterator(m_Tree, i);
        if (nodes[i].m_Level < level - 1)
            break;
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::LastSibling() const
{
    TypeTreeIterator last = *this;
    // A node with no later sibling is returned itself.
    for (TypeTreeIterator next = NextSibling(); next; next = next.NextSibling())
        last = next;
    return last;
}

TypeTreeIterator TypeTreeIterator::Child(uint32_t n) const
{
    TypeTreeIterator child = FirstChild();
    // n counts from 0; when the siblings run out first, the result is the null iterator.
    for (; child && n > 0; --n)
        child = child.NextSibling();
    return child;
}

// ---------------------------------------------------------------- tree

TypeTree::TypeTree(MemLabelId label)
    : m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label), m_StringIndex(label)
{
    Reset();
}

// The string index can be copied as it is because it stores offsets into the name buffer, not
// pointers.
TypeTree::TypeTree(const TypeTree& other)
    : m_Nodes(other.m_Nodes), m_StringBuffer(other.m_StringBuffer), m_ByteOffsets(other.m_ByteOffsets),
      m_StringIndex(other.m_StringIndex), m_StringIndexCount(other.m_StringIndexCount)
{
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this != &other)
    {
        m_Nodes = other.m_Nodes;
        m_StringBuffer = other.m_StringBuffer;
        m_ByteOffsets = other.m_ByteOffsets;
        m_StringIndex = other.m_StringIndex;
        m_StringIndexCount = other.m_StringIndexCount;
    }
    return *this;
}

void TypeTree::Reset()
{
    m_Nodes.clear();
    // The root must exist at once: ReadRecursive fills it in and AddChildNode needs a father to
    // take the level from.
    m_Nodes.emplace_back();
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
    m_StringIndex.clear();
    m_StringIndexCount = 0;
}

TypeTreeIterator TypeTree::AddChildNode(TypeTreeIterator father)
{
    // The level is read before the array grows. The new node goes to the very end, so children
    // have to be added depth-first: once a second child exists, a node added to the first would
    // land in the second's subtree.
    uint8_t level = uint8_t(father.GetNode().m_Level + 1);
    TypeTreeNode& node = m_Nodes.emplace_back();
    node.m_Level = level;
    return TypeTreeIterator(this, uint32_t(m_Nodes.size() - 1));
}

void TypeTree::SetTypeName(TypeTreeIterator node, const char* name)
{
    uint32_t offset = InternString(name);
    node.GetNode().m_TypeStrOffset = offset;
}

void TypeTree::SetFieldName(TypeTreeIterator node, const char* name)
{
    uint32_t offset = InternString(name);
    node.GetNode().m_NameStrOffset = offset;
}

void TypeTree::SetByteOffset(TypeTreeIterator node, int32_t offset)
{
    uint32_t index = node.GetIndex();
    // Nodes skipped on the way get -1, the same answer GetByteOffset gives for a node past the end
    // of the array.
    if (m_ByteOffsets.size() <= index)
        m_ByteOffsets.resize_initialized(index + 1, -1, true);
    m_ByteOffsets[index] = offset;
}

int32_t TypeTree::GetByteOffset(TypeTreeIterator node) const
{
    uint32_t index = node.GetIndex();
    return index < m_ByteOffsets.size() ? m_ByteOffsets[index] : -1;
}

const char* TypeTree::GetString(uint32_t offset) const
{
    // Bit 31 chooses the common block over the tree's own buffer. An offset outside its storage
    // gives an empty text, so callers need no null check.
    if (offset & CommonStringTable::kCommonStringBit)
    {
        const char* common = GetCommonStringTable().AtOffset(offset);
        return common != nullptr ? common : "";
    }
    if (offset < m_StringBuffer.size())
        return m_StringBuffer.data() + offset;
    return "";
}

uint32_t TypeTree::FindOwnString(const char* name, uint32_t hash) const
{
    uint64_t slots = m_StringIndex.size();
    if (slots == 0)
        return UINT32_MAX;
    // The slot count is a power of two, so the mask acts as a modulo and the search wraps round.
    // It ends because IndexOwnString keeps at least half of the slots free.
    for (uint64_t i = hash & (slots - 1);; i = (i + 1) & (slots - 1))
    {
        uint32_t entry = m_StringIndex[i];
        // Entries hold the offset plus one, so that 0 can mean a free slot even though a name may
        // start at offset 0.
        if (entry == 0)
            return UINT32_MAX;
        if (std::strcmp(m_StringBuffer.data() + entry - 1, name) == 0)
            return entry - 1;
    }
}

void TypeTree::IndexOwnString(uint32_t offset, uint32_t hash)
{
    // Grows before more than half of the slots are used: 16 slots take 8 names, and the ninth
    // doubles them to 32.
    if ((m_StringIndexCount + 1) * 2 > m_StringIndex.size())
    {
        uint64_t slots = m_StringIndex.size() == 0 ? 16 : m_StringIndex.size() * 2;
        m_StringIndex.clear();
        m_StringIndex.resize_initialized(slots, 0);
        // The number of names to bring back, which lets the loop stop before the end of the
        // buffer.
        uint32_t count = m_StringIndexCount;
        m_StringIndexCount = 0;
        // Re-insert everything already in the buffer (each distinct name once).
        for (uint64_t at = 0; at < m_StringBuffer.size() && count > 0;)
        {
            const char* text = m_StringBuffer.data() + at;
            uint64_t length = std::strlen(text);
            uint32_t h = StringHash(text);
            // The name at offset may already be in the buffer, but it is entered after this loop;
            // taking it here would index it twice.
            if (uint32_t(at) != offset && FindOwnString(text, h) == UINT32_MAX)
            {
                for (uint64_t i = h & (slots - 1);; i = (i + 1) & (slots - 1))
                    if (m_StringIndex[i] == 0)
                    {
                        m_StringIndex[i] = uint32_t(at) + 1;
                        break;
                    }
                ++m_StringIndexCount;
                --count;
            }
            at += length + 1;
        }
    }
    // Read again, as the table may just have grown.
    uint64_t slots = m_StringIndex.size();
    for (uint64_t i = hash & (slots - 1);; i = (i + 1) & (slots - 1))
        if (m_StringIndex[i] == 0)
        {
            m_StringIndex[i] = offset + 1;
            break;
        }
    ++m_StringIndexCount;
}

void TypeTree::RebuildStringIndex()
{
    m_StringIndex.clear();
    m_StringIndexCount = 0;
    for (uint64_t at = 0; at < m_StringBuffer.size();)
    {
        const char* text = m_StringBuffer.data() + at;
        // The length is bounded by the buffer, since a flat tree may bring string bytes whose tail
        // has no terminator.
        uint64_t length = strnlen(text, size_t(m_StringBuffer.size() - at));
        if (at + length >= m_StringBuffer.size())
            break; // an unterminated tail is not a name
        uint32_t h = StringHash(text);
        // When the buffer holds the same text twice, the first offset is the one that is indexed.
        if (FindOwnString(text, h) == UINT32_MAX)
            IndexOwnString(uint32_t(at), h);
        at += length + 1;
    }
}

uint32_t TypeTree::InternString(const char* name)
{
    if (name == nullptr)
        name = "";
    const CommonStringTable& common = GetCommonStringTable();
    // The common block is asked first, so a name it holds is not added to the tree's buffer. A
    // name found 20 bytes into the block becomes 0x80000014.
    if (const char* found = common.Find(name))
        return uint32_t(found - common.Begin()) | CommonStringTable::kCommonStringBit;
    // A flat read fills the buffer but leaves the index empty; it is built here, when a name is
    // first looked up, so trees that are only read do not pay for it.
    if (m_StringIndex.empty() && !m_StringBuffer.empty())
        RebuildStringIndex();
    uint32_t hash = StringHash(name);
    uint32_t existing = FindOwnString(name, hash);
    if (existing != UINT32_MAX)
        return existing;
    // The new name starts where the buffer ends now, so the size is taken before the insert.
    uint32_t offset = uint32_t(m_StringBuffer.size());
    m_StringBuffer.insert(m_StringBuffer.end(), name, name + std::strlen(name) + 1);
    IndexOwnString(offset, hash);
    return offset;
}

// ---------------------------------------------------------------- reading

bool TypeTree::Read(const uint8_t*& cursor, const uint8_t* end, int32_t formatVersion, bool swapped)
{
    // Drops the old content and leaves the single root node that the nested form starts from.
    Reset();
    if (UsesFlatForm(formatVersion))
        return ReadFlat(cursor, end, swapped);
    return ReadRecursive(cursor, end, formatVersion, swapped, Root(), 0);
}

bool TypeTree::ReadFlat(const uint8_t*& cursor, const uint8_t* end, bool swapped)
{
    // Reading goes through a copy, so the caller's cursor moves only when the whole flat tree has
    // been accepted.
    const uint8_t* at = cursor;
    uint32_t nodeCount = 0;
    uint32_t stringSize = 0;
    if (!ReadU32(at, end, swapped, nodeCount) || !ReadU32(at, end, swapped, stringSize))
    {
        ErrorString(kHeaderInvalid);
        return false;
    }
    // Computed in 64 bits, so a huge node count cannot wrap, and compared with the remaining input
    // before any array is sized from it. Zero nodes are refused because a tree needs its root.
    uint64_t needed = uint64_t(nodeCount) * sizeof(TypeTreeNode) + stringSize;
    if (nodeCount == 0 || needed > uint64_t(end - at))
    {
        ErrorString(kHeaderInvalid);
        return false;
    }
    m_Nodes.resize_uninitialized(nodeCount);
    // The stored nodes are taken over byte for byte, so the layout of TypeTreeNode is part of the
    // file format and must not change.
    std::memcpy(m_Nodes.data(), at, size_t(nodeCount) * sizeof(TypeTreeNode));
    at += size_t(nodeCount) * sizeof(TypeTreeNode);
    m_StringBuffer.resize_uninitialized(stringSize);
    if (stringSize != 0)
        std::memcpy(m_StringBuffer.data(), at, stringSize);
    at += stringSize;
    // Swapping comes before validation, which compares sizes and offsets as native numbers.
    if (swapped)
    {
        for (TypeTreeNode& node : m_Nodes)
            SwapNodeBytes(node);
    }
    if (!ValidateFlat())
    {
        ErrorString(kHeaderInvalid);
        Reset();
        return false;
    }
    cursor = at;
    return true;
}

// The stored levels, sizes and name offsets come from the file: a tree whose
// levels do not nest, whose sizes are negative (other than -1, variable) or
// whose names point outside their storage is refused here, so the iterators,
// name lookups and position walks never have to distrust it.
bool TypeTree::ValidateFlat() const
{
    if (m_Nodes[0].m_Level != 0)
        return false;
    // Each offset up to the last zero byte has a terminator at or after it. In a buffer of a, b,
    // 0, c, d the last zero is at 2, so offsets 0 to 2 pass and 3 is refused.
    uint64_t lastZero = UINT64_MAX;
    for (uint64_t i = m_StringBuffer.size(); i-- > 0;)
        if (m_StringBuffer[i] == 0)
        {
            lastZero = i;
            break;
        }
    uint32_t commonSize = GetCommonStringTable().Size();
    auto validName = [&](uint32_t offset)
    {
        if (offset & CommonStringTable::kCommonStringBit)
            return (offset & ~CommonStringTable::kCommonStringBit) < commonSize;
        return lastZero != UINT64_MAX && offset <= lastZero;
    };
    for (uint64_t i = 0; i < m_Nodes.size(); ++i)
    {
        const TypeTreeNode& node = m_Nodes[i];
        // A node may be at most one level deeper than the one before it, and only the first may
        // have level 0: levels 0 1 2 1 pass, 0 1 3 do not.
        if (i > 0 && (node.m_Level == 0 || node.m_Level > m_Nodes[i - 1].m_Level + 1))
            return false;
        if (node.m_ByteSize < -1)
            return false;
        if (!validName(node.m_TypeStrOffset) || !validName(node.m_NameStrOffset))
            return false;
    }
    return true;
}

bool TypeTree::ReadRecursive(const uint8_t*& cursor, const uint8_t* end, int32_t formatVersion, bool swapped,
                             TypeTreeIterator node, int32_t depth)
{
    if (depth >= kMaxRecursiveDepth)
    {
        ErrorString(kHeaderInvalid);
        return false;
    }
    dynamic_array<char> scratch(kMemTypeTree);
    const char* typeName = ReadCString(cursor, end, scratch);
    // Interned before the field name is read, because typeName may point into scratch, which the
    // next ReadCString can overwrite.
    uint32_t typeOffset = InternString(typeName);
    // Renamed while reading, since Equals compares type names as text and would otherwise tell
    // SInt32 from int.
    if (typeOffset == CommonStringOffset("SInt32"))
        typeOffset = CommonStringOffset("int");
    else if (typeOffset == CommonStringOffset("UInt32"))
        typeOffset = CommonStringOffset("unsigned int");
    node.GetNode().m_TypeStrOffset = typeOffset;
    uint32_t nameOffset = InternString(ReadCString(cursor, end, scratch));
    node.GetNode().m_NameStrOffset = nameOffset;

    // These defaults stand for fields a version does not store: version 3 has neither index nor
    // meta flags, so they stay at -1 and 0.
    uint32_t byteSize = 0, index = uint32_t(-1), isArray = 0, version = 1, metaFlag = 0, childCount = 0,
             skipped = 0;
    bool ok = ReadU32(cursor, end, swapped, byteSize);
    if (formatVersion == 3)
    {
        ok = ok && ReadU32(cursor, end, swapped, isArray) && ReadU32(cursor, end, swapped, version) &&
             ReadU32(cursor, end, swapped, childCount);
    }
    else
    {
        // Version 2 has one more word after the size; it is read to keep the cursor in step and
        // then dropped.
        if (formatVersion == 2)
            ok = ok && ReadU32(cursor, end, swapped, skipped);
        ok = ok && ReadU32(cursor, end, swapped, index) && ReadU32(cursor, end, swapped, isArray) &&
             ReadU32(cursor, end, swapped, version) && ReadU32(cursor, end, swapped, metaFlag) &&
             ReadU32(cursor, end, swapped, childCount);
    }
    if (!ok || childCount > kMaxRecursiveChildren || int32_t(byteSize) < -1)
    {
        ErrorString(kHeaderInvalid);
        return false;
    }
    // A child needs at least two name terminators and its fixed fields.
    if (uint64_t(childCount) * 14 > uint64_t(end - cursor))
    {
        ErrorString(kHeaderInvalid);
        return false;
    }
    // This reference is used only up to the loop below, where adding children may move the node
    // array.
    TypeTreeNode& stored = node.GetNode();
    stored.m_ByteSize = int32_t(byteSize);
    stored.m_Index = int32_t(index);
    stored.m_IsArray = uint8_t(isArray);
    stored.m_Version = uint16_t(version);
    stored.m_MetaFlag = metaFlag;
    // The index stays valid while the array grows, so the father is rebuilt from it for each
    // child.
    uint32_t nodeIndex = node.GetIndex();
    for (uint32_t i = 0; i < childCount; ++i)
    {
        TypeTreeIterator child = AddChildNode(TypeTreeIterator(this, nodeIndex));
        // A child's whole subtree is read before its next sibling is added, which gives the
        // depth-first order the iterators rely on.
        if (!ReadRecursive(cursor, end, formatVersion, swapped, child, depth + 1))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- writing

void TypeTree::Write(dynamic_array<uint8_t>& out, int32_t formatVersion, bool swapped) const
{
    if (UsesFlatForm(formatVersion))
    {
        AppendU32(out, uint32_t(m_Nodes.size()), swapped);
        AppendU32(out, uint32_t(m_StringBuffer.size()), swapped);
        for (const TypeTreeNode& node : m_Nodes)
        {
            // The swap works on a copy, so the tree itself keeps the native byte order.
            TypeTreeNode copy = node;
            if (swapped)
                SwapNodeBytes(copy);
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&copy);
            out.insert(out.end(), bytes, bytes + sizeof(copy));
        }
        const uint8_t* strings = reinterpret_cast<const uint8_t*>(m_StringBuffer.data());
        out.insert(out.end(), strings, strings + m_StringBuffer.size());
        return;
    }
    WriteRecursive(out, formatVersion, swapped, 0);
}

void TypeTree::WriteRecursive(dynamic_array<uint8_t>& out, int32_t formatVersion, bool swapped,
                              uint32_t index) const
{
    // The iterator takes a non-const tree; nothing is changed through it here.
    TypeTree* self = const_cast<TypeTree*>(this);
    TypeTreeIterator it(self, index);
    const TypeTreeNode& node = it.GetNode();
    AppendCString(out, it.GetTypeName());
    AppendCString(out, it.GetFieldName());
    AppendU32(out, uint32_t(node.m_ByteSize), swapped);
    // The count is stored ahead of the children, so they are walked once to count them and again
    // to write them.
    uint32_t childCount = 0;
    for (TypeTreeIterator child = it.FirstChild(); child; child = child.NextSibling())
        ++childCount;
    if (formatVersion == 3)
    {
        AppendU32(out, node.m_IsArray, swapped);
        AppendU32(out, node.m_Version, swapped);
    }
    else
    {
        // Fills the extra word that ReadRecursive skips for version 2.
        if (formatVersion == 2)
            AppendU32(out, 0, swapped);
        AppendU32(out, uint32_t(node.m_Index), swapped);
        AppendU32(out, node.m_IsArray, swapped);
        AppendU32(out, node.m_Version, swapped);
        AppendU32(out, node.m_MetaFlag, swapped);
    }
    AppendU32(out, childCount, swapped);
    for (TypeTreeIterator child = it.FirstChild(); child; child = child.NextSibling())
        WriteRecursive(out, formatVersion, swapped, child.GetIndex());
}

// ---------------------------------------------------------------- equality

bool TypeTree::Equals(TypeTreeIterator a, TypeTreeIterator b)
{
    const TypeTreeNode& x = a.GetNode();
    const TypeTreeNode& y = b.GetNode();
    // Of the meta flags only bit 0x4000 takes part. The other bits, m_Index and m_IsArray may
    // differ between trees that count as equal.
    if (x.m_ByteSize != y.m_ByteSize || x.m_Version != y.m_Version ||
        (x.m_MetaFlag & 0x4000) != (y.m_MetaFlag & 0x4000))
        return false;
    // Texts are compared rather than offsets, as two trees may keep the same name at different
    // places in their buffers.
    if (std::strcmp(a.GetFieldName(), b.GetFieldName()) != 0 ||
        std::strcmp(a.GetTypeName(), b.GetTypeName()) != 0)
        return false;
    TypeTreeIterator ca = a.FirstChild();
    TypeTreeIterator cb = b.FirstChild();
    for (; ca && cb; ca = ca.NextSibling(), cb = cb.NextSibling())
        if (!Equals(ca, cb))
            return false;
    // Both lists must end together; if one iterator is still set, that side has more children.
    return ca.IsNull() && cb.IsNull();
}
