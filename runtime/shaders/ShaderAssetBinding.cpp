/*
 * Connects the shader assets and materials to the Tintforge compiler through three adapter classes
 * that hold no state of their own. Shader text goes in through ParseAndBuild and comes out as a
 * runtime form, which the shader and material queries then take by reference until it is given to
 * DestroyForm. The lookup class runs the other way and lets the compiler reach shader assets by
 * name or schedule changes to them. These adapters take effect only once InstallShaderAssetBinding
 * has registered them.
 */
#include "runtime/shaders/ShaderAssetBinding.h"

#include <algorithm>

#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApply.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderLookup.h"
#include "runtime/shaders/tintforge/ParseDriver.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/ShaderConversion.h"
#include "runtime/shaders/tintforge/ShaderErrors.h"

namespace
{
Tintforge::ParsedShader* ParseAndBuild(const char* text, size_t length,
                                       dynamic_array<PPtr<Shader>>& dependencies, bool baked,
                                       int rendererKind, Shader& shader)
{
    // The parse tree comes back through this pointer and is needed only for the build. Its release
    // below does not depend on the form, so a tree is freed even when the result is null.
    Tintforge::ParserShader* tree = nullptr;
    ShaderErrors errors;
    Tintforge::ParsedShader* form = Tintforge::ParseAndBuildShader(text, length, &dependencies, baked, tree,
                                                                   errors, rendererKind, &shader);
    if (tree != nullptr)
        Tintforge::DestroyParserShader(tree);
    return form;
}

void DestroyForm(Tintforge::ParsedShader* form)
{
    TavroDelete(form, kMemShader);
}

int RemoveUnsupported(Tintforge::ParsedShader& form)
{
    // The removal has to come before the count, so that 0 means no subshader is left.
    form.RemoveUnsupportedSubShaders();
    return int(form.subShaders.size());
}

// The first subshader that reports an index of 0 or more wins. If subshader 0 answers -1 and
// subshader 1 answers 2, the result is passes[2] of subshader 1 and passIndex is 2; which
// subshader it came from is not reported. A miss gives null with passIndex 0.
Tintforge::Pass* FindShadowCaster(Tintforge::ParsedShader& form, int& passIndex)
{
    passIndex = 0;
    for (Tintforge::SubShader* subShader : form.subShaders)
    {
        const int index = subShader->FindShadowCasterPass();
        if (index >= 0)
        {
            passIndex = index;
            return subShader->passes[uint64_t(index)];
        }
    }
    return nullptr;
}

// Turns an index outside the list into null: with two subshaders, 1 gives the second, while -1 and
// 2 give null.
Tintforge::SubShader* SubShaderAt(Tintforge::ParsedShader& form, int index)
{
    return index >= 0 && size_t(index) < form.subShaders.size() ? form.subShaders[size_t(index)] : nullptr;
}

// The shaders the compiler resolves by name are assets.
class ShaderAssetLookup : public ShaderLookup
{
public:
    ShaderObject* FindShaderDependency(const char* name, void* dependencies, bool baked) override
    {
        // Stands in when the caller has no list, because the lookup takes one by reference;
        // whatever is added to it is dropped on return. A non-null pointer must really be a
        // dynamic_array of PPtr<Shader>, since the cast from void checks nothing.
        dynamic_array<PPtr<Shader>> none(kMemTempAlloc);
        auto* list =
            dependencies != nullptr ? static_cast<dynamic_array<PPtr<Shader>>*>(dependencies) : &none;
        // The leading :: is needed because this method hides the free function of the same name.
        return ::FindShaderDependency(EngineString(name), *list, baked);
    }
    void ClearDependencies(void* dependencies) override
    {
        if (dependencies != nullptr)
            static_cast<dynamic_array<PPtr<Shader>>*>(dependencies)->clear();
    }
    ShaderObject* GetErrorShader() override { return Shader::GetErrorShader(); }
    void ScheduleSwitchToErrorShader(ShaderObject* shader) override
    {
        // The object must be a Shader, as the downcast is unchecked. Null stays null through the
        // cast and so still queues instance ID 0.
        Shader::ScheduleSwitchToErrorShader(static_cast<Shader*>(shader));
    }
    void ScheduleSubShaderRevalidation(ShaderObject* shader) override
    {
        Shader::ScheduleSubShaderRevalidation(static_cast<Shader*>(shader));
    }
};
// The compiler's runtime forms, for the shader asset.
class CompilerShaderForms final : public IShaderForms
{
public:
    Tintforge::ParsedShader* ParseAndBuild(const char* text, size_t length,
                                           dynamic_array<PPtr<Shader>>& dependencies, bool baked,
                                           int rendererKind, Shader& shader) override
    {
        // Without the leading :: this would call itself without end, since the method and the free
        // function take the same arguments.
        return ::ParseAndBuild(text, length, dependencies, baked, rendererKind, shader);
    }
    void Destroy(Tintforge::ParsedShader* form) override { DestroyForm(form); }
    void SelectSubShaders(Tintforge::ParsedShader& form) override { form.SelectSubShaders(); }
    int RemoveUnsupportedSubShaders(Tintforge::ParsedShader& form) override
    {
        return RemoveUnsupported(form);
    }
    Tintforge::Pass* FindShadowCasterPass(Tintforge::ParsedShader& form, int& passIndex) override
    {
        return FindShadowCaster(form, passIndex);
    }
};

// The compiler's runtime forms, for materials.
class CompilerMaterialForms final : public IMaterialForms
{
public:
    const ShaderPropertySheet* DefaultProperties(Tintforge::ParsedShader& form) override
    {
        return form.defaultProperties;
    }
    int Queue(Tintforge::ParsedShader& form) override { return int(form.queue); }
    int PassCount(Tintforge::ParsedShader& form) override
    {
        Tintforge::SubShader* active = form.GetActiveSubShader();
        return active != nullptr ? int(active->validPassCount) : 0;
    }
    // Takes the subshader by index, whereas PassCount looks at the active one. A negative pass is
    // refused before the conversion to unsigned, and either index being out of range gives null.
    Tintforge::Pass* Pass(Tintforge::ParsedShader& form, int subShader, int pass) override
    {
        Tintforge::SubShader* chosen = SubShaderAt(form, subShader);
        if (chosen == nullptr || pass < 0 || uint64_t(pass) >= chosen->passes.size())
            return nullptr;
        return chosen->passes[uint64_t(pass)];
    }
    uint32_t StateKey(Tintforge::ParsedShader& form, const ShaderPropertySheet& properties,
                      const ShaderPropertySheet& global) override
    {
        // One key for the form, over every property any pass's state reads.
        const uint32_t key =
            uint32_t(Tintforge::PassState::ComputeStateKeyOf(form.stateProperties, &properties, &global));
        // The states are created under the very key that is returned, so a caller can later hand
        // that key to ApplyPass. The casts between signed and unsigned only keep the 32 bits:
        // 0xFFFFFFFF travels as -1.
        form.CreateDeviceStatesForAllPasses(int32_t(key), &properties, &global);
        return key;
    }
    // True when the named property is among those the state key is computed from, or is used by
    // the shader's cached shadow caster pass. A shader without such a pass is judged by the state
    // properties alone.
    bool MovesKeys(Tintforge::ParsedShader& form, Shader& shader, int32_t name) override
    {
        for (int32_t property : form.stateProperties)
            if (property == name)
                return true;
        int shadowPass = 0;
        const Tintforge::Pass* shadowCaster = shader.GetShadowCasterPass(shadowPass);
        // The binary search relies on usedProperties being in ascending order; in an unsorted list
        // it could miss a name that is there.
        return shadowCaster != nullptr && std::binary_search(shadowCaster->usedProperties.begin(),
                                                             shadowCaster->usedProperties.end(), name);
    }
    const VertexChannelsInfo* ApplyPass(Tintforge::Pass& pass, uint32_t stateKey,
                                        const ShaderPropertySheet& properties, PassApplyContext& context,
                                        Shader& shader) override
    {
        return Tintforge::ApplyPass(pass, int32_t(stateKey), &properties, context, &shader);
    }
};
} // namespace

void InstallShaderAssetBinding()
{
    // The setters take addresses and leave ownership here, so the objects are static and outlive
    // this call. Calling again registers the same objects. Shaders parsed before this point get no
    // form, because the interface's own ParseAndBuild builds none.
    static CompilerShaderForms s_ShaderForms;
    SetShaderForms(&s_ShaderForms);
    static CompilerMaterialForms s_MaterialForms;
    SetMaterialForms(&s_MaterialForms);

    static ShaderAssetLookup lookup;
    SetShaderLookup(&lookup);
}
