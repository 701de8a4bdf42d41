#pragma once

#include <cstring>
#include <type_traits>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/persistence/serialize/TransferBase.h"
#include "runtime/persistence/streams/BufferedStreamReader.h"
#include "runtime/persistence/typetree/TypeTree.h"

// Reads an object stored with a layout that differs from its class's current
// one. Every field the class asks for is looked up by name (or by a former
// name) among the stored fields of the enclosing stored field; its position is
// computed from the stored tree and its value read there, directly when the
// stored type is the requested one, through a converter when a scalar's type
// changed, and not at all when the stored data lacks it.
//
// Counts read from the stored data are checked against what remains of the
// object before anything is resized; a count that cannot fit marks the reader
// corrupted and the object fails.
class TolerantReadTransfer : public TransferBase
{
public:
    TolerantReadTransfer();
    ~TolerantReadTransfer();
    TolerantReadTransfer(const TolerantReadTransfer&) = delete;
    TolerantReadTransfer& operator=(const TolerantReadTransfer&) = delete;

    // The stored root, the absolute position of the object's first byte and its
    // size; then the caller starts GetReader() on the object's range.
    void Setup(TypeTreeIterator storedRoot, int64_t basePosition, int64_t objectSize, uint32_t flags,
               MemLabelId label);
    BufferedStreamReader& GetReader() { return m_Reader; }
    bool IsCorrupted() const { return m_Reader.IsOutOfBounds(); }

    static constexpr bool IsReading() { return true; }

    // ---- what class code calls
    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0);
    void Align() {}
    void SetVersion(int32_t version);
    bool FieldVersionIsCurrent() const;
    bool FieldVersionEquals(int32_t version) const;
    bool FieldVersionAtMost(int32_t version) const;
    bool DidReadLastField() const { return m_DidReadLastField != 0; }
    void TransferTypeless(uint32_t* byteCount, const char* name, uint32_t metaFlags = 0);
    void TransferTypelessData(uint32_t byteCount, void* destination, uint32_t metaFlags = 0);
    void TransferPPtr(int32_t& instanceID);

    // ---- the field protocol
    // 0 absent (nothing opened); 1 found; 2 found with the same type, fixed size
    // and no alignment; -1 found under another type (converter receives the
    // registered converter or null). Non-zero results are closed with EndField.
    int BeginField(const char* name, const char* typeName, TypeConverter* converter, bool acceptAnyType);
    void EndField();
    // 1 when the stored array exists (count replaced by the stored one), else 0.
    int BeginArrayField(const char* name, const char* typeName, int32_t& count);
    void EndArrayField();

    // The type name whose renamed fields apply below the current field (a
    // script's fields are looked up under its class name); null outside a field.
    const char* GetCurrentTypeName() const
    {
        return m_Fields.empty() ? nullptr : m_Fields.back().requestedType;
    }
    void SetCurrentTypeName(const char* typeName)
    {
        if (!m_Fields.empty())
            m_Fields.back().requestedType = typeName;
    }
    // Whether count elements of at least elementSize bytes fit in what remains
    // of the object after the open array's count; marks the reader corrupted
    // when they cannot.
    bool CheckedArrayCount(int32_t count, int32_t elementSize, const char* name)
    {
        return !m_Fields.empty() && CheckedCount(count, m_Fields.back().position + 4, elementSize, name);
    }

    // ---- for converters: the current field as stored
    TypeTreeIterator GetStoredNode() const { return m_Fields.back().stored; }
    // Reads the current field's first n bytes at its stored position, in native order.
    void ReadStoredScalar(void* destination, uint32_t byteCount);

private:
    struct FieldEntry
    {
        TypeTreeIterator stored;
        const char* requestedType;
        int64_t position;
        int32_t version;
        TypeTreeIterator cachedChild;
        int64_t cachedChildPosition;
    };
    struct ArrayEntry
    {
        int32_t elementIndex;
        int64_t cachedPosition;
        int32_t cachedIndex;
    };

    template <class T> void ReadContents(T& data);
    template <class C> void ReadContainer(C& container);
    template <class T> void ReadScalar(T& data);

    void PushField(TypeTreeIterator stored, int64_t position, const char* requestedType);
    int64_t StoredSize(TypeTreeIterator node, int64_t position, int depth);
    int64_t ElementPosition(TypeTreeIterator element, int64_t firstPosition, int32_t index);
    int32_t ReadStoredInt32(int64_t position);
    bool CheckedCount(int32_t count, int64_t elementsStart, int32_t elementSize, const char* name);
    static bool IsFixedUnaligned(const TypeTreeNode& node)
    {
        return node.m_ByteSize != -1 && (node.m_MetaFlag & 0xC000u) == 0;
    }

    BufferedStreamReader m_Reader;
    int64_t m_BasePosition = 0;
    int64_t m_ObjectSize = 0;
    TypeTreeIterator m_StoredRoot;
    dynamic_array<FieldEntry> m_Fields;
    dynamic_array<ArrayEntry> m_Arrays;
    int64_t m_TypelessDataPosition = -1;
    uint8_t m_DidReadLastField = 0;
};

