/*
 * Loads, clones, edits and regenerates materials whose textures are computed from a substance
 * package. OnLoaded resolves the package, input images and output textures into m_State and queues
 * the material with the SubstanceSystem if its loading behaviour asks for it. Input changes mark
 * m_State, and RebuildTextures queues the computation, or first gives a cloned material textures
 * of its own. TakeComputedState brings a job's state back. The flags in m_State carry the pending
 * work between these steps, so whatever drops linked data must also mark the inputs and a full
 * rebuild.
 */
#include "runtime/shaders/substance/ProceduralMaterial.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/shaders/substance/ProceduralTexture.h"
#include "runtime/shaders/substance/SubstanceInputValues.h"
#include "runtime/shaders/substance/SubstanceLinkedData.h"
#include "runtime/shaders/substance/SubstanceSystem.h"

IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)

namespace
{
constexpr int32_t kImageInputType = 5;

bool EqualsText(const EngineString& text, const char* name)
{
    size_t length = std::strlen(name);
    return text.size() == length && std::memcmp(text.c_str(), name, length) == 0;
}

// For these behaviours a changed link constant does not queue linking by itself, and the rebuild
// of a clone has to ask for generation after the link.
bool IsOnDemand(int32_t behavior)
{
    return behavior == kSubstanceDoNothing || behavior == kSubstanceCacheOnDemand;
}

ProceduralTexture* FindProceduralTexture(int32_t instanceID)
{
    return dynamic_object_cast<ProceduralTexture>(InstanceIDToObject(instanceID));
}

// Needed whenever inputs must be applied again although their values have not changed, as after
// the linked data is dropped or the textures are replaced.
void MarkEveryInput(std::vector<SubstanceInput>& inputs)
{
    for (SubstanceInput& input : inputs)
        input.flags |= kSubstanceInputMustApply;
}
} // namespace

void RegisterSubstanceClasses()
{
    ObjectRegistry& registry = GetObjectRegistry();
    // The record of ProceduralMaterial stands for all three classes: once it exists, a repeated
    // call does nothing.
    if (registry.FindClassRecord(ProceduralMaterial::kClassID) != nullptr)
        return;
    registry.AddClass(SubstanceArchive::kClassID, NamedObject::kClassID,
                      SubstanceArchive::GetClassStringStatic(), int32_t(sizeof(SubstanceArchive)),
                      FactoryOf<SubstanceArchive>(), false, false);
    registry.AddClass(ProceduralMaterial::kClassID, Material::kClassID,
                      ProceduralMaterial::GetClassStringStatic(), int32_t(sizeof(ProceduralMaterial)),
                      FactoryOf<ProceduralMaterial>(), false, false);
    registry.AddClass(ProceduralTexture::kClassID, Texture::kClassID,
                      ProceduralTexture::GetClassStringStatic(), int32_t(sizeof(ProceduralTexture)),
                      FactoryOf<ProceduralTexture>(), false, false);
    // The derived-from bits of the new rows; the other rows register again
    // as no-ops.
    registry.BuildClassHierarchy();
}

