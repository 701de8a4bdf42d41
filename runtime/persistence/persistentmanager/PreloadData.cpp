#include "runtime/persistence/persistentmanager/PreloadData.h"

#include <type_traits>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SerializeTraits.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

IMPLEMENT_OBJECT_CLASS(PreloadData, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PreloadData)

PreloadData::PreloadData(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

PreloadData::~PreloadData() = default;

template <class TransferFunction> void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Assets);
    // Only the asset references are object references; the remapping walk skips the names.
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        // Filled in both directions: a tolerant read that finds no such field keeps the current names.
        std::vector<EngineString> names;
        for (const SharedString& name : m_Dependencies)
            names.emplace_back(name.c_str());
        transfer.Transfer(names, "m_Dependencies");
        if constexpr (TransferFunction::IsReading())
        {
            m_Dependencies.clear();
            m_Dependencies.resize(names.size());
            for (size_t i = 0; i < names.size(); ++i)
                m_Dependencies[i].Assign(names[i].c_str(), kMemString);
        }
    }
}

void PreloadData::GetAssets(dynamic_array<int32_t>& out) const
{
    out.resize_uninitialized(m_Assets.size());
    for (uint64_t i = 0; i < m_Assets.size(); ++i)
        out[i] = m_Assets[i].GetInstanceID();
}
