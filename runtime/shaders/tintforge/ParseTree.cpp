#include "runtime/shaders/tintforge/ParseTree.h"

#include <string_view>

#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/shaders/tintforge/ShaderErrors.h"

namespace Tintforge
{
ParserProgram::~ParserProgram()
{
    for (ParserSubProgram* subProgram : subPrograms)
        DeleteShaderObject(subProgram);
}

ParserPass::~ParserPass()
{
    for (ParserTextureStage* stage : textureStages)
        DeleteShaderObject(stage);
    for (ParserProgram* program : programs)
        DeleteShaderObject(program);
}

bool ParserUsePass::Split(EngineString& shaderName, EngineString& passName, ShaderErrors& errors) const
{
    size_t slash = reference.rfind('/');
    if (slash == EngineString::npos || slash == 0)
    {
        EngineString message =
            ConcatStrings("UsePass: unable to separate shader/passname part in '", reference.c_str());
        message += "'";
        errors.AddError(message.c_str(), -1, false);
        return false;
    }
    shaderName.assign(reference, 0, slash);
    passName.assign(reference, slash + 1, EngineString::npos);
    return true;
}

ParserSubShader::~ParserSubShader()
{
    for (ParserBasePass* pass : passes)
        DeleteShaderObject(pass);
}

ParserShader::~ParserShader()
{
    for (ParserProperty* property : properties)
        DeleteShaderObject(property);
    for (ParserSubShader* subShader : subShaders)
        DeleteShaderObject(subShader);
}

int32_t ParserShader::InternPropertyName(const char* text)
{
    std::string_view key(text);
    auto found = m_PropertyIndex.find(key);
    if (found != m_PropertyIndex.end())
        return found->second;
    int32_t index = int32_t(propertyNames.size());
    propertyNames.emplace_back(text);
    m_PropertyIndex.emplace(propertyNames.back(), index);
    return index;
}
} // namespace Tintforge
