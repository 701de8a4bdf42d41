#pragma once
// What the toolkit's live tests draw with: the sprite shader as the tests
// have it (the atlas times the vertex colour, opaque) under the sprite
// shader's name, and the files artgen drew at build time.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "tests/support/gfx/StoredShaderFixture.h"

namespace live_sprite_shader
{

inline std::string Source()
{
    return std::string("Shader \"") + game::px2dRuntimeCollectionBuilder::kShaderName + R"(" {
Properties { _MainTex ("Atlas", 2D) = "white" {} }
SubShader {
    Pass {
        Tags { "LightMode" = "Always" }
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
}
})";
}

inline const char* const kProgram = R"(#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform sampler2D _MainTex;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesColor;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
out lowp vec4 tint;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; tint = _glesColor; }
#endif
#ifdef FRAGMENT
in highp vec2 uv;
in lowp vec4 tint;
out mediump vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv) * tint; }
#endif
)";

// The sprite shader in a script mapper of its own under the sprite shader's
// name, as the build's resources have it; null when the device cannot run
// it. RemoveSpriteShader takes it away again.
inline ScriptMapper* InstallSpriteShader()
{
    const std::vector<uint8_t> record = StoredProgramRecord(kProgram, {}, {"_MainTex"});
    ::Shader* shader = LoadStoredShader(Source().c_str(), {record, record});
    if (shader == nullptr || !shader->IsSupported())
        return nullptr;
    auto* shaders = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
    shaders->AddShader(shader, EngineString(game::px2dRuntimeCollectionBuilder::kShaderName));
    SetManagerPtrInTable(kManagerScriptMapper, shaders);
    return shaders;
}

inline void RemoveSpriteShader(ScriptMapper* shaders)
{
    SetManagerPtrInTable(kManagerScriptMapper, nullptr);
    DestroyObjectUnchecked(shaders);
}

inline std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace live_sprite_shader
