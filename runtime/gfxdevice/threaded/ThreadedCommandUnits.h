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
    [[gnu::always_inline]] static void Encode(void* to, const T& value)
    {
        std::memcpy(to, &value, sizeof(T));
    }
    [[gnu::always_inline]] static const T& Decode(const void* from) { return *static_cast<const T*>(from); }
    [[gnu::always_inline]] static const T& Direct(const T& value) { return value; }
};
using Int = Value<int32_t>;
using Float = Value<float>;

// A u32 holding an enumeration, an ID or a count.
template <class T> struct Word
{
    using Stored = uint32_t;
    [[gnu::always_inline]] static void Encode(void* to, T value)
    {
        const uint32_t word = uint32_t(value);
        std::memcpy(to, &word, 4);
    }
    [[gnu::always_inline]] static T Decode(const void* from)
    {
        uint32_t word;
        std::memcpy(&word, from, 4);
        return T(word);
    }
    [[gnu::always_inline]] static T Direct(T value) { return value; }
};

// A u64 holding a size, an address or a sign-extended int.
template <class T> struct Wide
{
    using Stored = uint64_t;
    [[gnu::always_inline]] static void Encode(void* to, T value)
    {
        uint64_t wide;
        if constexpr (std::is_pointer_v<T>)
            wide = uint64_t(reinterpret_cast<uintptr_t>(value));
        else
            wide = uint64_t(value);
        std::memcpy(to, &wide, 8);
    }
    [[gnu::always_inline]] static T Decode(const void* from)
    {
        uint64_t wide;
        std::memcpy(&wide, from, 8);
        if constexpr (std::is_pointer_v<T>)
            return reinterpret_cast<T>(uintptr_t(wide));
        else
            return T(wide);
    }
    [[gnu::always_inline]] static T Direct(T value) { return value; }
};

// A caller's object passed by reference, as its address in a u64.
template <class T> struct Address
{
    using Stored = uint64_t;
    [[gnu::always_inline]] static void Encode(void* to, const T& object)
    {
        const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(&object));
        std::memcpy(to, &address, 8);
    }
    [[gnu::always_inline]] static T& Decode(const void* from)
    {
        return *reinterpret_cast<T*>(uintptr_t(*static_cast<const uint64_t*>(from)));
    }
    [[gnu::always_inline]] static T& Direct(T& object) { return object; }
};

// A boolean as a u32 of 1 or 0, and as a single byte.
struct Flag
{
    using Stored = uint32_t;
    [[gnu::always_inline]] static void Encode(void* to, bool value)
    {
        const uint32_t word = value ? 1u : 0u;
        std::memcpy(to, &word, 4);
    }
    [[gnu::always_inline]] static bool Decode(const void* from)
    {
        return *static_cast<const uint32_t*>(from) != 0;
    }
    [[gnu::always_inline]] static bool Direct(bool value) { return value; }
};
struct Byte
{
    using Stored = uint8_t;
    [[gnu::always_inline]] static void Encode(void* to, bool value)
    {
        *static_cast<uint8_t*>(to) = value ? 1 : 0;
    }
    [[gnu::always_inline]] static bool Decode(const void* from)
    {
        return *static_cast<const uint8_t*>(from) != 0;
    }
    [[gnu::always_inline]] static bool Direct(bool value) { return value; }
};

