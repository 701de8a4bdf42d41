/*
 * Defines two small engine objects whose Transfer methods drive the object tests, and a helper
 * that creates them registered. One has references, a load log and a layout that can vary per
 * instance; the other is a second class to mismatch against.
 */
#pragma once

#include <vector>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/persistence/serialize/SerializeTraits.h"

// Engine objects for the transfer tests, under the IDs of two named-asset
// classes of the class table.
class TestTextAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(TestTextAsset, NamedObject, 49)
public:
    TestTextAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    DECLARE_OBJECT_SERIALIZE()
public:
    // Keeps the modes in call order, so a test can check both how often and why the object was
    // loaded.
    void OnLoaded(int awakeMode) override { loadedModes.push_back(awakeMode); }
    // Restores the serialized fields declared here; the layout switches and the load log keep
    // their values.
    void Reset() override
    {
        m_Value = 0;
        m_Next = PPtr<Object>();
        m_Others.clear();
    }
    bool NeedsPerObjectTypeTree() const override { return perObjectLayout; }

    int32_t m_Value = 0;
    PPtr<Object> m_Next;                // followed by the ID collector (0x40)
    std::vector<PPtr<Object>> m_Others; // not followed
    bool extraField = false;            // changes the layout when set
    bool perObjectLayout = false;
    std::vector<int> loadedModes;
};

template <class TransferFunction> void TestTextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(m_Value);
    TRANSFER_WITH_FLAGS(m_Next, 0x40);
    TRANSFER(m_Others);
    // Adding the field at the end leaves the positions of the earlier ones unchanged.
    if (extraField)
    {
        // A local stands in for a member: writing emits 5, and a value read back is discarded.
        int32_t extra = 5;
        transfer.Transfer(extra, "m_Extra");
    }
}

class TestMesh : public NamedObject
{
    DECLARE_OBJECT_CLASS(TestMesh, NamedObject, 43)
public:
    TestMesh(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    DECLARE_OBJECT_SERIALIZE()
public:
    float m_Scale = 1;
};

template <class TransferFunction> void TestMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Scale);
}

// A registered object of T, deleted again with DeleteObjectLocked.
template <class T> T* MakeRegisteredObject()
{
    // The instance ID exists only after registration, and references to the object are built from
    // that ID.
    T* object = static_cast<T*>(ProduceObject<T>(kMemBaseObject, kCreateObjectDefault));
    AllocateAndRegisterInstanceID(object);
    return object;
}
