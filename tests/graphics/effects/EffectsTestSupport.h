#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "tests/support/ScopedJobQueue.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/ForwardingForms.h"
#include "tests/support/gfx/RecordingGfxDevice.h"
#include "tests/support/gfx/StoredShaderFixture.h"

// What the overlay tests share: the recording device, a camera at the
// origin looking down +z (60 degrees, a 200 x 100 screen) that the registry
// has as its current camera, and shaders of one pass stored as a file holds
// them, under their names in a script mapper.
class EffectsTest : public ::testing::Test
{
protected:
    EffectsTest() : m_Current(&m_Device)
    {
        GraphicsCapabilities& caps = m_Caps.Get();
        caps.gles.glesLevel = 2;
        caps.gles.shaderPlatformTokenCount = 1;
        caps.gles.shaderPlatformTokens[0] = "gles3 ";
        m_Shaders = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
        m_PreviousMapper = GetManagerPtrFromTable(kManagerScriptMapper);
        SetManagerPtrInTable(kManagerScriptMapper, m_Shaders);
        m_CameraObject = CreateGameObject("camera", "Transform", "Camera", nullptr);
        m_Camera = m_CameraObject->QueryComponent<Camera>();
        GetCameraRegistry().SetCurrentCameraID(m_Camera->GetInstanceID());
        m_Device.ClearCalls();
    }
    ~EffectsTest() override
    {
        DestroyGameObjectHierarchy(*m_CameraObject);
        SetManagerPtrInTable(kManagerScriptMapper, m_PreviousMapper);
        for (const auto& entry : m_Shaders->GetObjectToName())
            DestroyObjectUnchecked(entry.first.Get());
        DestroyObjectUnchecked(m_Shaders);
    }

    // The recording device compiles no program, so no program reports its
    // vertex inputs; the passes then take the overlays' channels as they come.
    class EveryChannelForms final : public ForwardingMaterialForms
    {
    public:
        const VertexChannelsInfo* ApplyPass(Tintforge::Pass& pass, uint32_t key,
                                            const ShaderPropertySheet& properties, PassApplyContext& context,
                                            Shader& shader) override
        {
            const VertexChannelsInfo* channels = previous.ApplyPass(pass, key, properties, context, shader);
            static const VertexChannelBindings everyChannel = []
            {
                VertexChannelBindings bindings;
                for (int channel : {kVertexChannelPosition, kVertexChannelColor, kVertexChannelTexCoord0})
                    bindings.Bind(channel, channel);
                return bindings;
            }();
            return channels != nullptr ? channels : &everyChannel;
        }
    };

    // A shader of one always-drawn pass under the name.
    Shader* AddShader(const char* name)
    {
        std::string text =
            std::string("Shader \"") + name +
            "\" { SubShader { Pass { Cull Off Program \"vp\" { SubProgram \"gles3 \" { "
            "GpuProgramIndex 0 } } Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } "
            "} } } }";
        const char* program = "#version 300 es\nvoid main() {}\n";
        const std::vector<uint8_t> record = StoredProgramRecord(program, {}, {});
        Shader* shader = LoadStoredShader(text.c_str(), {record, record});
        m_Shaders->AddShader(shader, EngineString(name));
        return shader;
    }

    EveryChannelForms m_Forms;
    ScopedJobQueue m_Jobs{0};
    ScopedTestScreen m_Screen{200, 100};
    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice m_Device;
    ScopedCurrentGfxDevice m_Current;
    ScriptMapper* m_Shaders = nullptr;
    Object* m_PreviousMapper = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
};