// Count floats the caller passes as an array.
template <int Count> struct Floats
{
    struct Stored
    {
        float values[Count];
    };
    [[gnu::always_inline]] static void Encode(void* to, const float* values)
    {
        std::memcpy(to, values, sizeof(Stored));
    }
    [[gnu::always_inline]] static const float* Decode(const void* from)
    {
        return static_cast<const float*>(from);
    }
    [[gnu::always_inline]] static const float* Direct(const float* values) { return values; }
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
    template <class State> [[gnu::always_inline]] static void Encode(void* to, const State* state)
    {
        const Stored record = static_cast<Stored>(state);
        std::memcpy(to, &record, sizeof(Stored));
    }
    [[gnu::always_inline]] static auto Decode(const void* from)
    {
        return Device(*static_cast<const Stored*>(from));
    }
    template <class State> [[gnu::always_inline]] static auto Direct(const State* state)
    {
        return Device(static_cast<Stored>(state));
    }
    [[gnu::always_inline]] static auto Device(Stored record)
    {
        return record != nullptr ? record->device : nullptr;
    }
};
struct SurfaceRecord
{
    using Stored = RenderSurface*;
    [[gnu::always_inline]] static void Encode(void* to, const RenderSurface* surface)
    {
        std::memcpy(to, &surface, sizeof(Stored));
    }
    [[gnu::always_inline]] static RenderSurface* Decode(const void* from)
    {
        return Direct(*static_cast<const Stored*>(from));
    }
    [[gnu::always_inline]] static RenderSurface* Direct(RenderSurface* surface)
    {
        return surface != nullptr ? AsClientSurface(surface)->device : nullptr;
    }
};
struct VertexBufferWrapper
{
    using Stored = VertexBuffer*;
    [[gnu::always_inline]] static void Encode(void* to, VertexBuffer* buffer)
    {
        std::memcpy(to, &buffer, sizeof(Stored));
    }
    [[gnu::always_inline]] static VertexBuffer* Decode(const void* from)
    {
        return RealVertexBuffer(*static_cast<const Stored*>(from));
    }
    [[gnu::always_inline]] static VertexBuffer* Direct(VertexBuffer* buffer)
    {
        return RealVertexBuffer(buffer);
    }
};
struct PoseBufferWrapper
{
    using Stored = ThreadedGPUSkinPoseBuffer*;
    [[gnu::always_inline]] static void Encode(void* to, GPUSkinPoseBuffer* poses)
    {
        const Stored wrapper = static_cast<Stored>(poses);
        std::memcpy(to, &wrapper, sizeof(Stored));
    }
    [[gnu::always_inline]] static GPUSkinPoseBuffer* Decode(const void* from)
    {
        return Real(*static_cast<const Stored*>(from));
    }
    [[gnu::always_inline]] static GPUSkinPoseBuffer* Direct(GPUSkinPoseBuffer* poses)
    {
        return Real(static_cast<Stored>(poses));
    }
    [[gnu::always_inline]] static GPUSkinPoseBuffer* Real(Stored poses)
    {
        return poses != nullptr ? poses->real : nullptr;
    }
};
struct ComputeProgramCell
{
    using Stored = ComputeProgramHandle*;
    [[gnu::always_inline]] static void Encode(void* to, ComputeProgramHandle* program)
    {
        std::memcpy(to, &program, sizeof(Stored));
    }
    [[gnu::always_inline]] static ComputeProgramHandle* Decode(const void* from)
    {
        return RealComputeProgram(*static_cast<const Stored*>(from));
    }
    [[gnu::always_inline]] static ComputeProgramHandle* Direct(ComputeProgramHandle* program)
    {
        return RealComputeProgram(program);
    }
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
template <class Kind> constexpr bool kTakesValue = true;
template <class T> constexpr bool kTakesValue<Reserved<T>> = false;

// A field that takes one of the command's values: its kind, the unit it lies
// in and its offset there; the unit's first such field reserves (and takes)
// the unit: its size, alignment and whether bytes no value fills are zeroed.
template <class Kind_, size_t Unit, size_t Offset, bool First, size_t Size, bool Aligned, bool Zeroed>
struct Field
{
    using Kind = Kind_;
    static constexpr size_t kUnit = Unit;
    static constexpr size_t kOffset = Offset;

