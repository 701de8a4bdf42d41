/*
 * Swaps the installed shader or material forms for an object that passes its calls on to the ones
 * it replaced. Construction remembers the installed forms and takes their place, and destruction
 * puts them back. A test derives from one of the classes and overrides the calls whose answers it
 * wants to change. Nested instances chain, so a call passes from the newest to the older ones
 * until an override answers it.
 */
#pragma once

#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"

// Forms that answer as the ones installed when they were made, installed in
// their place for their lifetime: a test changes one answer by overriding it.
class ForwardingShaderForms : public IShaderForms
{
public:
    // The reference is bound before the body installs this object; bound afterwards it would refer
    // to this object, and a forwarded call would recurse without end.
    ForwardingShaderForms() : previous(GetShaderForms()) { SetShaderForms(this); }
    // Nested instances must end in reverse order of their making, since each one restores what it
    // found at its own start.
    ~ForwardingShaderForms() override { SetShaderForms(&previous); }
    ForwardingShaderForms(const ForwardingShaderForms&) = delete;
    ForwardingShaderForms& operator=(const ForwardingShaderForms&) = delete;

    Tintforge::ParsedShader* ParseAndBuild(const char* text, size_t length,
                                           dynamic_array<PPtr<Shader>>& dependencies, bool baked,
                                           int rendererKind, Shader& shader) override
    {
        return previous.ParseAndBuild(text, length, dependencies, baked, rendererKind, shader);
    }
    // An override of ParseAndBuild that makes its own form needs a matching override here, or the
    // form goes to forms that did not build it.
    void Destroy(Tintforge::ParsedShader* form) override { previous.Destroy(form); }
    void SelectSubShaders(Tintforge::ParsedShader& form) override { previous.SelectSubShaders(form); }
    int RemoveUnsupportedSubShaders(Tintforge::ParsedShader& form) override
    {
        return previous.RemoveUnsupportedSubShaders(form);
    }
    Tintforge::Pass* FindShadowCasterPass(Tintforge::ParsedShader& form, int& passIndex) override
    {
        return previous.FindShadowCasterPass(form, passIndex);
    }

    // Not owned: the replaced forms must outlive this object, because the destructor installs them
    // again.
    IShaderForms& previous;
};

class ForwardingMaterialForms : public IMaterialForms
{
public:
    ForwardingMaterialForms() : previous(GetMaterialForms()) { SetMaterialForms(this); }
    ~ForwardingMaterialForms() override { SetMaterialForms(&previous); }
    ForwardingMaterialForms(const ForwardingMaterialForms&) = delete;
    ForwardingMaterialForms& operator=(const ForwardingMaterialForms&) = delete;

    const ShaderPropertySheet* DefaultProperties(Tintforge::ParsedShader& form) override
    {
        return previous.DefaultProperties(form);
    }
    int Queue(Tintforge::ParsedShader& form) override { return previous.Queue(form); }
    int PassCount(Tintforge::ParsedShader& form) override { return previous.PassCount(form); }
    Tintforge::Pass* Pass(Tintforge::ParsedShader& form, int subShader, int pass) override
    {
        return previous.Pass(form, subShader, pass);
    }
    uint32_t StateKey(Tintforge::ParsedShader& form, const ShaderPropertySheet& properties,
                      const ShaderPropertySheet& global) override
    {
        return previous.StateKey(form, properties, global);
    }
    bool MovesKeys(Tintforge::ParsedShader& form, Shader& shader, int32_t name) override
    {
        return previous.MovesKeys(form, shader, name);
    }
    const VertexChannelsInfo* ApplyPass(Tintforge::Pass& pass, uint32_t stateKey,
                                        const ShaderPropertySheet& properties, PassApplyContext& context,
                                        Shader& shader) override
    {
        return previous.ApplyPass(pass, stateKey, properties, context, shader);
    }

    IMaterialForms& previous;
};
