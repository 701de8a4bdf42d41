/*
 * Walks an object's fields at compile-time chosen paths: containers and pairs are opened up,
 * structs are asked to transfer themselves, and types that cannot hold references are dropped.
 * Each reference ends in TransferPPtr, which calls the functor with the flags gathered on the way
 * down. The functor must be set before the walk, or references are passed over.
 */
#pragma once

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/serialize/GenerateIDFunctor.h"
#include "runtime/persistence/serialize/TransferBase.h"

// Visits only the object references of an object and lets a functor collect or
// replace them. Fields that cannot hold references are not visited.
class ReferenceRemapTransfer : public TransferBase
{
public:
    ReferenceRemapTransfer(uint32_t flags, bool writeBack);

    // Only the pointer is kept, so the functor must outlive the walk.
    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
    bool IsWritingBack() const { return m_WriteBack != 0; }

    static constexpr bool IsRemapPPtrTransfer() { return true; }

    void PushMetaFlag(uint32_t flags);
    void PopMetaFlag();
    uint32_t GetMetaFlags() const { return m_CurrentMetaFlags; }

    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0);
    void Align() {}
    // Raw bytes hold no references; the byte count is left as the caller set it.
    void TransferTypeless(uint32_t*, const char*, uint32_t = 0) {}
    void TransferTypelessData(uint32_t, const void*, uint32_t = 0) {}
    void TransferPPtr(int32_t& instanceID);

private:
    GenerateIDFunctor* m_Functor = nullptr;
    dynamic_array<uint32_t> m_MetaFlagStack;
    uint32_t m_CurrentMetaFlags = 0;
    uint8_t m_WriteBack;
};

template <class T> void ReferenceRemapTransfer::Transfer(T& data, const char*, uint32_t metaFlags)
{
    // For other types the body is discarded at compile time, so a basic type needs no Transfer
    // member.
    if constexpr (SerializeMayHoldReferences<T>())
    {
        // The matching pop tests the same condition, which keeps the stack balanced.
        if (metaFlags != 0)
            PushMetaFlag(metaFlags);
        if constexpr (SerializeContainer<T>::kKind == kMapContainer)
        {
            for (auto& entry : data)
            {
                // Keys cannot change inside a map; they are visited for collection.
                auto key = entry.first;
                Transfer(key, "first");
                Transfer(entry.second, "second");
            }
        }
        else if constexpr (SerializeContainer<T>::kKind == kSetContainer)
        {
            for (const auto& entry : data)
            {
                // Set elements are const, so the walk works on a copy and a replaced ID does not
                // reach the set.
                auto key = entry;
                Transfer(key, "data");
            }
        }
        else if constexpr (SerializeContainer<T>::kKind == kArrayContainer)
        {
            for (auto& element : data)
                Transfer(element, "data");
        }
        else if constexpr (IsSerializePair<T>::value)
        {
            Transfer(data.first, "first");
            Transfer(data.second, "second");
        }
        else
        {
            // A struct calls back into Transfer for each of its fields, under the flags pushed
            // above.
            data.Transfer(*this);
        }
        if (metaFlags != 0)
            PopMetaFlag();
    }
}
