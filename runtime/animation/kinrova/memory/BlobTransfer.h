#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/animation/kinrova/math/Simd.h"
#include "runtime/animation/kinrova/memory/BlobArray.h"
#include "runtime/animation/kinrova/memory/OffsetPtr.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/blobs/BlobWriter.h"

// Writing a runtime record as one relocatable block. Every record type walks
// its fields in declared order through
//   template <class TransferFunction> void Transfer(TransferFunction& transfer)
// calling Scalar, Vector (four lanes "x".."w"), Record (a nested record),
// Array (a count and an offset pointer to its elements, named "data"),
// ArrayOf (elements counted by another field) and Pointer (one pointed-to
// record, named "Base"). The same walk serves writing, the size pass and the
// list of field names.
namespace kinrova::memory
{
// Writes through a BlobWriter; with the writer's size pass it only measures.
class BlobWrite
{
public:
    explicit BlobWrite(BlobWriter& writer) : m_Writer(writer) {}

    template <class T> void Root(const T& record)
    {
        m_Writer.PushBlock(sizeof(T), &record, alignof(T));
        const_cast<T&>(record).Transfer(*this);
        m_Writer.PopBlock();
    }

    template <class T> void Scalar(const T& value, const char*)
    {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
        m_Writer.WriteScalar(value, alignof(T));
    }
    void Vector(const math::float4& value, const char*)
    {
        // The first lane carries the vector's alignment.
        m_Writer.WriteScalar(value[0], 16);
        for (int lane = 1; lane < 4; ++lane)
            m_Writer.WriteScalar(value[lane], 4);
    }
    template <class T> void Record(const T& record, const char*)
    {
        AlignCursor(alignof(T));
        const uint64_t start = m_Writer.Top().cursor;
        const_cast<T&>(record).Transfer(*this);
        // Tail padding, as the record's own layout has it.
        BlobWriter::Block& block = m_Writer.Top();
        if (block.cursor < start + sizeof(T) && m_Writer.Uses64BitOffsets())
            block.cursor = start + sizeof(T);
        AlignCursor(alignof(T));
    }
    template <class T> void Array(const BlobArray<T>& array, const char* countName, const char* name)
    {
        Scalar(array.count, countName);
        ArrayOf(array.data, array.count, name);
    }
    template <class T> void ArrayOf(const OffsetPtr<T>& data, uint32_t count, const char*)
    {
        const bool nonNull = count != 0 && !data.IsNull();
        BlobWriter::OffsetPointerInfo info;
        AlignCursor(8);
        m_Writer.WriteOffsetPointer(nonNull, &info, alignof(T));
        if (!nonNull)
            return;
        m_Writer.PushBlock(uint64_t(sizeof(T)) * count, data.Get(), alignof(T));
        for (uint32_t i = 0; i < count; ++i)
        {
            m_Writer.Top().cursor = uint64_t(sizeof(T)) * i;
            Element(data.Get()[i]);
        }
        m_Writer.PopBlock();
        m_Writer.ShareIdenticalData(info, alignof(T));
    }
    template <class T> void Pointer(const OffsetPtr<T>& pointer, const char* name)
    {
        PointerTo(pointer.Get(), name);
    }
    // Runtime records point with plain pointers; their blocks are written
    // with offsets all the same.
    template <class T> void ArrayOf(T* const& data, uint32_t count, const char*)
    {
        const bool nonNull = count != 0 && data != nullptr;
        BlobWriter::OffsetPointerInfo info;
        AlignCursor(8);
        m_Writer.WriteOffsetPointer(nonNull, &info, alignof(T));
        if (!nonNull)
            return;
        m_Writer.PushBlock(uint64_t(sizeof(T)) * count, data, alignof(T));
        for (uint32_t i = 0; i < count; ++i)
        {
            m_Writer.Top().cursor = uint64_t(sizeof(T)) * i;
            Element(data[i]);
        }
        m_Writer.PopBlock();
        m_Writer.ShareIdenticalData(info, alignof(T));
    }
    template <class T> void Pointer(T* const& pointer, const char* name) { PointerTo(pointer, name); }
    template <class T, size_t N> void Fixed(const T (&values)[N], const char* name)
    {
        for (size_t i = 0; i < N; ++i)
            Element(values[i], name);
    }

private:
    template <class T> void PointerTo(const T* pointer, const char*)
    {
        BlobWriter::OffsetPointerInfo info;
        AlignCursor(8);
        m_Writer.WriteOffsetPointer(pointer != nullptr, &info, alignof(T));
        if (pointer == nullptr)
            return;
        m_Writer.PushBlock(sizeof(T), pointer, alignof(T));
        Element(*pointer);
        m_Writer.PopBlock();
        m_Writer.ShareIdenticalData(info, alignof(T));
    }
    template <class T> void Element(const T& value, const char* name = "data")
    {
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            Scalar(value, name);
        else if constexpr (std::is_same_v<T, math::float4>)
            Vector(value, name);
        else if constexpr (std::is_pointer_v<T> || requires(T & t) { t.IsNull(); })
            Pointer(value, name);
        else
            Record(value, name);
    }
    void AlignCursor(uint64_t alignment)
    {
        BlobWriter::Block& block = m_Writer.Top();
        const uint64_t position = block.start + block.cursor;
        block.cursor = ((position + alignment - 1) & ~(alignment - 1)) - block.start;
    }

