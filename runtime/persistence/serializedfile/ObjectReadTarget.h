/*
 * Adapts one engine object to the target interface that the file reader works against: each
 * override passes the request on to the wrapped object, and the three read calls differ only in
 * the transfer type handed to the same redirect.
 */
#pragma once

#include "runtime/foundation/object/Object.h"
#include "runtime/persistence/serialize/ObjectSerialization.h"
#include "runtime/persistence/serializedfile/SerializedObjectTarget.h"

// Reads a serialized file's object data into an engine object through its
// transfer redirects.
class ObjectReadTarget final : public SerializedObjectTarget
{
public:
    explicit ObjectReadTarget(Object& object) : m_Object(object) {}

    int32_t GetClassID() const override { return m_Object.GetClassID(); }
    const char* GetClassName() const override { return GetSerializedClassName(m_Object); }
    MemLabelId GetMemoryLabel() const override { return m_Object.GetMemoryLabel(); }
    // The leading :: picks the free function; without it the name would find this method itself.
    void GenerateTypeTree(TypeTree& tree, uint32_t flags) override
    {
        ::GenerateTypeTree(m_Object, tree, flags);
    }
    void Reset() override { m_Object.Reset(); }
    void SetPersistent(bool persistent) override { m_Object.SetIsPersistent(persistent); }
    void SetAllHideFlags() override { m_Object.SetHideFlags(0x3F); }
    void ReadNative(BinaryReadTransfer& transfer) override { m_Object.VirtualRedirectTransfer(transfer); }
    void ReadSwapped(SwappedReadTransfer& transfer) override { m_Object.VirtualRedirectTransfer(transfer); }
    void ReadTolerant(TolerantReadTransfer& transfer) override { m_Object.VirtualRedirectTransfer(transfer); }

private:
    // Borrowed: the object must outlive the adapter, which never deletes it.
    Object& m_Object;
};
