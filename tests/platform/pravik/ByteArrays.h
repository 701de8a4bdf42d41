#pragma once
// Managed byte arrays made from the bytes of a string, as the readers and
// hashes under test take them.
#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/pravik/Array.h"

inline pravik::Array<uint8_t>* ArrayOf(const std::string& bytes)
{
    auto* array = pravik::Array<uint8_t>::New(static_cast<uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Data());
    return array;
}