// One body serves reading, writing and reference remapping. The binary formats rely on the order
// of the calls, so moving a field changes the stored layout.
template <class TransferFunction> void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Remapping visits the references alone: the textures, the package and the input images. It
    // returns before sizes and flags, so it marks nothing for a rebuild.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        for (PPtr<ProceduralTexture>& texture : m_Textures)
            transfer.Transfer(texture, "data");
        transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
        for (SubstanceInput& input : m_State.m_Inputs)
            transfer.Transfer(input.value.texture, "texture");
        if (m_State.m_PrototypeName.empty())
            m_State.m_PrototypeName = GetName();
        return;
    }
    constexpr bool kReading = TransferFunction::IsReading();
    // Data up to version 2 stores a single size for both sides: an m_MaximumSize of 512 gives a
    // width and a height of 512. If the field is absent, both keep their values.
    if (kReading && transfer.FieldVersionAtMost(2))
    {
        int32_t maximumSize = m_Width;
        transfer.Transfer(maximumSize, "m_MaximumSize");
        if (transfer.DidReadLastField())
            m_Width = m_Height = maximumSize;
    }
    else
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
    }
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    // Data without this field gets mipmaps, whatever the member held before.
    if (kReading && !transfer.DidReadLastField())
        m_GenerateMipmaps = true;
    transfer.Align();
    transfer.Transfer(m_Textures, "m_Textures");
    // Goes through a copy because reading splits the word before keeping it. On writing, the copy
    // is taken before the live state drops kSubstanceInputsChanged, so the stored word may still
    // carry that bit; reading strips it.
    uint32_t flags = m_State.m_Flags;
    transfer.Transfer(flags, "m_Flags");
    if constexpr (kReading)
    {
        // The loading behaviour can sit inside the flags word. It is taken out before those bits
        // are cleared, and the separate field transferred next replaces it where the data has one.
        // The full rebuild is set on every read, since the inputs just read have not been applied
        // yet.
        m_State.m_LoadingBehavior = int32_t(flags & kSubstanceOldLoadingBehavior);
        m_State.m_Flags =
            (flags & ~(kSubstanceOldLoadingBehavior | kSubstanceInputsChanged)) | kSubstanceFullRebuild;
    }
    else
        m_State.m_Flags &= ~kSubstanceInputsChanged;
    transfer.Transfer(m_State.m_LoadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_State.m_Inputs, "m_Inputs");
    if constexpr (kReading)
        for (SubstanceInput& input : m_State.m_Inputs)
        {
            // Each input just read is marked for applying, whatever its stored flags say, and its
            // linkUID starts again from the internal identifier.
            input.flags = (input.flags & ~kSubstanceInputStoredChanged) | kSubstanceInputMustApply;
            input.linkUID = input.internalIdentifier;
        }
    transfer.Transfer(m_State.m_PrototypeName, "m_PrototypeName");
    // An empty prototype name becomes the material's own name. Clone copies it, so the clone of a
    // clone still carries the name of the first material.
    if (m_State.m_PrototypeName.empty())
        m_State.m_PrototypeName = GetName();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_State.m_Hash, "m_Hash");
}

// Made on the loading thread as well as on the main thread; the counter is
// atomic.
ProceduralMaterial::ProceduralMaterial(MemLabelId label, ObjectCreationMode mode)
    : Material(label, mode), m_LoadCounter(SubstanceSystem::GetLoadCounter())
{
}

ProceduralMaterial::~ProceduralMaterial() = default;

ProceduralMaterial* ProceduralMaterial::CreateProceduralMaterial(MemLabelId label)
{
    ProceduralMaterial* material = dynamic_object_cast<ProceduralMaterial>(
        CreateObjectOfClass(kClassID, 0, label, kCreateObjectDefault));
    if (material == nullptr)
        return nullptr;
    material->Reset();
    // With no textures yet, ResolveReferences marks the new material as broken. Clone later
    // replaces the whole flags word with one built from its source, which drops that mark unless
    // the source has it too.
    material->OnLoaded(4);
    return material;
}

void ProceduralMaterial::ReleaseOnMainThread()
{
    Super::ReleaseOnMainThread();
    ReleaseLinkedData();
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr && (m_State.m_Flags & kSubstanceAnimated) != 0)
        system->RemoveAnimatedMaterial(GetInstanceID());
}

void ProceduralMaterial::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    // ReleaseLinkedData unregisters the material under this identifier, so the state needs it
    // before anything is linked.
    m_State.m_MaterialInstanceID = GetInstanceID();
    ResolveReferences();
    // Searches the output infos that ResolveReferences has just filled, so it has to come second.
    ResolveAlphaSources();
    SubstanceSystem* system = GetSubstanceSystem();
    const int32_t behavior = m_State.m_LoadingBehavior;
    // Materials with one of these four behaviours are not queued at load; their textures are
    // computed later or not at all.
    const bool generated = behavior != kSubstanceDoNothing && behavior != kSubstanceDoNothingNoCache &&
                           behavior != kSubstanceBakeAndDiscard && behavior != kSubstanceCacheOnDemand;
    if (system == nullptr)
        return;
    if (generated && !IsBroken())
    {
        // Starts the count at one, whatever it was before; later rebuilds add to it.
        m_PendingComputations = 1;
        system->QueueSubstance(*this, false);
    }
    system->AddAnimatedMaterial(*this);
}