    BlobWriter& m_Writer;
};

struct BlobWriteOptions
{
    bool shareIdenticalData = false;
    bool swapBytes = false;
    // -2 is the running player (8-byte offsets); other targets may take 4.
    int32_t targetPlatform = -2;
};

// The record and everything it points to as one block appended to output.
template <class T>
void WriteBlob(const T& record, dynamic_array<uint8_t>& output, const BlobWriteOptions& options = {})
{
    BlobWriter writer(output, options.swapBytes ? BlobWriter::kSwapBytesFlag : 0, options.targetPlatform);
    writer.SetShareIdenticalData(options.shareIdenticalData);
    BlobWrite(writer).Root(record);
}

// The length WriteBlob gives (without sharing) into an empty output.
template <class T> uint64_t MeasureBlob(const T& record, const BlobWriteOptions& options = {})
{
    BlobWriter writer(options.swapBytes ? BlobWriter::kSwapBytesFlag : 0, options.targetPlatform);
    BlobWrite(writer).Root(record);
    return writer.GetSize();
}

// The names a write gives the fields, in order, each joined to its enclosing
// names with "/" (array contents "data", a pointed-to record "Base"); arrays
// and pointers are followed into their first element even when empty.
class BlobFieldNames
{
public:
    template <class T> std::vector<std::string> Collect(const T& record)
    {
        const_cast<T&>(record).Transfer(*this);
        return m_Names;
    }

    template <class T> void Scalar(const T&, const char* name) { Add(name); }
    void Vector(const math::float4&, const char* name)
    {
        Nest(name,
             [&]
             {
                 for (const char* lane : {"x", "y", "z", "w"})
                     Add(lane);
             });
    }
    template <class T> void Record(const T& record, const char* name)
    {
        Nest(name, [&] { const_cast<T&>(record).Transfer(*this); });
    }
    template <class T> void Array(const BlobArray<T>&, const char* countName, const char* name)
    {
        Add(countName);
        ArrayOf(OffsetPtr<T>(), 0, name);
    }
    template <class T> void ArrayOf(const OffsetPtr<T>&, uint32_t, const char* name)
    {
        Nest(name, [&] { Element<T>("data"); });
    }
    template <class T> void Pointer(const OffsetPtr<T>&, const char* name)
    {
        Nest(name, [&] { Element<T>("Base"); });
    }
    template <class T> void ArrayOf(T* const&, uint32_t, const char* name)
    {
        Nest(name, [&] { Element<T>("data"); });
    }
    template <class T> void Pointer(T* const&, const char* name)
    {
        Nest(name, [&] { Element<T>("Base"); });
    }
    template <class T, size_t N> void Fixed(const T (&)[N], const char* name)
    {
        Nest(name, [&] { Element<T>("data"); });
    }

private:
    template <class T> void Element(const char* name)
    {
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            Add(name);
        else if constexpr (std::is_same_v<T, math::float4>)
            Vector(math::float4{}, name);
        else if constexpr (std::is_pointer_v<T> || requires(T & t) { t.IsNull(); })
            Pointer(T(), name);
        else
        {
            alignas(T) unsigned char storage[sizeof(T)] = {};
            Record(*reinterpret_cast<const T*>(storage), name);
        }
    }
    void Add(const char* name) { m_Names.push_back(m_Prefix + name); }
    template <class F> void Nest(const char* name, F body)
    {
        Add(name);
        const size_t length = m_Prefix.size();
        m_Prefix += name;
        m_Prefix += '/';
        body();
        m_Prefix.resize(length);
    }

