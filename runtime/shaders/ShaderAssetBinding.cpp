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
    form.RemoveUnsupportedSubShaders();
    return int(form.subShaders.size());
}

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
        dynamic_array<PPtr<Shader>> none(kMemTempAlloc);
        auto* list =
            dependencies != nullptr ? static_cast<dynamic_array<PPtr<Shader>>*>(dependencies) : &none;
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
        Shader::ScheduleSwitchToErrorShader(static_cast<Shader*>(shader));
    }
    void ScheduleSubShaderRevalidation(ShaderObject* shader) override
    {
        Shader::ScheduleSubShaderRevalidation(static_cast<Shader*>(shader));
    }
};
} // namespace

void InstallShaderAssetBinding()
{
    ShaderFormHooks forms;
    forms.parseAndBuild = &ParseAndBuild;
    forms.destroy = &DestroyForm;
    forms.selectSubShaders = [](Tintforge::ParsedShader& form) { form.SelectSubShaders(); };
    forms.removeUnsupportedSubShaders = &RemoveUnsupported;
    forms.findShadowCasterPass = &FindShadowCaster;
    SetShaderFormHooks(forms);

    MaterialFormHooks materials;
    materials.defaultProperties = [](Tintforge::ParsedShader& form) -> const ShaderPropertySheet*
    { return form.defaultProperties; };
    materials.queue = [](Tintforge::ParsedShader& form) { return int(form.queue); };
    materials.passCount = [](Tintforge::ParsedShader& form)
    {
        Tintforge::SubShader* active = form.GetActiveSubShader();
        return active != nullptr ? int(active->validPassCount) : 0;
    };
    materials.pass = [](Tintforge::ParsedShader& form, int subShader, int pass) -> Tintforge::Pass*
    {
        Tintforge::SubShader* chosen = SubShaderAt(form, subShader);
        if (chosen == nullptr || pass < 0 || uint64_t(pass) >= chosen->passes.size())
            return nullptr;
        return chosen->passes[uint64_t(pass)];
    };
    materials.stateKey = [](Tintforge::ParsedShader& form, const ShaderPropertySheet& properties,
                            const ShaderPropertySheet& global)
    {
        // One key for the form, over every property any pass's state reads.
        const uint32_t key =
            uint32_t(Tintforge::PassState::ComputeStateKeyOf(form.stateProperties, &properties, &global));
        form.CreateDeviceStatesForAllPasses(int32_t(key), &properties, &global);
        return key;
    };
    materials.movesKeys = [](Tintforge::ParsedShader& form, Shader& shader, int32_t name)
    {
        for (int32_t property : form.stateProperties)
            if (property == name)
                return true;
        int shadowPass = 0;
        const Tintforge::Pass* shadowCaster = shader.GetShadowCasterPass(shadowPass);
        return shadowCaster != nullptr && std::binary_search(shadowCaster->usedProperties.begin(),
                                                             shadowCaster->usedProperties.end(), name);
    };
    materials.applyPass = [](Tintforge::Pass& pass, uint32_t stateKey, const ShaderPropertySheet& properties,
                             PassApplyContext& context, Shader& shader) -> const VertexChannelsInfo*
    { return Tintforge::ApplyPass(pass, int32_t(stateKey), &properties, context, &shader); };
    SetMaterialFormHooks(materials);

    static ShaderAssetLookup lookup;
    SetShaderLookup(&lookup);
}
