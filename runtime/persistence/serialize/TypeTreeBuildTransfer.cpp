/*
 * Builds a type tree by running a class's own Transfer code against nodes instead of bytes.
 * BeginField adds a node under m_Current and steps into it; EndField folds that node's size and
 * alignment mark into its father and steps back out, so the two calls must pair up. Arrays,
 * scalars, typeless data and references are all composed from this pair.
 */
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

TypeTreeBuildTransfer::TypeTreeBuildTransfer(TypeTree& tree, uint32_t flags, const void* objectStart,
                                             int32_t objectSize)
    : TransferBase(flags), m_Tree(&tree), m_ObjectStart(static_cast<const uint8_t*>(objectStart)),
      m_ObjectSize(objectSize)
{
}

void TypeTreeBuildTransfer::BeginField(const char* name, const char* typeName, const void* data,
                                       uint32_t metaFlags)
{
    TypeTreeIterator node;
    if (m_Current)
    {
        // Flags pass down to children, so a whole subtree under kNotIndexedNode stays unnumbered.
        // The any-child mark is masked out because it travels upward, in EndField.
        uint32_t inherited = m_Current.GetNode().m_MetaFlag;
        node = m_Tree->AddChildNode(m_Current);
        node.GetNode().m_MetaFlag = (metaFlags | inherited) & ~uint32_t(kAnyChildUsesAlignBytesFlag);
    }
    else
    {
        node = m_Tree->Root();
        node.GetNode().m_MetaFlag = metaFlags;
    }
    m_Tree->SetTypeName(node, typeName);
    m_Tree->SetFieldName(node, name);
    TypeTreeNode& stored = node.GetNode();
    // Starts at zero because closing children add their sizes to it.
    stored.m_ByteSize = 0;
    if ((stored.m_MetaFlag & kNotIndexedNode) != 0 && (m_Flags & kSkipNotIndexedNodes) != 0)
        stored.m_Index = -1;
    else
        stored.m_Index = m_NodeCounter++;

    if (data != nullptr)
    {
        // Compared as addresses: the field may lie anywhere (a local the class passes).
        uintptr_t address = reinterpret_cast<uintptr_t>(data);
        uintptr_t object = reinterpret_cast<uintptr_t>(m_ObjectStart);
        uintptr_t script = reinterpret_cast<uintptr_t>(m_ScriptStart);
        // The top bit tells script offsets from object offsets: 16 bytes into the script block is
        // stored as 0x80000010. An address in neither block sets no offset.
        if (m_ObjectStart != nullptr && address >= object && address - object < uintptr_t(m_ObjectSize))
            m_Tree->SetByteOffset(node, int32_t(address - object));
        else if (m_ScriptStart != nullptr && address >= script && address - script < uintptr_t(m_ScriptSize))
            m_Tree->SetByteOffset(node, int32_t(uint32_t(address - script) | 0x80000000u));
    }
    m_Current = node;
}

void TypeTreeBuildTransfer::EndField()
{
    TypeTreeIterator child = m_Current;
    TypeTreeIterator father = child.Father();
    m_Current = father;
    // Closing the root leaves m_Current empty.
    if (!father)
        return;
    TypeTreeNode& f = father.GetNode();
    const TypeTreeNode& c = child.GetNode();
    // -1 is sticky: after 4 + 4 = 8, one variable child makes the father -1 whatever follows.
    if (f.m_ByteSize != -1 && c.m_ByteSize != -1)
        f.m_ByteSize += c.m_ByteSize;
    else
        f.m_ByteSize = -1;
    if (c.m_MetaFlag & kAnyChildUsesAlignBytesFlag)
        f.m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeBuildTransfer::BeginArrayField(const char* name, const char* typeName, const void* count,
                                            uint32_t metaFlags)
{
    BeginField(name, typeName, nullptr, metaFlags);
    m_Current.GetNode().m_IsArray = 1;
    BasicField("size", "int", count, 4, 0);
}

void TypeTreeBuildTransfer::EndArrayField()
{
    // Replaces the sum of the count and one element, and must precede EndField so the father turns
    // variable too.
    m_Current.GetNode().m_ByteSize = -1;
    EndField();
}

void TypeTreeBuildTransfer::BasicField(const char* name, const char* typeName, const void* data,
                                       int32_t byteSize, uint32_t metaFlags)
{
    BeginField(name, typeName, data, metaFlags);
    m_Current.GetNode().m_ByteSize = byteSize;
    EndField();
}

void TypeTreeBuildTransfer::SetVersion(int32_t version)
{
    if (m_Current)
        m_Current.GetNode().m_Version = uint16_t(version);
}

void TypeTreeBuildTransfer::Align()
{
    if (!m_Current)
        return;
    // Alignment belongs to the field closed last, which is the current node's last child.
    TypeTreeIterator child = m_Current.FirstChild();
    if (!child)
        return;
    child.LastSibling().GetNode().m_MetaFlag |= kAlignBytesFlag;
    m_Current.GetNode().m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeBuildTransfer::TransferTypeless(uint32_t* byteCount, const char* name, uint32_t metaFlags)
{
    BeginField(name, "TypelessData", nullptr, metaFlags);
    m_Current.GetNode().m_IsArray = 1;
    BasicField("size", "int", byteCount, 4, 0);
    uint8_t element = 0;
    BasicField("data", "UInt8", &element, 1, 0);
    m_Current.GetNode().m_ByteSize = -1;
    EndField();
    // Runs after EndField, so the typeless node itself receives the mark.
    Align();
}

void TypeTreeBuildTransfer::TransferPPtr(int32_t& instanceID)
{
    // The object holds only the instance ID, so the stored 12 bytes take their second part from a
    // local.
    int64_t pathID = 0;
    BasicField("m_FileID", "int", &instanceID, 4, 1);
    BasicField("m_PathID", "SInt64", &pathID, 8, 1);
}