    std::vector<std::string> m_Names;
    std::string m_Prefix;
};

// Reads a block WriteBlob wrote back into a live record of the same shape.
// The block lays out every field where the record has it, with offsets where
// the record points, so each field is read from its own place in the block.
// A first pass proves every array of the block as long as the record's (and
// every pointer set where the record's is); only then are the values copied.
class BlobRestore
{
public:
    // False, with the record untouched, when the shapes differ.
    template <class T> static bool Into(const void* block, T& record)
    {
        const auto* source = static_cast<const char*>(block);
        BlobRestore check(source, reinterpret_cast<char*>(&record), false);
        record.Transfer(check);
        if (!check.m_Matches)
            return false;
        BlobRestore write(source, reinterpret_cast<char*>(&record), true);
        record.Transfer(write);
        return true;
    }

    template <class T> void Scalar(T& value, const char*)
    {
        if (m_Write)
            std::memcpy(&value, Source(value), sizeof(T));
    }
    void Vector(math::float4& value, const char*)
    {
        if (m_Write)
            std::memcpy(&value, Source(value), sizeof(value));
    }
    template <class T> void Record(T& record, const char*) { record.Transfer(*this); }
    template <class T> void Array(BlobArray<T>& array, const char*, const char* name)
    {
        ArrayOf(array.data, array.count, name);
    }
    // The count is the record's own field, so the block's is found beside it.
    template <class T> void ArrayOf(OffsetPtr<T>& data, const uint32_t& count, const char*)
    {
        Elements(data.Get(), Source(data), count, Source(count));
    }
    template <class T> void ArrayOf(T*& data, const uint32_t& count, const char*)
    {
        Elements(data, Source(data), count, Source(count));
    }
    template <class T> void Pointer(OffsetPtr<T>& pointer, const char*)
    {
        Elements(pointer.Get(), Source(pointer), 1, nullptr);
    }
    template <class T> void Pointer(T*& pointer, const char*)
    {
        Elements(pointer, Source(pointer), 1, nullptr);
    }
    template <class T, size_t N> void Fixed(T (&values)[N], const char*)
    {
        for (size_t i = 0; i < N; ++i)
            Element(values[i]);
    }

private:
    BlobRestore(const char* source, char* live, bool write) : m_Source(source), m_Live(live), m_Write(write)
    {
    }

    template <class T> const char* Source(const T& field) const
    {
        return m_Source + (reinterpret_cast<const char*>(&field) - m_Live);
    }
    template <class T>
    void Elements(T* live, const char* pointerField, uint32_t count, const char* countField)
    {
        if (countField != nullptr)
        {
            uint32_t recorded = 0;
            std::memcpy(&recorded, countField, sizeof(recorded));
            m_Matches = m_Matches && recorded == count;
        }
        int64_t offset = 0;
        std::memcpy(&offset, pointerField, sizeof(offset));
        const bool present = live != nullptr && count != 0;
        if ((offset != 0) != present)
            m_Matches = false;
        if (!m_Matches || !present)
            return;
        const char* elements = pointerField + offset;
        for (uint32_t i = 0; i < count && m_Matches; ++i)
        {
            BlobRestore inner(elements + sizeof(T) * i, reinterpret_cast<char*>(&live[i]), m_Write);
            inner.Element(live[i]);
            m_Matches = inner.m_Matches;
        }
    }
    template <class T> void Element(T& value)
    {
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            Scalar(value, "data");
        else if constexpr (std::is_same_v<T, math::float4>)
            Vector(value, "data");
        else if constexpr (std::is_pointer_v<T> || requires(T & t) { t.IsNull(); })
            Pointer(value, "data");
        else
            Record(value, "data");
    }

    const char* m_Source;
    char* m_Live;
    bool m_Write;
    bool m_Matches = true;
};

// Places the bytes of a written block at the start of a block that already
// holds a record of its kind, when they fit there at 16-byte alignment;
// returns where they went, or null (the block untouched) when they do not fit.
void* PlaceBlobInPlace(const dynamic_array<uint8_t>& bytes, void* block, size_t blockSize);
} // namespace kinrova::memory
