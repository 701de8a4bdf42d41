#pragma once

#include <cstring>
#include <type_traits>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/utility/EndianSwap.h"
#include "runtime/foundation/utility/ShortCopy.h"
#include "runtime/persistence/serialize/TransferBase.h"
#include "runtime/persistence/streams/BufferedStreamReader.h"

// Shared body of the two binary readers (native order and the other order).
// Every count read from the stream is checked against the bytes that remain in
// the reader's range before a container is resized for it; a count that cannot
// fit marks the stream corrupted and leaves the container empty.
template <class Derived, bool kSwap> class BinaryReadCore : public TransferBase
{
public:
    BinaryReadCore(uint32_t flags, MemLabelId label) : TransferBase(flags, label) {}
    // Reading [start, start + size), which lies whole in a block the caller holds.
    BinaryReadCore(uint32_t flags, MemLabelId label, CacheReaderBase& cache, uint64_t start, uint64_t size,
                   const HeldCacheBlock& held)
        : TransferBase(flags, label), m_Reader(cache, start, size, held)
    {
    }

    BufferedStreamReader& GetReader() { return m_Reader; }
    static constexpr bool IsReading() { return true; }
    // Multi-byte scalars are reversed after reading.
    static constexpr bool kSwapsScalars = kSwap;

    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0);

    void ReadDirect(void* destination, uint64_t length) { m_Reader.Read(destination, length); }
    void Align() { m_Reader.Align4(); }
    void TransferTypeless(uint32_t* byteCount, const char* name, uint32_t = 0)
    {
        int32_t count = 0;
        ReadBasic(count);
        *byteCount = CheckedCount(count, 1, name) ? uint32_t(count) : 0;
    }
    void TransferTypelessData(uint32_t byteCount, void* destination, uint32_t = 0)
    {
        if (byteCount == 0)
            return;
        if (destination != nullptr)
            m_Reader.Read(destination, byteCount);
        else
            m_Reader.Skip(byteCount);
        m_Reader.Align4();
    }
    void TransferPPtr(int32_t& instanceID)
    {
        FileAndPathID reference;
        // The two stored fields (4 and 8 bytes, packed) checked as one run
        // where they lie in the block; otherwise read one by one as usual.
        constexpr uint64_t kStored = sizeof(reference.fileID) + sizeof(reference.pathID);
        if (const uint8_t* stored = m_Reader.Borrow(kStored)) [[likely]]
        {
            std::memcpy(&reference.fileID, stored, sizeof(reference.fileID));
            std::memcpy(&reference.pathID, stored + sizeof(reference.fileID), sizeof(reference.pathID));
            if constexpr (kSwap)
            {
                SwapEndianBytes(reference.fileID);
                SwapEndianBytes(reference.pathID);
            }
        }
        else
        {
            ReadBasic(reference.fileID);
            ReadBasic(reference.pathID);
        }
        if (NeedsInstanceIDRemapping())
            instanceID = FileAndLocalIDToInstanceID(reference);
        else
            instanceID = reference.fileID;
    }

    // Reads a "string" field as Transfer does and hands its characters, not
    // terminated, to take(const char* chars, size_t length) instead of
    // filling a string: a reader whose destination is no string (an object's
    // name) is spared building one. The characters come straight from the
    // stream's block when they lie in one.
    template <class Take> [[gnu::always_inline]] void TransferStringChars(Take&& take, const char* name)
    {
        int32_t count = 0;
        ReadBasic(count);
        // Characters that lie in a held block fit in the range: one check.
        if (count >= 0 && m_Reader.InBorrowedBlockInBounds()) [[likely]]
        {
            if (const uint8_t* chars = m_Reader.Borrow(uint64_t(count)))
            {
                take(reinterpret_cast<const char*>(chars), size_t(count));
                Align();
                return;
            }
        }
        TakeCountedChars(count, take, name);
    }

    // Whether a count read from the stream can be honoured: not negative and
    // not more elements of at least elementSize bytes than remain.
    bool CheckedCount(int32_t count, uint64_t elementSize, const char* name)
    {
        if (count >= 0 && uint64_t(count) * elementSize <= m_Reader.GetRemainingBytes()) [[likely]]
            return true;
        return RefuseCount(count, name);
    }
    // The refusal, out of line: its message is no part of a read that fits.
    [[gnu::noinline]] bool RefuseCount(int32_t count, const char* name)
    {
        if (!m_Reader.IsOutOfBounds())
        {
            std::string path = m_Reader.GetCache() != nullptr ? m_Reader.GetCache()->GetPathName() : "";
            ErrorFormat(
                "The file '%s' is corrupted! A count of %d for '%s' does not fit in the %llu bytes that "
                "remain.",
                path.c_str(), count, name != nullptr ? name : "",
                (unsigned long long)m_Reader.GetRemainingBytes());
        }
        m_Reader.MarkCorrupted();
        return false;
    }

