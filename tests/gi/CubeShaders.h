#pragma once

#include <vector>

#include "BuiltinShaderSources.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/shaders/ScriptMapper.h"
#include "tests/support/gfx/StoredShaderFixture.h"

// A created colour-only render texture of the size (a cube map unless the
// test asks otherwise) with its mip levels drawn by hand.
inline RenderTexture* MakeCubeRenderTexture(int size, bool mipMap = true, int dimension = kTexDimCube)
{
    auto* texture = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
    texture->SetWidth(size);
    texture->SetHeight(size);
    texture->SetDimension(dimension);
    texture->SetMipMap(mipMap);
    texture->SetDepthFormat(0);
    texture->SetAutoGenerateMips(false);
    texture->OnLoaded(4);
    EXPECT_TRUE(texture->Create());
    return texture;
}

// The cube-map utilities' shaders from content/shaders, stored as the data
// builder stores them (OpenGL ES 3 programs reading the position and the
// direction in texture coordinate 0), under their names in a script mapper.
// The test links the shader-blob writer.
inline Shader* LoadCubeShader(const char* text, const char* program)
{
    CompiledSubProgram compiled;
    compiled.programType = 4; // OpenGL ES 3
    compiled.code = program;
    compiled.bindings = {{0, 0}, {3, 4}}; // position, texture coordinate 0
    const std::vector<uint8_t> vertex = WriteCompiledSubProgram(compiled);
    compiled.bindings.clear();
    const std::vector<uint8_t> fragment = WriteCompiledSubProgram(compiled);
    return LoadStoredShader(text, {vertex, fragment});
}

inline void AddCubeShaders(ScriptMapper& mapper)
{
    const struct
    {
        const char* name;
        const char* text;
        const char* program;
    } shaders[] = {
        {"Hidden/CubeBlend", kCubeBlendShaderSource, kCubeBlendShaderProgram},
        {"Hidden/CubeCopy", kCubeCopyShaderSource, kCubeCopyShaderProgram},
        {"Hidden/CubeBlur", kCubeBlurShaderSource, kCubeBlurShaderProgram},
    };
    for (const auto& shader : shaders)
        mapper.AddShader(LoadCubeShader(shader.text, shader.program), EngineString(shader.name));
}
