/*
 * Keeps a package's bytes and its linked data, one block per prototype name, in a single
 * reference-counted object. The archive forwards queries to the object it currently holds and
 * drops its reference when the package is replaced or the archive dies. Linked data is saved once
 * per name and then handed out as a pointer that the store still owns, so a reader must hold a
 * reference for as long as it uses the pointer.
 */
#include "runtime/shaders/substance/SubstancePackageData.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
constexpr size_t kLinkedDataAlignment = 32;
}

bool SubstancePackageData::ByteOrder::operator()(const EngineString& a, const EngineString& b) const
{
    // Only the shared length is compared, so neither string is read past its end: "ab" sorts
    // before "abc", and "b" after both. Equal names give false both ways, as std::map requires.
    size_t common = std::min(a.size(), b.size());
    int order = std::memcmp(a.data(), b.data(), common);
    return order != 0 ? order < 0 : a.size() < b.size();
}

SubstancePackageData* SubstancePackageData::Create(const void* bytes, uint32_t size)
{
    // Built in labelled memory with placement new, so the object must end through Release with the
    // same label, not through delete.
    void* memory = TAVRO_MALLOC_NULL(kMemSubstance, sizeof(SubstancePackageData));
    if (memory == nullptr)
        return nullptr;
    SubstancePackageData* data = new (memory) SubstancePackageData();
    // An empty package is valid: it keeps a null pointer and size 0, and bytes is not read.
    if (size != 0)
    {
        data->m_PackageBytes = TAVRO_MALLOC_NULL(kMemSubstance, size);
        if (data->m_PackageBytes == nullptr)
        {
            // The package pointer is still null here, which the destructor allows for.
            Release(data);
            return nullptr;
        }
        std::memcpy(data->m_PackageBytes, bytes, size);
        data->m_PackageSize = size;
    }
    return data;
}

SubstancePackageData::~SubstancePackageData()
{
    // The map holds raw blocks that it does not free itself.
    for (auto& entry : m_LinkedData)
        TAVRO_FREE(kMemSubstance, entry.second);
    if (m_PackageBytes != nullptr)
        TAVRO_FREE(kMemSubstance, m_PackageBytes);
}

void SubstancePackageData::Release(SubstancePackageData* data)
{
    ThreadSharedObject::Release(data, kMemSubstance);
}

bool SubstancePackageData::HasLinkedBinaryData(const EngineString& prototype) const
{
    return m_LinkedData.count(prototype) != 0;
}

bool SubstancePackageData::SaveLinkedBinaryData(const EngineString& prototype, const void* data,
                                                uint32_t size)
{
    // The first copy stays in place, since pointers already given out by GetLinkedBinaryData refer
    // to it.
    if (HasLinkedBinaryData(prototype))
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    void* copy = LabelledAlloc(kMemSubstance, size, MemAlignment(kLinkedDataAlignment),
                               kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    if (copy == nullptr)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    std::memcpy(copy, data, size);
    m_LinkedData.emplace(prototype, copy);
    return true;
}

const void* SubstancePackageData::GetLinkedBinaryData(const EngineString& prototype) const
{
    auto found = m_LinkedData.find(prototype);
    return found != m_LinkedData.end() ? found->second : nullptr;
}

SubstanceArchive::~SubstanceArchive()
{
    SubstancePackageData::Release(m_Data);
}

bool SubstanceArchive::SetPackage(const void* bytes, uint32_t size)
{
    // The new package is built before the old one is released, so running out of memory leaves the
    // archive as it was. Materials with their own reference keep the old data alive after the
    // switch.
    SubstancePackageData* data = SubstancePackageData::Create(bytes, size);
    if (data == nullptr)
        return false;
    SubstancePackageData::Release(m_Data);
    m_Data = data;
    return true;
}

bool SubstanceArchive::HasLinkedBinaryData(const EngineString& prototype) const
{
    // An archive without a package answers false here and refuses saves.
    return m_Data != nullptr && m_Data->HasLinkedBinaryData(prototype);
}

bool SubstanceArchive::SaveLinkedBinaryData(const EngineString& prototype, const void* data, uint32_t size)
{
    return m_Data != nullptr && m_Data->SaveLinkedBinaryData(prototype, data, size);
}

const void* SubstanceArchive::GetLinkedBinaryData(const EngineString& prototype) const
{
    return m_Data != nullptr ? m_Data->GetLinkedBinaryData(prototype) : nullptr;
}
