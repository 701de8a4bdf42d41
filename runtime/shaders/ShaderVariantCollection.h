#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/shaders/Shader.h"

// The shader variants a build wants compiled before their first use, by
// shader. Warming up applies each listed variant once to a dummy triangle so
// the device builds its programs during loading instead of mid-frame. Each
// collection warms up once per load. Main thread.
class ShaderVariantCollection : public NamedObject
{
    DECLARE_OBJECT_CLASS(ShaderVariantCollection, NamedObject, 201)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Light modes run 0..kPassTypeCount-1; other pass types are never applied.
    static constexpr int32_t kPassTypeCount = 12;

    // One variant: the keywords (names separated by spaces, as stored) that
    // select it and the light mode of the pass it is drawn with.
    struct VariantInfo
    {
        EngineString keywords;
        int32_t passType = 0;

        static const char* GetTypeString() { return "VariantInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(keywords, "keywords");
            transfer.Transfer(passType, "passType");
        }
    };
    using VariantList = std::vector<VariantInfo, LabelAllocator<VariantInfo, kMemShader>>;

    struct ShaderInfo
    {
        VariantList variants;

        static const char* GetTypeString() { return "ShaderInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(variants, "variants");
        }
    };
    using ShaderMap = std::map<PPtr<Shader>, ShaderInfo, std::less<PPtr<Shader>>,
                               LabelAllocator<std::pair<const PPtr<Shader>, ShaderInfo>, kMemShader>>;

    ShaderVariantCollection(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~ShaderVariantCollection() override;

    // Applies every listed variant once, the first time only.
    void WarmUp();
    bool IsWarmedUp() const { return m_WarmedUp; }

    // Appends a variant of a shader (the builder's and the tests' way to fill it).
    void AddVariant(Shader* shader, const EngineString& keywords, int32_t passType);
    const ShaderMap& GetShaders() const { return m_Shaders; }

private:
    ShaderMap m_Shaders;
    bool m_WarmedUp = false;
};

template <class TransferFunction> void ShaderVariantCollection::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsReading())
    {
        // Read aside: the stored keys are rebuilt, never assigned in place.
        ShaderMap stored;
        transfer.Transfer(stored, "m_Shaders");
        m_Shaders.swap(stored);
        m_WarmedUp = false;
    }
    else
    {
        transfer.Transfer(m_Shaders, "m_Shaders");
    }
}
