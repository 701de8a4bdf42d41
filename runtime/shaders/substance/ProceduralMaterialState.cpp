/*
 * Implements the copy and ownership rules that let a material's state be passed by value between
 * the material and its jobs. Each state holds one counted reference on the linked data and one on
 * the package data, changed only through the two setters, which copying and destruction also use.
 * Image records own their pixel blocks alone, so copying a state duplicates the descriptions of
 * its inputs but never the pixels.
 */
#include "runtime/shaders/substance/ProceduralMaterialState.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/shaders/substance/SubstanceLinkedData.h"
#include "runtime/shaders/substance/SubstancePackageData.h"

SubstanceInputImage::SubstanceInputImage(const SubstanceInputImage& other)
    : textureInstanceID(other.textureInstanceID), descriptor(other.descriptor)
{
}

SubstanceInputImage& SubstanceInputImage::operator=(const SubstanceInputImage& other)
{
    // Without this test, self-assignment would free the record's own pixels.
    if (this == &other)
        return *this;
    // The target's blocks are freed, not replaced by the other's: a shared pointer would be freed
    // twice, once by each destructor.
    ReleaseConverted();
    if (buffer != nullptr)
        TAVRO_FREE(kMemSubstance, buffer);
    buffer = nullptr;
    textureInstanceID = other.textureInstanceID;
    descriptor = other.descriptor;
    return *this;
}

SubstanceInputImage::~SubstanceInputImage()
{
    ReleaseConverted();
    if (buffer != nullptr)
        TAVRO_FREE(kMemSubstance, buffer);
}

void SubstanceInputImage::ReleaseConverted()
{
    if (converted != nullptr)
        TAVRO_FREE(kMemSubstance, converted);
    // Nulling makes a second call harmless, as when ReleaseInputImages runs before the destructor.
    converted = nullptr;
}

ProceduralMaterialState::ProceduralMaterialState(const ProceduralMaterialState& other)
    : m_MaterialInstanceID(other.m_MaterialInstanceID), m_PrototypeName(other.m_PrototypeName),
      m_Flags(other.m_Flags), m_Inputs(other.m_Inputs), m_InputImages(other.m_InputImages),
      m_OutputInfos(other.m_OutputInfos), m_Hash(other.m_Hash), m_LoadingBehavior(other.m_LoadingBehavior)
{
    SetLinkedData(other.m_LinkedData);
    SetPackageData(other.m_PackageData);
}

ProceduralMaterialState& ProceduralMaterialState::operator=(const ProceduralMaterialState& other)
{
    if (this == &other)
        return *this;
    SetLinkedData(other.m_LinkedData);
    SetPackageData(other.m_PackageData);
    m_MaterialInstanceID = other.m_MaterialInstanceID;
    m_PrototypeName = other.m_PrototypeName;
    m_Flags = other.m_Flags;
    m_Inputs = other.m_Inputs;
    m_InputImages = other.m_InputImages;
    m_OutputInfos = other.m_OutputInfos;
    m_Hash = other.m_Hash;
    m_LoadingBehavior = other.m_LoadingBehavior;
    return *this;
}

ProceduralMaterialState::~ProceduralMaterialState()
{
    SetLinkedData(nullptr);
    SetPackageData(nullptr);
}

void ProceduralMaterialState::SetLinkedData(SubstanceLinkedData* data)
{
    // The new reference is taken before the old one is dropped, so setting the same object again
    // cannot take its count to zero in between.
    if (data != nullptr)
        data->AddReference();
    if (m_LinkedData != nullptr)
        m_LinkedData->Release();
    m_LinkedData = data;
}

void ProceduralMaterialState::SetPackageData(SubstancePackageData* data)
{
    if (data != nullptr)
        data->AddRef();
    SubstancePackageData::Release(m_PackageData);
    m_PackageData = data;
}

void ProceduralMaterialState::ReleaseInputImages()
{
    for (SubstanceInputImage& image : m_InputImages)
        image.ReleaseConverted();
}
