#pragma once

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/persistence/serialize/SerializeTraits.h"

// An asset holding a block of text or raw bytes (the game's data files, for
// one). The script asset and the shader asset derive from it and keep their
// own description in its content.
class TextAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(TextAsset, NamedObject, 49)
    DECLARE_OBJECT_SERIALIZE()
public:
    TextAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~TextAsset() override;

    // Replaces the content; true.
    virtual bool SetScriptText(const EngineString& script);
    virtual bool SetScript(const EngineString& script) { return SetScriptText(script); }
    // The script class a derived asset names; "" here.
    virtual const EngineString& GetScriptClassName() const;

    // The content as stored: every byte, zero bytes included.
    const EngineString& GetScript() const { return m_Script; }
    // Sets the content without the virtual path (the shader asset's way).
    void AssignText(const EngineString& text) { m_Script = text; }
    const EngineString& GetPathName() const { return m_PathName; }
    void SetPathName(const EngineString& pathName) { m_PathName = pathName; }

protected:
    EngineString m_PathName; // the source file's path; may be empty
    EngineString m_Script;
};

template <class TransferFunction> void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Script, "m_Script", 0x4000001);
        transfer.Transfer(m_PathName, "m_PathName", 1);
    }
}
