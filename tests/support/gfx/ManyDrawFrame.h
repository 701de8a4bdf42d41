#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "tests/support/gfx/MapPropertySheet.h"

// A frame of many small draws through any device on a live ES 3 context: each
// draw a triangle of its own colour in its own grid cell, spilling over into
// the next cells, so that a command lost, reordered or garbled on its way to
// the driver changes the pixels. The device is used only through GfxDevice, so
// the same frame runs on the OpenGL ES device and on a client in front of it.
class ManyDrawFrame
{
public:
    static constexpr int kSize = 64;
    static constexpr int kGrid = 32;

    explicit ManyDrawFrame(GfxDevice& device) : m_Device(device)
    {
        m_Output.usedPropertyNames = &m_UsedNames;
        m_Output.shaderName = "ManyDrawFrame";
        const std::string text = "#version 300 es\n"
                                 "uniform highp vec4 _Color;\n"
                                 "uniform highp mat4 glstate_matrix_mvp;\n"
                                 "#ifdef VERTEX\n"
                                 "in highp vec4 _glesVertex;\n"
                                 "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                                 "#endif\n"
                                 "#ifdef FRAGMENT\n"
                                 "out mediump vec4 fragColor;\n"
                                 "void main() { fragColor = _Color; }\n"
                                 "#endif\n";
        m_Program = device.CreateGpuProgram(
            kGpuProgramTypeGLES3, reinterpret_cast<const uint8_t*>(text.data()), text.size(), m_Output);
        // Wound as the device's default culling keeps it.
        const float positions[] = {-1, -1, 0, -1, 2, 0, 2, -1, 0};
        m_Buffer = device.CreateVertexBuffer();
        device.UpdateBuffer(m_Buffer, 0, 0, sizeof(positions), positions);
        VertexChannelsLayout layout = {};
        layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        m_Declaration = device.GetVertexDeclaration(layout);
    }
    ~ManyDrawFrame()
    {
        m_Device.DeleteBuffer(m_Buffer);
        m_Device.DestroyGpuProgram(m_Program);
    }
    ManyDrawFrame(const ManyDrawFrame&) = delete;
    ManyDrawFrame& operator=(const ManyDrawFrame&) = delete;

    bool Ready() const { return m_Program != nullptr && m_Output.parameters != nullptr; }

    void Render(int draws)
    {
        m_Device.SetViewport(RectInt{0, 0, kSize, kSize});
        m_Device.SetProjectionMatrix(Matrix4x4f::identity);
        m_Device.SetViewMatrix(Matrix4x4f::identity);
        const float clear[4] = {0.1f, 0.2f, 0.3f, 1.0f};
        m_Device.Clear(kGfxClearAll, clear, 1.0f, 0);
        const float cell = 2.0f / kGrid;
        for (int draw = 0; draw < draws; ++draw)
        {
            const int slot = draw % (kGrid * kGrid);
            Matrix4x4f world = Matrix4x4f::identity;
            world.Get(0, 0) = cell * 0.5f;
            world.Get(1, 1) = cell * 0.5f;
            world.Get(0, 3) = -1.0f + cell * (float(slot % kGrid) + 0.5f);
            world.Get(1, 3) = -1.0f + cell * (float(slot / kGrid) + 0.5f);
            m_Device.SetWorldMatrix(world);
            MapPropertySheet sheet;
            sheet.SetVector("_Color",
                            Vector4f(float((draw * 37) % 256) / 255.0f, float((draw * 91) % 256) / 255.0f,
                                     float((draw * 13) % 256) / 255.0f, 1.0f));
            Bind(sheet);
            VertexStream stream{m_Buffer, 12};
            DrawRange range;
            range.topology = kPrimitiveTriangles;
            range.vertexCount = 3;
            range.instanceCount = 1;
            m_Device.DrawBuffers(nullptr, &stream, 1, &range, 1, m_Declaration, 1u << kVertexChannelPosition);
        }
    }

    // A frame as the player draws it: opened, drawn, closed and presented. On
    // the client, opening a frame waits for the previous present, so that the
    // caller runs at most one presented frame ahead of the render thread.
    void DrawFrame(int draws)
    {
        m_Device.BeginFrame();
        Render(draws);
        m_Device.EndFrame();
        m_Device.PresentFrame();
    }

    std::vector<uint8_t> ReadBack()
    {
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        if (!m_Device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()))
            pixels.clear();
        return pixels;
    }

private:
    void Bind(const ShaderPropertyLookup& sheet)
    {
        // Into the device's own scratch buffer, as pass application does: a
        // client in front of the device sends the values from there.
        dynamic_array<uint8_t>& values = m_Device.GetParamValueBuffer();
        values.clear();
        m_Output.parameters->PrepareValues(&sheet, nullptr, m_Device.GetBuiltinParamValues(), values, 0,
                                           nullptr, nullptr);
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParameters* parameters[kShaderStageCount] = {};
        const uint8_t* buffers[kShaderStageCount] = {};
        programs[kShaderStageVertex] = m_Program;
        parameters[kShaderStageVertex] = m_Output.parameters;
        buffers[kShaderStageVertex] = values.data();
        static_cast<GfxThreadableDevice&>(m_Device).SetShaders(programs, parameters, buffers);
    }

    GfxDevice& m_Device;
    GpuProgramCreateOutput m_Output;
    dynamic_array<int32_t> m_UsedNames = dynamic_array<int32_t>(kMemDynamicArray);
    GpuProgram* m_Program = nullptr;
    VertexBuffer* m_Buffer = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
};
