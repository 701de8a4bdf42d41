#pragma once

#include <cstdint>

// What the reference remapper hands every reference to: the instance ID and the
// OR of the meta flags of all enclosing fields; the result replaces the
// reference when the remapper writes back.
class GenerateIDFunctor
{
public:
    virtual int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};
