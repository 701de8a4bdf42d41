#pragma once

#include <cstdint>

#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

// What the serialized-file reader needs of the object it reads into: its class,
// its current layout and its three read variants. Engine objects are read
// through an adapter over Object; plain values through ValueReadTarget.
class SerializedObjectTarget
{
public:
    virtual ~SerializedObjectTarget() = default;

    virtual int32_t GetClassID() const = 0;
    virtual const char* GetClassName() const = 0;
    virtual MemLabelId GetMemoryLabel() const { return kMemBaseObject; }
    // The class's current layout, with its root "Base" of the class name.
    virtual void GenerateTypeTree(TypeTree& tree, uint32_t flags) = 0;
    virtual void Reset() {}
    virtual void SetPersistent(bool) {}
    virtual void SetAllHideFlags() {}
    // The object's fields only; the reader wraps the tolerant read in the root.
    virtual void ReadNative(BinaryReadTransfer& transfer) = 0;
    virtual void ReadSwapped(SwappedReadTransfer& transfer) = 0;
    virtual void ReadTolerant(TolerantReadTransfer& transfer) = 0;
    // A name for the script behaviour's size report; null when unknown.
    virtual const char* GetScriptClassName() const { return nullptr; }
};

// Reads into a plain value that describes itself with a Transfer template.
template <class T> class ValueReadTarget : public SerializedObjectTarget
{
public:
    ValueReadTarget(T& value, int32_t classID, const char* className)
        : m_Value(value), m_ClassID(classID), m_ClassName(className)
    {
    }

    int32_t GetClassID() const override { return m_ClassID; }
    const char* GetClassName() const override { return m_ClassName; }
    void GenerateTypeTree(TypeTree& tree, uint32_t flags) override
    {
        tree.Reset();
        TypeTreeBuildTransfer transfer(tree, flags, &m_Value, int32_t(sizeof(T)));
        transfer.BeginField("Base", m_ClassName, &m_Value, 0);
        m_Value.Transfer(transfer);
        transfer.EndField();
    }
    void Reset() override { m_Value = T(); }
    void ReadNative(BinaryReadTransfer& transfer) override { m_Value.Transfer(transfer); }
    void ReadSwapped(SwappedReadTransfer& transfer) override { m_Value.Transfer(transfer); }
    void ReadTolerant(TolerantReadTransfer& transfer) override { m_Value.Transfer(transfer); }

private:
    T& m_Value;
    int32_t m_ClassID;
    const char* m_ClassName;
};
