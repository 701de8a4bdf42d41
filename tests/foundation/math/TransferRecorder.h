#pragma once

#include <string>
#include <vector>

// A stand-in transfer that records the field names and float values a value
// type writes, in order, so the serialized layout can be pinned without the
// persistence library.
namespace math_tests
{
struct TransferRecorder
{
    std::vector<std::string> names;
    std::vector<float> values;

    void Transfer(float& value, const char* name)
    {
        names.push_back(name);
        values.push_back(value);
    }
    template <class T> void Transfer(T& value, const char* name)
    {
        names.push_back(std::string(name) + ":" + T::GetTypeString());
        value.Transfer(*this);
    }
};
} // namespace math_tests
