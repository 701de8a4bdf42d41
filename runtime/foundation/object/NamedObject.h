#pragma once

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/object/EditorExtension.h"
#include "runtime/foundation/object/ObjectName.h"

// Base of the named assets: adds the serialized name m_Name.
//
// NamedObject is abstract and never the most-derived class of an object, so it
// needs no transfer redirects of its own: each concrete subclass declares
// DECLARE_OBJECT_SERIALIZE and its Transfer starts with Super::Transfer, which
// reaches the template below.
class NamedObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(NamedObject, EditorExtension, 130)
public:
    NamedObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~NamedObject() override;

    const char* GetName() const override { return m_Name.c_str(); }
    // Assigns only when the text differs; a name too long to be kept inside
    // the object is allocated under the object's own memory label.
    void SetName(const char* name) override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    ObjectName m_Name;
};

// The name moves as a "string" field; a name read from a stream that is too
// long to be kept inside the object is stored under the String label.
template <class TransferFunction> void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (requires { transfer.TransferStringChars([](const char*, size_t) {}, ""); })
    {
        // A reader that hands over the stored characters fills the name in place.
        transfer.TransferStringChars([this](const char* chars, size_t length)
                                     { m_Name.AssignStored(chars, length, kMemString); },
                                     "m_Name");
        return;
    }
    EngineString name(m_Name.c_str());
    transfer.Transfer(name, "m_Name");
    if constexpr (TransferFunction::IsReading())
        m_Name.Assign(name.c_str(), kMemString);
}
