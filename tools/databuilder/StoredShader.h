#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/PPtr.h"

class Shader;

// A shader as a file stores it, program blob included: the class's own
// writer leaves the blob out, so the builder and the tests that store
// shaders write this record under the shader's class ID.
struct StoredShader
{
    EngineString name;
    EngineString script;
    EngineString pathName;
    uint32_t decompressedSize = 0;
    dynamic_array<uint8_t> blob = dynamic_array<uint8_t>(kMemTempAlloc);
    dynamic_array<PPtr<Shader>> dependencies = dynamic_array<PPtr<Shader>>(kMemTempAlloc);
    bool baked = true;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(script, "m_Script", 0x4000001);
        transfer.Transfer(pathName, "m_PathName", 1);
        transfer.Transfer(decompressedSize, "decompressedSize");
        transfer.Transfer(blob, "m_SubProgramBlob");
        transfer.Align();
        transfer.Transfer(dependencies, "m_Dependencies");
        transfer.Transfer(baked, "m_ShaderIsBaked");
        transfer.Align();
    }
};
