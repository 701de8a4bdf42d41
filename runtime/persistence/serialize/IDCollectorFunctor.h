#pragma once

#include <set>

#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/persistence/serialize/GenerateIDFunctor.h"

class Object;

using InstanceIDSet = std::set<int32_t, std::less<int32_t>, LabelAllocator<int32_t, kMemSerialization>>;

// Collects the instance IDs reachable through references that carry meta flag
// 0x40; the output set doubles as the visited set, so cycles end.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(InstanceIDSet& output) : m_Output(output) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;
    ~IDCollectorFunctor() override = default;

private:
    InstanceIDSet& m_Output;
};

// The object and everything it reaches through references marked 0x40.
void CollectReferencedObjectIDs(Object& object, InstanceIDSet& output);