template <class T> void TolerantReadTransfer::ReadScalar(T& data)
{
    T value;
    ReadStoredScalar(&value, sizeof(T));
    if constexpr (std::is_same_v<T, bool>)
    {
        uint8_t byte;
        std::memcpy(&byte, &value, 1);
        data = byte != 0;
    }
    else
    {
        data = value;
    }
}

template <class T> void TolerantReadTransfer::Transfer(T& data, const char* name, uint32_t)
{
    constexpr bool kScalar = SerializeBasicType<T>::kIsBasic;
    TypeConverter converter = nullptr;
    int result = BeginField(name, SerializeTypeString<T>(), &converter, !kScalar);
    if (result == 0)
        return;
    if (result == -1)
    {
        if (converter != nullptr)
            converter(&data, *this);
    }
    else
    {
        ReadContents(data);
    }
    EndField();
}

// Reads a field whose entry is open.
template <class T> void TolerantReadTransfer::ReadContents(T& data)
{
    if constexpr (SerializeBasicType<T>::kIsBasic)
        ReadScalar(data);
    else if constexpr (SerializeContainer<T>::kKind != kNotAContainer)
        ReadContainer(data);
    else if constexpr (IsSerializePair<T>::value)
    {
        Transfer(data.first, "first");
        Transfer(data.second, "second");
    }
    else
        data.Transfer(*this);
}

template <class C> void TolerantReadTransfer::ReadContainer(C& container)
{
    using Traits = SerializeContainer<C>;
    using Element = typename Traits::Element;
    constexpr bool kScalarElement = SerializeBasicType<Element>::kIsBasic;
    int32_t count = int32_t(container.size());
    if (!BeginArrayField("Array", "Array", count))
        return;
    int64_t elementsStart = m_Fields.back().position + 4;
    TypeTreeIterator storedElement = m_Fields.back().stored.Child(1);
    int32_t storedElementSize =
        storedElement && IsFixedUnaligned(storedElement.GetNode()) ? storedElement.GetNode().m_ByteSize : 1;
    if (!CheckedCount(count, elementsStart, storedElementSize, "Array"))
        count = 0;

    if constexpr (Traits::kKind == kMapContainer || Traits::kKind == kSetContainer)
    {
        container.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            Element element{};
            TypeConverter converter = nullptr;
            int result = BeginField("data", SerializeTypeString<Element>(), &converter, !kScalarElement);
            if (result == 0)
                break;
            if (result == -1 && converter != nullptr)
                converter(&element, *this);
            else if (result > 0)
                ReadContents(element);
            EndField();
            container.insert(std::move(element));
        }
    }
    else
    {
        SerializeResize(container, uint64_t(count), m_MemLabel);
        if (count > 0)
        {
            int probe = BeginField("data", SerializeTypeString<Element>(), nullptr, !kScalarElement);
            if (probe != 0)
            {
                m_Arrays.back().elementIndex = 0;
                if (probe == 2)
                {
                    FieldEntry& entry = m_Fields.back();
                    int64_t first = entry.position;
                    int64_t size = entry.stored.GetNode().m_ByteSize;
                    for (int32_t i = 0; i < count; ++i)
                    {
                        FieldEntry& current = m_Fields.back();
                        current.position = first + int64_t(i) * size;
                        current.cachedChild = current.stored.FirstChild();
                        current.cachedChildPosition = current.position;
                        ++m_Arrays.back().elementIndex;
                        if constexpr (std::is_same_v<Element, bool> && !Traits::kContiguous)
                        {
                            bool value = false;
                            ReadContents(value);
                            container[uint64_t(i)] = value;
                        }
                        else
                        {
                            ReadContents(container[uint64_t(i)]);
                        }
                        if (IsCorrupted())
                            break;
                    }
                    EndField();
                }
                else
                {
                    EndField();
                    for (int32_t i = 0; i < count; ++i)
                    {
                        TypeConverter converter = nullptr;
                        int result =
                            BeginField("data", SerializeTypeString<Element>(), &converter, !kScalarElement);
                        if (result == 0)
                            continue;
                        if constexpr (std::is_same_v<Element, bool> && !Traits::kContiguous)
                        {
                            bool value = container[uint64_t(i)];
                            if (result == -1 && converter != nullptr)
                                converter(&value, *this);
                            else if (result > 0)
                                ReadContents(value);
                            container[uint64_t(i)] = value;
                        }
                        else
                        {
                            if (result == -1 && converter != nullptr)
                                converter(&container[uint64_t(i)], *this);
                            else if (result > 0)
                                ReadContents(container[uint64_t(i)]);
                        }
                        EndField();
                        if (IsCorrupted())
                            break;
                    }
                }
            }
        }
    }
    EndArrayField();
}
