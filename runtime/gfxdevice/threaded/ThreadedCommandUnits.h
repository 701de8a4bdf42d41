#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "runtime/foundation/threads/CommandStreamBuffer.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/gfxdevice/VertexChannels.h"
#include "runtime/gfxdevice/threaded/ThreadedResources.h"
#include "runtime/gfxdevice/threaded/ThreadedStream.h"

class GpuProgram;
class ImageReference;
struct GpuProgramCreateOutput;

// How the values of a command travel the render-thread stream, for the rows of
// GfxCommands.inc. A unit kind says what one value takes in the stream (the
// size and alignment of its Stored type), how the client puts the caller's
// value there (Encode), what the worker hands the device (Decode) and what the
// client hands the real device when it calls it directly (Direct): a client
// object goes in, the device object it holds comes out on both paths.
//
// A unit is one value, or a Group of values laid out as a struct of their
// Stored types would be, its padding written as zero. A unit holding an
// 8-byte value (a pointer, a u64) starts at a multiple of 8.
namespace gfxunits
{
// A value as it is; records are used where they lie in the stream.
template <class T> struct Value
{
    using Stored = T;
    static void Encode(void* to, const T& value) { std::memcpy(to, &value, sizeof(T)); }
    static const T& Decode(const void* from) { return *static_cast<const T*>(from); }
    static const T& Direct(const T& value) { return value; }
};
using Int = Value<int32_t>;
using Float = Value<float>;

// A u32 holding an enumeration, an ID or a count.
template <class T> struct Word
{
    using Stored = uint32_t;
    static void Encode(void* to, T value)
    {
        const uint32_t word = uint32_t(value);
        std::memcpy(to, &word, 4);
    }
    static T Decode(const void* from)
    {
        uint32_t word;
        std::memcpy(&word, from, 4);
        return T(word);
    }
    static T Direct(T value) { return value; }
};

// A u64 holding a size, an address or a sign-extended int.
template <class T> struct Wide
{
    using Stored = uint64_t;
    static void Encode(void* to, T value)
    {
        uint64_t wide;
        if constexpr (std::is_pointer_v<T>)
            wide = uint64_t(reinterpret_cast<uintptr_t>(value));
        else
            wide = uint64_t(value);
        std::memcpy(to, &wide, 8);
    }
    static T Decode(const void* from)
    {
        uint64_t wide;
        std::memcpy(&wide, from, 8);
        if constexpr (std::is_pointer_v<T>)
            return reinterpret_cast<T>(uintptr_t(wide));
        else
            return T(wide);
    }
    static T Direct(T value) { return value; }
};

// A caller's object passed by reference, as its address in a u64.
template <class T> struct Address
{
    using Stored = uint64_t;
    static void Encode(void* to, const T& object) { Wide<const T*>::Encode(to, &object); }
    static T& Decode(const void* from) { return *Wide<T*>::Decode(from); }
    static T& Direct(T& object) { return object; }
};

// A boolean as a u32 of 1 or 0, and as a single byte.
struct Flag
{
    using Stored = uint32_t;
    static void Encode(void* to, bool value) { Word<uint32_t>::Encode(to, value ? 1u : 0u); }
    static bool Decode(const void* from) { return Word<uint32_t>::Decode(from) != 0; }
    static bool Direct(bool value) { return value; }
};
struct Byte
{
    using Stored = uint8_t;
    static void Encode(void* to, bool value) { *static_cast<uint8_t*>(to) = value ? 1 : 0; }
    static bool Decode(const void* from) { return *static_cast<const uint8_t*>(from) != 0; }
    static bool Direct(bool value) { return value; }
};

// Count floats the caller passes as an array.
template <int Count> struct Floats
{
    struct Stored
    {
        float values[Count];
    };
    static void Encode(void* to, const float* values) { std::memcpy(to, values, sizeof(Stored)); }
    static const float* Decode(const void* from) { return static_cast<const float*>(from); }
    static const float* Direct(const float* values) { return values; }
};

// Room for a value the operation does not have: written as zero, handed to
// nobody.
template <class T> struct Reserved
{
    using Stored = T;
};

// The client objects that stand for device objects (ThreadedResources.h): the
// record or wrapper travels, the device object it holds reaches the device.
template <class Record> struct StateRecord
{
    using Stored = const Record*;
    template <class State> static void Encode(void* to, const State* state)
    {
        Value<Stored>::Encode(to, static_cast<Stored>(state));
    }
    static auto Decode(const void* from) { return Device(Value<Stored>::Decode(from)); }
    template <class State> static auto Direct(const State* state)
    {
        return Device(static_cast<Stored>(state));
    }
    static auto Device(Stored record) { return record != nullptr ? record->device : nullptr; }
};
struct SurfaceRecord
{
    using Stored = RenderSurface*;
    static void Encode(void* to, const RenderSurface* surface)
    {
        Value<Stored>::Encode(to, const_cast<RenderSurface*>(surface));
    }
    static RenderSurface* Decode(const void* from) { return Direct(Value<Stored>::Decode(from)); }
    static RenderSurface* Direct(RenderSurface* surface)
    {
        return surface != nullptr ? AsClientSurface(surface)->device : nullptr;
    }
};
struct VertexBufferWrapper
{
    using Stored = VertexBuffer*;
    static void Encode(void* to, VertexBuffer* buffer) { Value<Stored>::Encode(to, buffer); }
    static VertexBuffer* Decode(const void* from) { return RealVertexBuffer(Value<Stored>::Decode(from)); }
    static VertexBuffer* Direct(VertexBuffer* buffer) { return RealVertexBuffer(buffer); }
};
struct PoseBufferWrapper
{
    using Stored = ThreadedGPUSkinPoseBuffer*;
    static void Encode(void* to, GPUSkinPoseBuffer* poses)
    {
        Value<Stored>::Encode(to, static_cast<Stored>(poses));
    }
    static GPUSkinPoseBuffer* Decode(const void* from) { return Real(Value<Stored>::Decode(from)); }
    static GPUSkinPoseBuffer* Direct(GPUSkinPoseBuffer* poses) { return Real(static_cast<Stored>(poses)); }
    static GPUSkinPoseBuffer* Real(Stored poses) { return poses != nullptr ? poses->real : nullptr; }
};
struct ComputeProgramCell
{
    using Stored = ComputeProgramHandle*;
    static void Encode(void* to, ComputeProgramHandle* program) { Value<Stored>::Encode(to, program); }
    static ComputeProgramHandle* Decode(const void* from)
    {
        return RealComputeProgram(Value<Stored>::Decode(from));
    }
    static ComputeProgramHandle* Direct(ComputeProgramHandle* program) { return RealComputeProgram(program); }
};

// Several values in one unit.
template <class... Fields> struct Group
{
};
// The end of a row's units: the command goes on with units that the client and
// the worker write and read themselves.
struct More
{
};

namespace detail
{
template <class Field> constexpr bool kTakesValue = true;
template <class T> constexpr bool kTakesValue<Reserved<T>> = false;

// One unit: where each of its fields lies, which of them take a value, and
// its writing (the fields in place, the padding zero).
template <class Unit> struct UnitOf : UnitOf<Group<Unit>>
{
};
template <class... Fields> struct UnitOf<Group<Fields...>>
{
    using FieldTypes = std::tuple<Fields...>;
    static constexpr size_t kFields = sizeof...(Fields);
    static constexpr std::array<bool, kFields> kTakes = {kTakesValue<Fields>...};
    static constexpr size_t kValues = (size_t(kTakesValue<Fields>) + ...);
    static constexpr size_t kAlignment = std::max({alignof(typename Fields::Stored)...});
    static_assert(kAlignment <= 8, "a unit starts at a multiple of 8 at most");
    static constexpr bool kAligned = kAlignment == 8;
    // The offsets of the fields, and the end of the last as the last entry.
    static constexpr std::array<size_t, kFields + 1> kOffsets = []
    {
        const size_t sizes[] = {sizeof(typename Fields::Stored)...};
        const size_t alignments[] = {alignof(typename Fields::Stored)...};
        std::array<size_t, kFields + 1> offsets{};
        for (size_t i = 0; i < kFields; ++i)
        {
            offsets[i] = (offsets[kFields] + alignments[i] - 1) / alignments[i] * alignments[i];
            offsets[kFields] = offsets[i] + sizes[i];
        }
        return offsets;
    }();
    static constexpr size_t kSize = (kOffsets[kFields] + kAlignment - 1) / kAlignment * kAlignment;
    static constexpr bool kHoles = kSize != (sizeof(typename Fields::Stored) + ...);
    static constexpr bool kReserves = true;

    // Values holds the command's values; the unit's first is at First.
    template <size_t First, class Values>
    [[gnu::always_inline]] static void Write(CommandStreamBuffer& stream, const Values& values)
    {
        auto* at = static_cast<char*>(gfxstream::Reserve(stream, kSize, kAligned));
        if constexpr (kHoles)
            std::memset(at, 0, kSize);
        WriteFields<First>(at, values, std::index_sequence_for<Fields...>());
    }

private:
    static constexpr std::array<size_t, kFields> kValueIndex = []
    {
        std::array<size_t, kFields> index{};
        size_t next = 0;
        for (size_t i = 0; i < kFields; ++i)
            index[i] = kTakes[i] ? next++ : 0;
        return index;
    }();
    template <size_t First, class Values, size_t... F>
    [[gnu::always_inline]] static void WriteFields(char* at, const Values& values, std::index_sequence<F...>)
    {
        (WriteField<Fields, kOffsets[F], First + kValueIndex[F]>(at, values), ...);
    }
    template <class Field, size_t Offset, size_t ValueAt, class Values>
    [[gnu::always_inline]] static void WriteField(char* at, const Values& values)
    {
        if constexpr (kTakesValue<Field>)
            Field::Encode(at + Offset, std::get<ValueAt>(values));
        else
            std::memset(at + Offset, 0, sizeof(typename Field::Stored));
    }
};
// More takes no room of the row's.
template <> struct UnitOf<More>
{
    static constexpr std::array<bool, 0> kTakes = {};
    static constexpr size_t kValues = 0;
    static constexpr bool kReserves = false;
    template <size_t First, class Values> static void Write(CommandStreamBuffer&, const Values&) {}
};
} // namespace detail

// The units of a command in the order they travel: Write puts the caller's
// values (one for every field that takes one, in order) into the stream, Take
// reads the units back and calls a function with the decoded values, Direct
// calls one with the caller's values as the worker would decode them.
template <class... Units> struct UnitList
{
    static constexpr bool kMore = (std::is_same_v<Units, More> || ... || false);
    static constexpr size_t kUnits = sizeof...(Units);
    static constexpr size_t kValues = (detail::UnitOf<Units>::kValues + ... + 0);

    template <class... Values>
    [[gnu::always_inline]] static void Write(CommandStreamBuffer& stream, const Values&... values)
    {
        static_assert(sizeof...(Values) == kValues, "one value for every field that takes one");
        WriteUnits(stream, std::tuple<const Values&...>(values...), std::index_sequence_for<Units...>());
    }

    template <class Use>
    [[gnu::always_inline]] static decltype(auto) Take(CommandStreamBuffer& stream, Use&& use)
    {
        if constexpr (kValues == 0)
        {
            (TakeUnit<Units>(stream), ...);
            return use();
        }
        else
        {
            // Braces read the units in their order.
            const void* const at[kUnits] = {TakeUnit<Units>(stream)...};
            return Decode(at, use, std::make_index_sequence<kValues>());
        }
    }

    template <class Use, class... Values>
    [[gnu::always_inline]] static decltype(auto) Direct(Use&& use, Values&&... values)
    {
        static_assert(sizeof...(Values) == kValues, "one value for every field that takes one");
        return DirectValues(use, std::make_index_sequence<kValues>(), std::forward<Values>(values)...);
    }

private:
    template <size_t U> using UnitAt = detail::UnitOf<std::tuple_element_t<U, std::tuple<Units...>>>;

    // The command's first value in each unit; each value's unit and field.
    static constexpr std::array<size_t, kUnits + 1> kFirstValue = []
    {
        const size_t counts[] = {detail::UnitOf<Units>::kValues..., 0};
        std::array<size_t, kUnits + 1> first{};
        for (size_t u = 0; u < kUnits; ++u)
            first[u + 1] = first[u] + counts[u];
        return first;
    }();
    struct Place
    {
        size_t unit;
        size_t field;
    };
    static constexpr std::array<Place, kValues> kPlaces = []
    {
        std::array<Place, kValues> places{};
        size_t value = 0;
        size_t unit = 0;
        [[maybe_unused]] const auto place = [&](const auto& takes)
        {
            for (size_t field = 0; field < takes.size(); ++field)
                if (takes[field])
                    places[value++] = Place{unit, field};
            ++unit;
        };
        (place(detail::UnitOf<Units>::kTakes), ...);
        return places;
    }();
    template <size_t V>
    using FieldOf = std::tuple_element_t<kPlaces[V].field, typename UnitAt<kPlaces[V].unit>::FieldTypes>;

    template <class Values, size_t... U>
    [[gnu::always_inline]] static void WriteUnits(CommandStreamBuffer& stream, const Values& values,
                                                  std::index_sequence<U...>)
    {
        (UnitAt<U>::template Write<kFirstValue[U]>(stream, values), ...);
    }
    template <class Unit> [[gnu::always_inline]] static const void* TakeUnit(CommandStreamBuffer& stream)
    {
        using Layout = detail::UnitOf<Unit>;
        if constexpr (Layout::kReserves)
            return gfxstream::Take(stream, Layout::kSize, Layout::kAligned);
        else
            return nullptr;
    }
    template <class Use, size_t... V>
    [[gnu::always_inline]] static decltype(auto) Decode(const void* const* at, Use& use,
                                                        std::index_sequence<V...>)
    {
        return use(FieldOf<V>::Decode(static_cast<const char*>(at[kPlaces[V].unit]) +
                                      UnitAt<kPlaces[V].unit>::kOffsets[kPlaces[V].field])...);
    }
    template <class Use, size_t... V, class... Values>
    [[gnu::always_inline]] static decltype(auto) DirectValues(Use& use, std::index_sequence<V...>,
                                                              Values&&... values)
    {
        return use(FieldOf<V>::Direct(std::forward<Values>(values))...);
    }
};

// The fixed unit of a draw, which the worker compares with the last draw's
// (GfxDeviceWorker), followed by its streams (one aligned unit) and ranges
// (one unit).
struct DrawBuffersUnit
{
    IndexBuffer* indexBuffer;
    uint32_t streamCount;
    uint32_t rangeCount;
    VertexDeclaration* declaration;
    uint32_t channelMask;
    uint8_t reserved[36];
};
} // namespace gfxunits