    [[gnu::always_inline]] static void Reserve(CommandStreamBuffer& stream, char*& unit)
    {
        if constexpr (First)
        {
            unit = static_cast<char*>(gfxstream::Reserve(stream, Size, Aligned));
            if constexpr (Zeroed)
                std::memset(unit, 0, Size);
        }
    }
    [[gnu::always_inline]] static void Take(CommandStreamBuffer& stream, const void** units)
    {
        if constexpr (First)
            units[Unit] = gfxstream::Take(stream, Size, Aligned);
    }
};

template <class... Fields> struct FieldList
{
};
template <class... Lists> struct Concat;
template <> struct Concat<>
{
    using Type = FieldList<>;
};
template <class... A> struct Concat<FieldList<A...>>
{
    using Type = FieldList<A...>;
};
template <class... A, class... B, class... Rest> struct Concat<FieldList<A...>, FieldList<B...>, Rest...>
{
    using Type = typename Concat<FieldList<A..., B...>, Rest...>::Type;
};

// The fields of the unit at index Unit: a value alone, or a group laid out
// as a struct of its Stored types would be.
template <size_t Unit, class Kind> struct UnitFields
{
    using Stored = typename Kind::Stored;
    static_assert(alignof(Stored) <= 8 && kTakesValue<Kind>,
                  "a unit of a value starts at a multiple of 8 at most");
    using Type = FieldList<Field<Kind, Unit, 0, true, sizeof(Stored), alignof(Stored) == 8, false>>;
};
template <size_t Unit> struct UnitFields<Unit, More>
{
    using Type = FieldList<>;
};
template <class... Kinds> struct GroupLayout
{
    static constexpr size_t kCount = sizeof...(Kinds);
    // The offsets of the fields, and the end of the last as the last entry.
    static constexpr std::array<size_t, kCount + 1> kOffsets = []
    {
        const size_t sizes[] = {sizeof(typename Kinds::Stored)...};
        const size_t alignments[] = {alignof(typename Kinds::Stored)...};
        std::array<size_t, kCount + 1> offsets{};
        for (size_t i = 0; i < kCount; ++i)
        {
            offsets[i] = (offsets[kCount] + alignments[i] - 1) / alignments[i] * alignments[i];
            offsets[kCount] = offsets[i] + sizes[i];
        }
        return offsets;
    }();
    static constexpr size_t kAlignment = std::max({alignof(typename Kinds::Stored)...});
    static_assert(kAlignment <= 8, "a unit starts at a multiple of 8 at most");
    static constexpr size_t kSize = (kOffsets[kCount] + kAlignment - 1) / kAlignment * kAlignment;
    static constexpr size_t kFilled = ((kTakesValue<Kinds> ? sizeof(typename Kinds::Stored) : 0) + ...);
    // The first field that takes a value, which reserves the unit.
    static constexpr size_t kFirst = []
    {
        const bool takes[] = {kTakesValue<Kinds>...};
        size_t first = 0;
        while (first < kCount && !takes[first])
            ++first;
        return first;
    }();
    static_assert(kFirst < kCount, "every unit holds a value");
};
template <size_t Unit, class... Kinds> struct UnitFields<Unit, Group<Kinds...>>
{
    using Layout = GroupLayout<Kinds...>;
    template <class Kind, size_t I>
    using Pick = std::conditional_t<
        kTakesValue<Kind>,
        FieldList<Field<Kind, Unit, Layout::kOffsets[I], I == Layout::kFirst, Layout::kSize,
                        Layout::kAlignment == 8, Layout::kFilled != Layout::kSize>>,
        FieldList<>>;
    template <size_t... I> static auto Fields(std::index_sequence<I...>) -> Concat<Pick<Kinds, I>...>;
    using Type = typename decltype(Fields(std::index_sequence_for<Kinds...>()))::Type;
};

template <class Units, class Sequence> struct CommandFields;
template <class... Units, size_t... U> struct CommandFields<FieldList<Units...>, std::index_sequence<U...>>
{
    using Type = typename Concat<typename UnitFields<U, Units>::Type...>::Type;
};

// The writing and reading of a command's fields.
template <class Fields, bool More> struct Operations;
template <class... Fields, bool More> struct Operations<FieldList<Fields...>, More>
{
    static constexpr bool kMore = More;

    template <class... Values>
    [[gnu::always_inline]] static void Write([[maybe_unused]] CommandStreamBuffer& stream,
                                             const Values&... values)
    {
        static_assert(sizeof...(Values) == sizeof...(Fields), "one value for every field that takes one");
        [[maybe_unused]] char* unit = nullptr;
        ((Fields::Reserve(stream, unit), Fields::Kind::Encode(unit + Fields::kOffset, values)), ...);
    }
    template <class Use>
    [[gnu::always_inline]] static decltype(auto) Take([[maybe_unused]] CommandStreamBuffer& stream, Use&& use)
    {
        [[maybe_unused]] const void* units[sizeof...(Fields) + 1];
        (Fields::Take(stream, units), ...);
        return use(Fields::Kind::Decode(static_cast<const char*>(units[Fields::kUnit]) + Fields::kOffset)...);
    }
    // A device operation (a member pointer) with the decoded values, and with
    // the caller's.
    template <auto Operation, class Object>
    [[gnu::always_inline]] static void Call([[maybe_unused]] CommandStreamBuffer& stream, Object& object)
    {
        static_assert(!More, "the operation takes the row's values and nothing else");
        [[maybe_unused]] const void* units[sizeof...(Fields) + 1];
        (Fields::Take(stream, units), ...);
        (object.*Operation)(
            Fields::Kind::Decode(static_cast<const char*>(units[Fields::kUnit]) + Fields::kOffset)...);
    }
    template <auto Operation, class Object, class... Values>
    [[gnu::always_inline]] static void CallDirect(Object& object, Values&&... values)
    {
        static_assert(sizeof...(Values) == sizeof...(Fields), "one value for every field that takes one");
        (object.*Operation)(Fields::Kind::Direct(std::forward<Values>(values))...);
    }
};
} // namespace detail

// The units of a command in the order they travel: Write puts the caller's
// values (one for every field that takes one, in order) into the stream, Take
// reads the units back and calls a function with the decoded values, Call
// calls a device operation so, and CallDirect calls one with the caller's
// values as the worker would decode them.
template <class... Units>
using UnitList = detail::Operations<
    typename detail::CommandFields<detail::FieldList<Units...>, std::index_sequence_for<Units...>>::Type,
    (std::is_same_v<Units, More> || ... || false)>;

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
