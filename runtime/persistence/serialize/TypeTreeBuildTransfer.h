#pragma once

#include "runtime/persistence/serialize/TransferBase.h"
#include "runtime/persistence/typetree/TypeTree.h"

// Describes a class's fields as a TypeTree instead of moving bytes: one node
// per field with its type name, field name, byte size (-1 when variable),
// version, meta flags, index and, where the field lies inside the object, its
// byte offset.
class TypeTreeBuildTransfer : public TransferBase
{
public:
    TypeTreeBuildTransfer(TypeTree& tree, uint32_t flags, const void* objectStart, int32_t objectSize);

    // A second block whose fields are described too (a script's managed instance).
    void SetScriptRange(const void* start, int32_t size)
    {
        m_ScriptStart = static_cast<const uint8_t*>(start);
        m_ScriptSize = size;
    }

    static constexpr bool IsTypeTreeGeneration() { return true; }

    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0);
    void Align();
    void SetVersion(int32_t version);
    void TransferTypeless(uint32_t* byteCount, const char* name, uint32_t metaFlags = 0);
    void TransferTypelessData(uint32_t, const void*, uint32_t = 0) {}
    void TransferPPtr(int32_t& instanceID);

    // The field protocol the generic transfers are built from.
    void BeginField(const char* name, const char* typeName, const void* data, uint32_t metaFlags);
    void EndField();
    void BeginArrayField(const char* name, const char* typeName, const void* count, uint32_t metaFlags);
    void EndArrayField();
    // A scalar field of byteSize bytes.
    void BasicField(const char* name, const char* typeName, const void* data, int32_t byteSize,
                    uint32_t metaFlags);

    TypeTreeIterator GetCurrent() const { return m_Current; }
    TypeTree& GetTree() const { return *m_Tree; }

private:
    template <class C> void TransferContainer(C& container, const char* name, uint32_t metaFlags);

    TypeTree* m_Tree;
    TypeTreeIterator m_Current;
    const uint8_t* m_ObjectStart;
    int32_t m_ObjectSize;
    const uint8_t* m_ScriptStart = nullptr;
    int32_t m_ScriptSize = 0;
    int32_t m_NodeCounter = 0;
};

template <class T> void TypeTreeBuildTransfer::Transfer(T& data, const char* name, uint32_t metaFlags)
{
    if constexpr (SerializeBasicType<T>::kIsBasic)
    {
        BasicField(name, SerializeBasicType<T>::GetTypeString(), &data, int32_t(sizeof(T)), metaFlags);
    }
    else if constexpr (SerializeContainer<T>::kKind != kNotAContainer)
    {
        TransferContainer(data, name, metaFlags);
    }
    else if constexpr (IsSerializePair<T>::value)
    {
        BeginField(name, "pair", &data, metaFlags);
        Transfer(data.first, "first");
        Transfer(data.second, "second");
        EndField();
    }
    else
    {
        BeginField(name, SerializeTypeString<T>(), &data, metaFlags);
        data.Transfer(*this);
        EndField();
    }
}

template <class C>
void TypeTreeBuildTransfer::TransferContainer(C& container, const char* name, uint32_t metaFlags)
{
    using Traits = SerializeContainer<C>;
    using Element = typename Traits::Element;
    int32_t count = 0;
    BeginField(name, Traits::GetTypeString(), &container, metaFlags);
    if constexpr (Traits::kKind == kStringContainer)
    {
        BeginArrayField("Array", "Array", &count, 1);
        char element = 0;
        BasicField("data", "char", &element, 1, 0);
        EndArrayField();
        Align();
    }
    else
    {
        BeginArrayField("Array", "Array", &count, 0);
        Element element{};
        Transfer(element, "data");
        EndArrayField();
    }
    EndField();
}
