#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/containers/inline_dynamic_array.h"

// How the transfer variants see a field's C++ type: a basic scalar with its
// common type name, a string, a container of elements, a pair, or a struct
// that describes itself with GetTypeString() and a Transfer template.

template <class T> struct SerializeBasicType
{
    static constexpr bool kIsBasic = false;
};

#define TAVRO_SERIALIZE_BASIC_TYPE(cppType, typeName)                                                        \
    template <> struct SerializeBasicType<cppType>                                                           \
    {                                                                                                        \
        static constexpr bool kIsBasic = true;                                                               \
        static const char* GetTypeString() { return typeName; }                                              \
    }

TAVRO_SERIALIZE_BASIC_TYPE(bool, "bool");
TAVRO_SERIALIZE_BASIC_TYPE(char, "char");
TAVRO_SERIALIZE_BASIC_TYPE(uint8_t, "UInt8");
TAVRO_SERIALIZE_BASIC_TYPE(int8_t, "SInt8");
TAVRO_SERIALIZE_BASIC_TYPE(uint16_t, "UInt16");
TAVRO_SERIALIZE_BASIC_TYPE(int16_t, "SInt16");
TAVRO_SERIALIZE_BASIC_TYPE(int32_t, "int");
TAVRO_SERIALIZE_BASIC_TYPE(uint32_t, "unsigned int");
TAVRO_SERIALIZE_BASIC_TYPE(float, "float");
TAVRO_SERIALIZE_BASIC_TYPE(double, "double");
TAVRO_SERIALIZE_BASIC_TYPE(long, "SInt64");
TAVRO_SERIALIZE_BASIC_TYPE(unsigned long, "UInt64");
TAVRO_SERIALIZE_BASIC_TYPE(long long, "SInt64");
TAVRO_SERIALIZE_BASIC_TYPE(unsigned long long, "UInt64");
#undef TAVRO_SERIALIZE_BASIC_TYPE

enum SerializeContainerKind
{
    kNotAContainer,
    kStringContainer,
    kArrayContainer,
    kMapContainer,
    kSetContainer,
};

template <class T> struct SerializeContainer
{
    static constexpr SerializeContainerKind kKind = kNotAContainer;
};

template <class T> struct SerializeContainer<dynamic_array<T>>
{
    static constexpr SerializeContainerKind kKind = kArrayContainer;
    static constexpr bool kContiguous = true;
    using Element = T;
    static const char* GetTypeString() { return "vector"; }
};

// Stored exactly like a dynamic_array: the room inside is not part of the form.
template <class T, uint64_t N>
struct SerializeContainer<inline_dynamic_array<T, N>> : SerializeContainer<dynamic_array<T>>
{
};

template <class T, class A> struct SerializeContainer<std::vector<T, A>>
{
    static constexpr SerializeContainerKind kKind = kArrayContainer;
    static constexpr bool kContiguous = !std::is_same_v<T, bool>;
    using Element = T;
    static const char* GetTypeString() { return "vector"; }
};

template <class Traits, class A> struct SerializeContainer<std::basic_string<char, Traits, A>>
{
    static constexpr SerializeContainerKind kKind = kStringContainer;
    static constexpr bool kContiguous = true;
    using Element = char;
    static const char* GetTypeString() { return "string"; }
};

template <class K, class V, class C, class A> struct SerializeContainer<std::map<K, V, C, A>>
{
    static constexpr SerializeContainerKind kKind = kMapContainer;
    static constexpr bool kContiguous = false;
    using Element = std::pair<K, V>;
    static const char* GetTypeString() { return "map"; }
};

// Equal keys keep the order in which they were inserted (read).
template <class K, class V, class C, class A> struct SerializeContainer<std::multimap<K, V, C, A>>
{
    static constexpr SerializeContainerKind kKind = kMapContainer;
    static constexpr bool kContiguous = false;
    using Element = std::pair<K, V>;
    static const char* GetTypeString() { return "map"; }
};

template <class K, class C, class A> struct SerializeContainer<std::set<K, C, A>>
{
    static constexpr SerializeContainerKind kKind = kSetContainer;
    static constexpr bool kContiguous = false;
    using Element = K;
    static const char* GetTypeString() { return "set"; }
};