// Stops at the first missing piece and sets kSubstanceBroken, leaving what follows unresolved. It
// never clears the flag, so calling it again after a repair is not enough to make the material
// usable.
void ProceduralMaterial::ResolveReferences()
{
    if (m_Textures.empty())
    {
        m_State.m_Flags |= kSubstanceBroken;
        return;
    }
    SubstancePackageData* package = nullptr;
    if (SubstanceArchive* archive = m_SubstancePackage.Get())
        package = archive->GetPackageData();
    else
    {
        // A reference that finds no object is set to 0. Only a BakeAndDiscard material goes on
        // without a package, because its textures are uploaded from their own data instead of
        // being computed.
        m_SubstancePackage.SetInstanceID(0);
        if (m_State.m_LoadingBehavior != kSubstanceBakeAndDiscard)
        {
            m_State.m_Flags |= kSubstanceBroken;
            return;
        }
    }
    m_State.SetPackageData(package);

    // Counts image inputs only, so m_InputImages is indexed by the position among those: with the
    // inputs scalar, image, scalar, image, the slots used are 0 and 1.
    size_t image = 0;
    for (SubstanceInput& input : m_State.m_Inputs)
    {
        if (input.internalType != kImageInputType)
            continue;
        Texture2D* texture = input.value.texture.Get();
        if (texture == nullptr)
            input.value.texture.SetInstanceID(0);
        // Grows by one entry at most for each image input. Entries from an earlier call are reused
        // and none are removed.
        if (m_State.m_InputImages.size() < image + 1)
            m_State.m_InputImages.emplace_back();
        m_State.m_InputImages[image].textureInstanceID = texture != nullptr ? texture->GetInstanceID() : 0;
        ++image;
    }

    // Output infos and textures correspond by index, so the two lists are kept the same length.
    m_State.m_OutputInfos.resize(m_Textures.size());
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = m_Textures[i].Get();
        if (texture == nullptr)
        {
            m_Textures[i].SetInstanceID(0);
            ProceduralTexture::CopyOutputInfo(m_State.m_OutputInfos[i], nullptr);
            m_State.m_Flags |= kSubstanceBroken;
            return;
        }
        ProceduralTexture::CopyOutputInfo(m_State.m_OutputInfos[i], texture);
        texture->SetMaterialIfUnset(this);
    }
}

void ProceduralMaterial::ResolveAlphaSources()
{
    std::vector<SubstanceOutputInfo>& infos = m_State.m_OutputInfos;
    for (SubstanceOutputInfo& info : infos)
    {
        if (info.AlphaSource == 0 || info.GetAlphaSourceUID() != 0)
            continue;
        for (const SubstanceOutputInfo& source : infos)
            if (source.Type == info.AlphaSource)
            {
                // Only the upper 32 bits come from the source's identifier, and the lower 32 stay.
                // A field of 0x7 with a source of 0x2A00000001 becomes 0x2A00000007. The first
                // output of the wanted type is taken.
                info.m_AlphaSourceUID =
                    (info.m_AlphaSourceUID & 0xFFFFFFFFull) | (source.m_SubstanceTextureUID & ~0xFFFFFFFFull);
                break;
            }
    }
}

