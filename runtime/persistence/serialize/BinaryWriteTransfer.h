/*
 * Serializes an object by walking its fields through Transfer, which picks a form by type at
 * compile time and recurses for containers, pairs and classes until only scalars and raw runs
 * reach the writer. SetupWrite must come before the first field and EndWriting after the last.
 * Nothing in the output describes its types, so a reader has to transfer the same fields in the
 * same order.
 */
#pragma once

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/persistence/serialize/TransferBase.h"
#include "runtime/persistence/streams/BufferedStreamWriter.h"

// Writes fields in declaration order in the native byte order: scalars in their
// width, containers as an i32 count and their elements, strings and raw blocks
// padded to 4, and padding wherever the class aligns. No names are written.
class BinaryWriteTransfer : public TransferBase
{
public:
    explicit BinaryWriteTransfer(uint32_t flags = 0, int32_t targetPlatform = -2)
        : TransferBase(flags), m_TargetPlatform(targetPlatform)
    {
    }

    void SetupWrite(CacheWriterBase& cache) { m_Writer.InitWrite(cache); }
    bool EndWriting() { return m_Writer.EndWrite(); }
    BufferedStreamWriter& GetWriter() { return m_Writer; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }

    static constexpr bool IsWriting() { return true; }

    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0);

    void Align() { m_Writer.Align4(); }
    void TransferTypeless(uint32_t* byteCount, const char* name, uint32_t metaFlags = 0);
    void TransferTypelessData(uint32_t byteCount, const void* data, uint32_t metaFlags = 0);
    // A reference field: the instance ID as (file ID, path ID).
    void TransferPPtr(int32_t& instanceID);

private:
    template <class T> void WriteBasic(const T& value) { m_Writer.Write(&value, sizeof(T)); }
    template <class C> void WriteContainer(C& container);

    BufferedStreamWriter m_Writer;
    int32_t m_TargetPlatform;
};

// A type that is no scalar, container or pair must have its own Transfer, which calls back into
// this one for each member.
template <class T> void BinaryWriteTransfer::Transfer(T& data, const char*, uint32_t)
{
    if constexpr (SerializeBasicType<T>::kIsBasic)
    {
        WriteBasic(data);
    }
    else if constexpr (SerializeContainer<T>::kKind != kNotAContainer)
    {
        WriteContainer(data);
    }
    else if constexpr (IsSerializePair<T>::value)
    {
        Transfer(data.first, "first");
        Transfer(data.second, "second");
    }
    else
    {
        data.Transfer(*this);
    }
}

template <class C> void BinaryWriteTransfer::WriteContainer(C& container)
{
    using Traits = SerializeContainer<C>;
    using Element = typename Traits::Element;
    int32_t count = int32_t(container.size());
    WriteBasic(count);
    if constexpr (Traits::kContiguous && SerializeBasicType<Element>::kIsBasic)
    {
        // An empty container writes just its count.
        if (count != 0)
            m_Writer.Write(container.data(), uint64_t(count) * sizeof(Element));
    }
    else if constexpr (Traits::kKind == kMapContainer)
    {
        for (auto& entry : container)
        {
            // Map keys are const, but Transfer takes a mutable reference and selects by the plain
            // type, so it gets a copy.
            auto key = entry.first;
            Transfer(key, "first");
            Transfer(entry.second, "second");
        }
    }
    else if constexpr (Traits::kKind == kSetContainer)
    {
        for (const Element& entry : container)
        {
            // Set elements are const too, hence the copy.
            Element copy = entry;
            Transfer(copy, "data");
        }
    }
    else if constexpr (std::is_same_v<Element, bool>)
    {
        for (bool element : container) // std::vector<bool> hands out proxies
            Transfer(element, "data");
    }
    else
    {
        for (Element& element : container)
            Transfer(element, "data");
    }
    // Of the containers, only strings are padded here: starting on a multiple of 4, a 5-character
    // string takes 4 + 5 + 3 = 12 bytes.
    if constexpr (Traits::kKind == kStringContainer)
        Align();
}
