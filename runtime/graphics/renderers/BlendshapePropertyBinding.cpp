/*
 * Connects animation curves named after blend shapes to the weights of a skinned mesh renderer.
 * GenerateBinding turns the curve name into a hash, BindValue looks that hash up in the mesh's
 * channels and stores the channel index, and the float getter and setter then use the index
 * directly. Two static helpers translate between serialized array paths and curve names or
 * indices. One global instance is created on registration and freed on unregistration.
 */
#include "runtime/graphics/renderers/BlendshapePropertyBinding.h"

#include <cstdlib>
#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/system/Checksums.h"
#include "runtime/graphics/renderers/SkinnedMeshRenderer.h"

namespace
{
constexpr char kAttributePrefix[] = "blendShape.";
constexpr char kPathPrefix[] = "m_BlendShapeWeights.Array.data[";

BlendshapePropertyBinding* g_BlendshapeBinding = nullptr;

SkinnedMeshRenderer& Target(const BoundAnimationValue& bound)
{
    // The cast is unchecked and relies on BindValue, which fills the target only after its own
    // checked cast has succeeded.
    return *static_cast<SkinnedMeshRenderer*>(bound.target);
}
} // namespace

float BlendshapePropertyBinding::GetFloatValue(const BoundAnimationValue& bound) const
{
    return Target(bound).GetBlendShapeWeight(bound.value);
}

void BlendshapePropertyBinding::SetFloatValue(const BoundAnimationValue& bound, float value) const
{
    Target(bound).SetBlendShapeWeight(bound.value, value);
}

bool BlendshapePropertyBinding::GenerateBinding(const char* attribute, bool objectReferenceCurve,
                                                AnimationBindingRecord& out) const
{
    // The terminating zero is not counted, so the length is 11 and the comparison accepts whatever
    // follows the prefix.
    constexpr size_t kPrefixLength = sizeof(kAttributePrefix) - 1;
    if (objectReferenceCurve || attribute == nullptr ||
        std::strncmp(attribute, kAttributePrefix, kPrefixLength) != 0)
        return false;
    const char* name = attribute + kPrefixLength;
    // Only the part after the prefix is hashed: "blendShape.Smile" hashes "Smile", which is what
    // BindValue compares with the channels' name hashes.
    out.attribute = CRC32Finalize(CRC32Update(CRC32Init(), name, std::strlen(name)));
    return true;
}

int32_t BlendshapePropertyBinding::BindValue(Object& target, const AnimationBindingRecord& binding,
                                             BoundAnimationValue& bound) const
{
    SkinnedMeshRenderer* renderer = dynamic_object_cast<SkinnedMeshRenderer>(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    // Another kind of object, or a renderer without a mesh, has no channels to search, so nothing
    // binds.
    if (mesh == nullptr)
        return -1;
    const dynamic_array<MeshBlendShapeChannel>& channels = mesh->GetBlendShapes().channels;
    for (uint64_t i = 0; i < channels.size(); ++i)
    {
        if (channels[i].nameHash != binding.attribute)
            continue;
        bound.target = &target;
        // The search ends at the first match, so of several channels with the same hash the lowest
        // index is bound.
        bound.value = uint32_t(i);
        return kAnimationFloatValueKind;
    }
    return -1;
}

std::string BlendshapePropertyBinding::SerializedPropertyPathToCurveAttribute(Object& target,
                                                                              const char* path)
{
    constexpr size_t kPrefixLength = sizeof(kPathPrefix) - 1;
    if (path == nullptr || std::strncmp(path, kPathPrefix, kPrefixLength) != 0)
        return std::string();
    // Parsing stops at the closing bracket, so a path ending in "data[2]" gives 2.
    const long index = std::strtol(path + kPrefixLength, nullptr, 10);
    SkinnedMeshRenderer* renderer = dynamic_object_cast<SkinnedMeshRenderer>(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    // The negative test comes before the conversion to unsigned, and the upper limit is the
    // channel count of the current mesh: with 3 channels, 0 to 2 are accepted.
    if (mesh == nullptr || index < 0 || uint64_t(index) >= mesh->GetBlendShapes().channels.size())
        return std::string();
    return std::string(kAttributePrefix) + mesh->GetBlendShapes().channels[uint64_t(index)].name.c_str();
}

std::string BlendshapePropertyBinding::CurveAttributeToSerializedPath(int channelIndex)
{
    // Index 2 gives "m_BlendShapeWeights.Array.data[2]"; the index is not compared with any mesh.
    return std::string(kPathPrefix) + std::to_string(channelIndex) + "]";
}

void RegisterBlendshapePropertyBinding()
{
    AnimationBindingRegistry* registry = GetAnimationBindingRegistry();
    // A repeated call changes nothing, and without a registry no instance is made, so a later call
    // can still register.
    if (registry == nullptr || g_BlendshapeBinding != nullptr)
        return;
    g_BlendshapeBinding = TavroNew<BlendshapePropertyBinding>(kMemAnimation);
    registry->RegisterBinding(SkinnedMeshRenderer::kClassID, kBlendshapeBindingType, g_BlendshapeBinding);
}

void UnregisterBlendshapePropertyBinding()
{
    if (g_BlendshapeBinding == nullptr)
        return;
    // The registry was given the raw pointer, so it has to drop the binding before the instance is
    // deleted. If the registry is already gone, the instance is still freed.
    if (AnimationBindingRegistry* registry = GetAnimationBindingRegistry())
        registry->UnregisterBinding(SkinnedMeshRenderer::kClassID, kBlendshapeBindingType);
    TavroDelete(g_BlendshapeBinding, kMemAnimation);
    // Back at null, the pointer allows a new registration and makes a second cleanup do nothing.
    g_BlendshapeBinding = nullptr;
}