// The copy shares its source's textures at first. They are replaced by clones on its first
// RebuildTextures, which kSubstanceClonedTextures triggers.
ProceduralMaterial* ProceduralMaterial::Clone() const
{
    ProceduralMaterial* copy = CreateProceduralMaterial();
    if (copy == nullptr)
        return nullptr;
    copy->CopySettingsFrom(*this);
    copy->m_SubstancePackage = m_SubstancePackage;
    copy->m_State.m_PrototypeName = m_State.m_PrototypeName;
    copy->m_Width = m_Width;
    copy->m_Height = m_Height;
    copy->m_GenerateMipmaps = m_GenerateMipmaps;
    copy->m_Textures = m_Textures;
    copy->m_AnimationUpdateRate = m_AnimationUpdateRate;
    copy->m_State.m_Inputs = m_State.m_Inputs;
    // Keeps the source's flags with three exceptions: the constants count as not wired, since the
    // copy gets no linked data here, and the cloned-textures and store-linked-data bits are set
    // whatever the source had.
    copy->m_State.m_Flags = (m_State.m_Flags & ~(kSubstanceClonedTextures | kSubstanceConstantsWired |
                                                 kSubstanceStoreLinkedData)) |
                            kSubstanceClonedTextures | kSubstanceStoreLinkedData;
    copy->m_State.SetPackageData(m_State.GetPackageData());
    copy->m_State.m_LoadingBehavior = m_State.m_LoadingBehavior;
    copy->m_State.m_Hash = m_State.m_Hash;
    // Resolving looks the package up again and marks the copy as broken if it is gone, so the copy
    // of a frozen material skips it.
    if ((m_State.m_Flags & kSubstanceFrozen) == 0)
        copy->ResolveReferences();
    return copy;
}

void ProceduralMaterial::RebuildTextures()
{
    if ((m_State.m_Flags & kSubstanceClonedTextures) != 0)
    {
        CloneTexturesAndRebuild();
        return;
    }
    // In play mode the textures of a BakeAndDiscard material stay as they were stored.
    if (IsPlayModeActive() && m_State.m_LoadingBehavior == kSubstanceBakeAndDiscard)
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr)
        return;
    ++m_PendingComputations;
    system->QueueSubstance(*this, false);
}

void ProceduralMaterial::CloneTexturesAndRebuild()
{
    // Cleared first, so that later rebuilds go to the queue and do not clone the textures again.
    m_State.m_Flags &= ~kSubstanceClonedTextures;
    if (IsPlayModeActive() && m_State.m_LoadingBehavior == kSubstanceBakeAndDiscard)
        return;
    for (PPtr<ProceduralTexture>& entry : m_Textures)
    {
        ProceduralTexture* source = entry.Get();
        ProceduralTexture* clone =
            source != nullptr ? ProceduralTexture::CloneForMaterial(*source, this) : nullptr;
        // A texture that is missing or cannot be cloned leaves 0 here, which ResolveReferences
        // below turns into the broken mark.
        entry.SetInstanceID(clone != nullptr ? clone->GetInstanceID() : 0);
    }
    MarkEveryInput(m_State.m_Inputs);
    m_State.m_Flags |= kSubstanceFullRebuild;
    // Must follow the replacement above, because the output infos have to describe the clones and
    // not the shared textures.
    ResolveReferences();
    if (IsOnDemand(m_State.m_LoadingBehavior))
        m_State.m_Flags |= kSubstanceGenerateAfterLink;
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr && !system->QueueForLinking(*this))
        ++m_PendingComputations;
}

