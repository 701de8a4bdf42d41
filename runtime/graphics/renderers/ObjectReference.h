#pragma once

#include <cstdint>

// A persistent reference to an object whose class the renderers and cameras
// only name (its code lives in a library they do not link, or in none of this
// build): the instance ID in memory, "PPtr<ClassName>" in files. The owner
// resolves it through the instance-ID map when it needs the object.
template <class Tag> struct ObjectReference
{
    int32_t instanceID = 0;

    constexpr ObjectReference() = default;
    constexpr explicit ObjectReference(int32_t id) : instanceID(id) {}
    bool IsNull() const { return instanceID == 0; }
    bool operator==(const ObjectReference&) const = default;

    static const char* GetTypeString() { return Tag::kTypeString; }
    static constexpr uint64_t kMinimumStreamSize = 12;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(instanceID);
    }
};

struct MaterialReferenceTag
{
    static constexpr const char* kTypeString = "PPtr<Material>";
};
struct ShaderReferenceTag
{
    static constexpr const char* kTypeString = "PPtr<Shader>";
};
struct ShaderVariantCollectionReferenceTag
{
    static constexpr const char* kTypeString = "PPtr<ShaderVariantCollection>";
};
struct RenderTextureReferenceTag
{
    static constexpr const char* kTypeString = "PPtr<RenderTexture>";
};

using MaterialReference = ObjectReference<MaterialReferenceTag>;
using ShaderReference = ObjectReference<ShaderReferenceTag>;
using ShaderVariantCollectionReference = ObjectReference<ShaderVariantCollectionReferenceTag>;
using RenderTextureReference = ObjectReference<RenderTextureReferenceTag>;
