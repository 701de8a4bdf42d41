#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

class TypeTree;

// One field of a serialized layout; 24 bytes, stored in the flat form exactly
// in this layout.
struct TypeTreeNode
{
    uint16_t m_Version = 1;       // data version of the field's type
    uint8_t m_Level = 0;          // depth, 0 for the root
    uint8_t m_IsArray = 0;        // array flag
    uint32_t m_TypeStrOffset = 0; // bit 31: common-string table, else own buffer
    uint32_t m_NameStrOffset = 0;
    int32_t m_ByteSize = -1; // -1 = variable size
    int32_t m_Index = -1;    // set by the builder
    uint32_t m_MetaFlag = 0;
};
static_assert(sizeof(TypeTreeNode) == 24, "the flat stored form depends on this layout");

// A node of a TypeTree. The end iterator has no tree.
class TypeTreeIterator
{
public:
    TypeTreeIterator() = default;
    TypeTreeIterator(TypeTree* tree, uint32_t index) : m_Tree(tree), m_Index(index) {}

    bool IsNull() const { return m_Tree == nullptr; }
    explicit operator bool() const { return m_Tree != nullptr; }
    bool operator==(const TypeTreeIterator& other) const = default;

    TypeTreeNode& GetNode() const;
    uint32_t GetIndex() const { return m_Index; }
    TypeTree* GetTree() const { return m_Tree; }
    const char* GetTypeName() const;
    const char* GetFieldName() const;

    TypeTreeIterator FirstChild() const;
    TypeTreeIterator NextSibling() const;
    TypeTreeIterator Father() const;
    TypeTreeIterator LastSibling() const;
    // The n-th child (0-based), or end.
    TypeTreeIterator Child(uint32_t n) const;

private:
    TypeTree* m_Tree = nullptr;
    uint32_t m_Index = 0;
};

// The serialized layout of one class: its fields as nodes in pre-order, names as
// offsets into the common-string table or the tree's own string buffer.
class TypeTree
{
public:
    explicit TypeTree(MemLabelId label = kMemTypeTree);
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);

    // Back to a single default root.
    void Reset();

    TypeTreeIterator Root() { return TypeTreeIterator(this, 0); }
    TypeTreeIterator AddChildNode(TypeTreeIterator father);
    void SetTypeName(TypeTreeIterator node, const char* name);
    void SetFieldName(TypeTreeIterator node, const char* name);
    void SetByteOffset(TypeTreeIterator node, int32_t offset);
    int32_t GetByteOffset(TypeTreeIterator node) const;

    // The offset that stands for name: common table first, then the own buffer,
    // appending it when new.
    uint32_t InternString(const char* name);
    // The text an offset stands for; "" for an offset that points nowhere.
    const char* GetString(uint32_t offset) const;

    // Reads a stored tree into this (reset) tree; [cursor, end) is what remains
    // of the metadata, and cursor moves past the tree. Format versions 10 and
    // 12 or later use the flat form, the others the recursive form.
    bool Read(const uint8_t*& cursor, const uint8_t* end, int32_t formatVersion, bool swapped);
    // Appends the stored form Read expects for the same version and byte order.
    void Write(dynamic_array<uint8_t>& out, int32_t formatVersion, bool swapped) const;

    static bool UsesFlatForm(int32_t formatVersion) { return formatVersion == 10 || formatVersion >= 12; }
    static bool Equals(TypeTreeIterator a, TypeTreeIterator b);

    uint32_t GetNodeCount() const { return uint32_t(m_Nodes.size()); }
    const dynamic_array<TypeTreeNode>& GetNodes() const { return m_Nodes; }
    dynamic_array<TypeTreeNode>& GetNodes() { return m_Nodes; }
    const dynamic_array<char>& GetStringBuffer() const { return m_StringBuffer; }
    MemLabelId GetLabel() const { return m_Nodes.get_label(); }

private:
    bool ReadFlat(const uint8_t*& cursor, const uint8_t* end, bool swapped);
    bool ReadRecursive(const uint8_t*& cursor, const uint8_t* end, int32_t formatVersion, bool swapped,
                       TypeTreeIterator node, int32_t depth);
    void WriteRecursive(dynamic_array<uint8_t>& out, int32_t formatVersion, bool swapped,
                        uint32_t index) const;
    bool ValidateFlat() const;
    uint32_t FindOwnString(const char* name, uint32_t hash) const;
    void IndexOwnString(uint32_t offset, uint32_t hash);
    void RebuildStringIndex();

    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<int32_t> m_ByteOffsets;
    // Open-addressed index of the own buffer's names (offset + 1, 0 = empty), so
    // that interning stays constant-time for trees with many distinct names.
    dynamic_array<uint32_t> m_StringIndex;
    uint32_t m_StringIndexCount = 0;
};