void ProceduralMaterial::ReloadAll(bool unload, bool load)
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    FindObjectsOfType(kClassID, materials, true);
    if (materials.empty())
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    // Waits before touching any material, so that no computation still running delivers into
    // textures being unloaded.
    if (system != nullptr)
        system->WaitForCompletion();
    for (Object* object : materials)
    {
        ProceduralMaterial& material = static_cast<ProceduralMaterial&>(*object);
        bool skipped = false;
        if (unload)
            for (const PPtr<ProceduralTexture>& entry : material.m_Textures)
            {
                ProceduralTexture* texture = entry.Get();
                if (texture == nullptr)
                    continue;
                int32_t state = texture->GetUploadState();
                // A texture in any other upload state is left alone, and its material is then
                // skipped by the reload below.
                if (state == 3 || state == 4)
                {
                    texture->ForgetUploadedParameters();
                    texture->UnloadFromGfxDevice(false);
                }
                else
                    skipped = true;
            }
        material.m_State.m_Flags |= kSubstanceReloaded;
        if (!load || skipped)
            continue;
        // These textures keep their own data, so uploading them again is enough and nothing is
        // computed.
        if (material.m_State.m_LoadingBehavior == kSubstanceBakeAndDiscard)
        {
            for (const PPtr<ProceduralTexture>& entry : material.m_Textures)
                if (ProceduralTexture* texture = entry.Get())
                    texture->UploadToGfxDevice();
            continue;
        }
        MarkEveryInput(material.m_State.m_Inputs);
        material.m_State.m_Flags |= kSubstanceFullRebuild;
        material.RebuildTextures();
    }
    // The rebuilds queued in the loop are waited for too, so the caller gets finished textures.
    if (system != nullptr)
        system->WaitForCompletion();
}

void ProceduralMaterial::TakeComputedState(const ProceduralMaterialState& job)
{
    // Copied first because the next line replaces the whole state. Values are put back by index up
    // to the shorter list: with 3 kept inputs and 5 from the job, the first 3 are restored.
    std::vector<SubstanceInput> kept = m_State.m_Inputs;
    m_State = job;
    // Values set while the job ran win over the job's.
    size_t count = std::min(kept.size(), m_State.m_Inputs.size());
    for (size_t i = 0; i < count; ++i)
        m_State.m_Inputs[i].value = kept[i].value;
    // Runs last, since it passes the job's output infos on to the textures.
    m_State.UpdateOutputInfosFromTextures();
}

void ProceduralMaterial::ReleaseLinkedData()
{
    SubstanceSystem* system = GetSubstanceSystem();
    // Unregistering needs the handle inside the linked data, so it comes before the pointer is
    // cleared.
    if (m_State.GetLinkedData() != nullptr && system != nullptr)
        system->UnregisterMaterial(m_State.GetLinkedData()->handle, m_State.m_MaterialInstanceID);
    m_State.SetLinkedData(nullptr);
    m_State.SetPackageData(nullptr);
    // The next link starts without any applied values, so every input has to be applied again.
    MarkEveryInput(m_State.m_Inputs);
    m_State.m_Flags |= kSubstanceFullRebuild;
}

// Returns true when the operation may go on; otherwise it logs an error that names the material
// and the operation.
bool ProceduralMaterial::CheckNotFrozen(const char* operation) const
{
    if ((m_State.m_Flags & kSubstanceFrozen) == 0)
        return true;
    ReportMessageFormat(
        kLogModeError, GetInstanceID(), __LINE__,
        "ProceduralMaterial %s has been frozen with FreezeAndReleaseSourceData() and %s() cannot be "
        "used anymore.",
        GetName(), operation);
    return false;
}

proctex_handle* ProceduralMaterial::GetSubstanceHandle() const
{
    SubstanceLinkedData* linked = m_State.GetLinkedData();
    return linked != nullptr ? linked->handle : nullptr;
}

// Names win over labels: labels are compared only after no name has matched, so "size" finds the
// input named "size" even if an earlier one has that label. The pointer leads into m_Inputs and is
// lost when that list changes size.
SubstanceInput* ProceduralMaterial::FindInput(const char* name)
{
    for (SubstanceInput& input : m_State.m_Inputs)
        if (EqualsText(input.name, name))
            return &input;
    for (SubstanceInput& input : m_State.m_Inputs)
        if (EqualsText(input.label, name))
            return &input;
    return nullptr;
}

bool ProceduralMaterial::CanSetInputs() const
{
    if (IsPlayModeActive() && m_State.m_LoadingBehavior == kSubstanceBakeAndDiscard)
    {
        ReportMessageFormat(kLogModeWarningWithPosition, GetInstanceID(), __LINE__,
                            "ProceduralMaterial %s is in 'BakeAndDiscard' mode and its inputs cannot be set.",
                            GetName());
        return false;
    }
    return true;
}

