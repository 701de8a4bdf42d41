#pragma once
// CountedField: a field of plain data that moves a counter on with every
// write made through it, so that a reader which remembers the counter knows,
// while it stands, that no field counted by it was written since. The field
// holds its value alone (the same size and place as the value), and managed
// metadata sees it as the value's type: the readers of outside data write the
// value in place, which counts nothing (they make new objects).
#include <cstdint>
#include <type_traits>

namespace pravik
{

// Counter: a type with a static `uint64_t s_Writes`.
template <typename T, typename Counter> class CountedField
{
public:
    using PravikFieldType = T;

    CountedField() = default;
    CountedField(const CountedField&) = default;
    CountedField& operator=(const CountedField& other)
    {
        Write(other.m_Value);
        return *this;
    }
    CountedField& operator=(T value)
    {
        Write(value);
        return *this;
    }
    operator T() const { return m_Value; }
    // A cast to another type casts the value.
    template <typename U>
    requires(!std::is_same_v<U, T> && requires(T value) { static_cast<U>(value); }) explicit
    operator U() const
    {
        return static_cast<U>(m_Value);
    }
    T get() const { return m_Value; }
    T operator->() const requires std::is_pointer_v<T> { return m_Value; }
    template <typename U> CountedField& operator+=(U step)
    {
        Write(T(m_Value + step));
        return *this;
    }
    template <typename U> CountedField& operator-=(U step)
    {
        Write(T(m_Value - step));
        return *this;
    }
    template <typename U> CountedField& operator*=(U factor)
    {
        Write(T(m_Value * factor));
        return *this;
    }

private:
    void Write(T value)
    {
        m_Value = value;
        ++Counter::s_Writes;
    }
    T m_Value;
};

template <typename T> struct IsCountedField : std::false_type
{
};
template <typename T, typename Counter> struct IsCountedField<CountedField<T, Counter>> : std::true_type
{
};

} // namespace pravik