protected:
    // The rest of TransferStringChars once the count is read, out of line:
    // characters outside a held block, and counts that do not fit.
    template <class Take> [[gnu::noinline]] void TakeCountedChars(int32_t count, Take& take, const char* name)
    {
        if (!CheckedCount(count, 1, name))
        {
            take("", 0);
            return;
        }
        if (const uint8_t* chars = m_Reader.Borrow(uint64_t(count)))
        {
            take(reinterpret_cast<const char*>(chars), size_t(count));
        }
        else
        {
            EngineString text(size_t(count), '\0');
            m_Reader.Read(text.data(), uint64_t(count));
            take(text.data(), size_t(count));
        }
        Align();
    }
    // Lengths up to 16 as two copies of fixed width that may overlap.
    static void CopyRun(uint8_t* out, const uint8_t* in, uint64_t length)
    {
        if (length > 16)
            std::memcpy(out, in, length);
        else
            short_copy::UpTo16(out, in, size_t(length));
    }
    template <class T> void ReadBasic(T& value)
    {
        m_Reader.Read(&value, sizeof(T));
        if constexpr (kSwap)
            SwapEndianBytes(value);
    }
    template <class C> void ReadContainer(C& container, const char* name);
    template <class C> void ReadCountedContainer(C& container, int32_t count, const char* name);
    // Whether C is an array of plain values, read in bulk.
    template <class C> static constexpr bool IsBulkArray()
    {
        using Traits = SerializeContainer<C>;
        using Element = typename Traits::Element;
        if constexpr (Traits::kKind != kArrayContainer)
            return false;
        else
            return Traits::kContiguous && SerializeBasicType<Element>::kIsBasic &&
                   !std::is_same_v<Element, bool>;
    }
    // A bulk array's checked read, out of line: its values outside a held
    // block, and counts that do not fit.
    template <class C>
    [[gnu::noinline]] void ReadCountedBulkArray(C& container, int32_t count, const char* name)
    {
        ReadCountedContainer(container, count, name);
    }

    BufferedStreamReader m_Reader;
};

template <class Derived, bool kSwap>
template <class T>
void BinaryReadCore<Derived, kSwap>::Transfer(T& data, const char* name, uint32_t)
{
    if constexpr (SerializeBasicType<T>::kIsBasic)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            // Any stored byte other than 0 is true; a bool never holds another value.
            uint8_t byte = 0;
            m_Reader.Read(&byte, 1);
            data = byte != 0;
        }
        else
        {
            ReadBasic(data);
        }
    }
    else if constexpr (SerializeContainer<T>::kKind != kNotAContainer)
    {
        ReadContainer(data, name);
    }
    else if constexpr (IsSerializePair<T>::value)
    {
        Transfer(data.first, "first");
        Transfer(data.second, "second");
    }
    else
    {
        data.Transfer(static_cast<Derived&>(*this));
    }
}

template <class Derived, bool kSwap>
template <class C>
void BinaryReadCore<Derived, kSwap>::ReadContainer(C& container, const char* name)
{
    using Element = typename SerializeContainer<C>::Element;
    int32_t count = 0;
    ReadBasic(count);
    if constexpr (IsBulkArray<C>())
    {
        // Values that lie in a held block fit in the range: one check, and
        // they are copied straight from it; anything else out of line.
        if (count >= 0 && m_Reader.InBorrowedBlockInBounds()) [[likely]]
        {
            const uint64_t bytes = uint64_t(count) * sizeof(Element);
            if (const uint8_t* from = m_Reader.Borrow(bytes))
            {
                SerializeResizeForOverwrite(container, uint64_t(count), m_MemLabel);
                if (count != 0)
                {
                    CopyRun(reinterpret_cast<uint8_t*>(&container[0]), from, bytes);
                    if constexpr (kSwap && sizeof(Element) > 1)
                        for (Element& element : container)
                            SwapEndianBytes(element);
                }
                return;
            }
        }
        ReadCountedBulkArray(container, count, name);
    }
    else
    {
        ReadCountedContainer(container, count, name);
    }
}

template <class Derived, bool kSwap>
template <class C>
void BinaryReadCore<Derived, kSwap>::ReadCountedContainer(C& container, int32_t count, const char* name)
{
    using Traits = SerializeContainer<C>;
    using Element = typename Traits::Element;
    if (!CheckedCount(count, SerializeMinimumStreamSize<Element>(), name))
    {
        container.clear();
        return;
    }
    if constexpr (Traits::kKind == kMapContainer || Traits::kKind == kSetContainer)
    {
        container.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            Element element{};
            Transfer(element, "data");
            container.insert(std::move(element));
        }
    }
    else
    {
        if constexpr (Traits::kContiguous && SerializeBasicType<Element>::kIsBasic &&
                      !std::is_same_v<Element, bool>)
        {
            SerializeResizeForOverwrite(container, uint64_t(count), m_MemLabel);
            if (count != 0)
            {
                m_Reader.ReadVariable(&container[0], uint64_t(count) * sizeof(Element));
                if constexpr (kSwap && sizeof(Element) > 1)
                    for (Element& element : container)
                        SwapEndianBytes(element);
            }
        }
        else if constexpr (std::is_same_v<Element, bool> && !Traits::kContiguous)
        {
            SerializeResize(container, uint64_t(count), m_MemLabel);
            for (int32_t i = 0; i < count; ++i)
            {
                bool value = false;
                Transfer(value, "data");
                container[uint64_t(i)] = value;
            }
        }
        else
        {
            SerializeResize(container, uint64_t(count), m_MemLabel);
            for (Element& element : container)
                Transfer(element, "data");
        }
        if constexpr (Traits::kKind == kStringContainer)
            Align();
    }
}
