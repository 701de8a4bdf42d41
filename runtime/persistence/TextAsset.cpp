/*
 * Supplies TextAsset's class and serialization definitions, and the base versions of the virtual
 * methods that derived assets may override: one replaces the content, the other names the script
 * class.
 */
#include "runtime/persistence/TextAsset.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

IMPLEMENT_OBJECT_CLASS(TextAsset, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TextAsset)

TextAsset::~TextAsset() = default;

bool TextAsset::SetScriptText(const EngineString& script)
{
    m_Script = script;
    return true;
}

const EngineString& TextAsset::GetScriptClassName() const
{
    // Allocated once and never freed, so the returned reference stays valid even while other
    // statics are destroyed at exit.
    static const EngineString* empty = new EngineString();
    return *empty;
}