void ProceduralMaterial::SetInputValue(const char* name, float x, float y, float z, float w)
{
    if (!CanSetInputs())
        return;
    SubstanceInput* input = FindInput(name);
    SubstanceSystem* system = GetSubstanceSystem();
    // An unknown name, or a missing system, leaves the material unchanged without a message.
    if (input == nullptr || system == nullptr)
        return;
    SubstanceValue value;
    value.scalar[0] = x;
    value.scalar[1] = y;
    value.scalar[2] = z;
    value.scalar[3] = w;
    system->ApplyInputValue(*this, *input, value);
}

void ProceduralMaterial::ApplyInputValue(SubstanceInput& input, const SubstanceValue& newValue)
{
    // Normalizing alters the value, so it works on a copy and the caller's value stays as given.
    SubstanceValue value = newValue;
    NormalizeSubstanceValue(input, value);
    if (StoreSubstanceValue(input, value))
    {
        input.flags |= kSubstanceInputChanged;
        // With an output cache, one stored change marks every input and a full rebuild; otherwise
        // just the changed input is marked.
        if (UsesOutputCache(m_State.m_LoadingBehavior))
        {
            m_State.m_Flags |= kSubstanceInputsChanged | kSubstanceFullRebuild;
            MarkEveryInput(m_State.m_Inputs);
        }
    }
    // Only "$outputsize" and "$randomseed" can be wired into the linked data as constants. For
    // other inputs the marks above are enough and the link stays.
    if ((m_State.m_Flags & kSubstanceConstantsWired) == 0 ||
        !(EqualsText(input.name, "$outputsize") || EqualsText(input.name, "$randomseed")))
        return;
    // The constants were linked into the data: link again with the new value.
    m_State.m_Flags &= ~kSubstanceConstantsWired;
    ReleaseLinkedData();
    SubstanceArchive* archive = m_SubstancePackage.Get();
    // ReleaseLinkedData has dropped the package as well, so it is fetched from the archive again
    // before linking is queued.
    m_State.SetPackageData(archive != nullptr ? archive->GetPackageData() : nullptr);
    SubstanceSystem* system = GetSubstanceSystem();
    if (!IsOnDemand(m_State.m_LoadingBehavior) && system != nullptr)
        system->QueueForLinking(*this);
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    if (!IsSubstanceAnimationDue(m_AnimationUpdateRate, m_LastAnimationTime, time))
        return;
    // Stored before the rebuild, so the next due test counts from this update.
    m_LastAnimationTime = time;
    // Has to come before RebuildTextures, so that the computation queued there works with the new
    // time.
    SetInputValue("$time", time, 0, 0, 0);
    RebuildTextures();
}

// Takes a copy of the material's state, then works out hasData anew: true only if the output's
// texture is still in the material's list and still resolves to an object.
void ProceduralMaterialState::CopyFromMaterial(const ProceduralMaterial& material)
{
    *this = material.GetState();
    const std::vector<PPtr<ProceduralTexture>>& textures = material.GetTextures();
    for (SubstanceOutputInfo& info : m_OutputInfos)
    {
        bool found = false;
        for (const PPtr<ProceduralTexture>& texture : textures)
            if (texture.GetInstanceID() == info.textureInstanceID && texture.Get() != nullptr)
            {
                found = true;
                break;
            }
        info.hasData = found;
    }
}

void ProceduralMaterialState::UpdateOutputInfosFromTextures()
{
    for (SubstanceOutputInfo& info : m_OutputInfos)
    {
        ProceduralTexture* texture = FindProceduralTexture(info.textureInstanceID);
        // An output whose texture no longer exists keeps its info unchanged, including the old
        // hasData.
        if (texture == nullptr)
            continue;
        texture->SetOutputInfo(info);
        // Here hasData tells whether the texture holds data, that is, has a width other than 0,
        // while CopyFromMaterial sets it by the texture's existence.
        info.hasData = texture->GetDataWidth() != 0;
    }
}