template <class T> struct IsSerializePair : std::false_type
{
};
template <class A, class B> struct IsSerializePair<std::pair<A, B>> : std::true_type
{
};

// The type name a field of type T gets in a type tree.
template <class T> const char* SerializeTypeString()
{
    if constexpr (SerializeBasicType<T>::kIsBasic)
        return SerializeBasicType<T>::GetTypeString();
    else if constexpr (SerializeContainer<T>::kKind != kNotAContainer)
        return SerializeContainer<T>::GetTypeString();
    else if constexpr (IsSerializePair<T>::value)
        return "pair";
    else
        return T::GetTypeString();
}

// The fewest stream bytes one value of T can occupy in the binary form; used to
// refuse element counts that cannot fit in what remains of a stream before any
// memory is allocated for them. A struct may state its own with
// kMinimumStreamSize; otherwise one byte is assumed.
template <class T> constexpr uint64_t SerializeMinimumStreamSize()
{
    if constexpr (SerializeBasicType<T>::kIsBasic)
        return sizeof(T);
    else if constexpr (SerializeContainer<T>::kKind != kNotAContainer)
        return 4;
    else if constexpr (IsSerializePair<T>::value)
        return SerializeMinimumStreamSize<typename T::first_type>() +
               SerializeMinimumStreamSize<typename T::second_type>();
    else if constexpr (requires { T::kMinimumStreamSize; })
        return T::kMinimumStreamSize;
    else
        return 1;
}

// Whether a field of type T may hold object references (the remap variant skips
// what cannot). Basic types and strings never do; a struct may say it does not
// with kHasNoReferences.
template <class T> constexpr bool SerializeMayHoldReferences()
{
    if constexpr (SerializeBasicType<T>::kIsBasic)
        return false;
    else if constexpr (SerializeContainer<T>::kKind == kStringContainer)
        return false;
    else if constexpr (SerializeContainer<T>::kKind != kNotAContainer)
        return SerializeMayHoldReferences<typename SerializeContainer<T>::Element>();
    else if constexpr (IsSerializePair<T>::value)
        return SerializeMayHoldReferences<typename T::first_type>() ||
               SerializeMayHoldReferences<typename T::second_type>();
    else if constexpr (requires { T::kHasNoReferences; })
        return !T::kHasNoReferences;
    else
        return true;
}

// Resizes a sequence container for reading; new elements are value-initialized.
// An engine array that holds no storage of its own yet takes the label of the
// object being read, so its memory is accounted to that object.
template <class T> void SerializeResize(dynamic_array<T>& array, uint64_t count, MemLabelId label)
{
    if (array.capacity() == 0 || !array.owns_data())
        array.set_label(label);
    array.resize_initialized(count, T(), false);
}
template <class T, uint64_t N>
void SerializeResize(inline_dynamic_array<T, N>& array, uint64_t count, MemLabelId label)
{
    SerializeResize(static_cast<dynamic_array<T>&>(array), count, label);
}
template <class C> void SerializeResize(C& container, uint64_t count, MemLabelId)
{
    container.resize(count);
}
// The same for a container of plain values that a bulk read fills at once:
// an engine array skips clearing the values first. Always inline: a short
// list read into an array that has room needs no call.
template <class T>
[[gnu::always_inline]] inline void SerializeResizeForOverwrite(dynamic_array<T>& array, uint64_t count,
                                                               MemLabelId label)
{
    if (array.capacity() == 0 || !array.owns_data())
        array.set_label(label);
    array.resize_uninitialized(count, false);
}
template <class T, uint64_t N>
[[gnu::always_inline]] inline void SerializeResizeForOverwrite(inline_dynamic_array<T, N>& array,
                                                               uint64_t count, MemLabelId label)
{
    SerializeResizeForOverwrite(static_cast<dynamic_array<T>&>(array), count, label);
}
template <class C> void SerializeResizeForOverwrite(C& container, uint64_t count, MemLabelId label)
{
    SerializeResize(container, count, label);
}

// Shorthand for class code: TRANSFER(m_Field) transfers it under its own name.
#define TRANSFER(field) transfer.Transfer(field, #field)
#define TRANSFER_WITH_FLAGS(field, metaFlags) transfer.Transfer(field, #field, metaFlags)
