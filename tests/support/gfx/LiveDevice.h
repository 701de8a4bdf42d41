#pragma once

#include <gtest/gtest.h>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"
#include "tests/support/gfx/HeadlessGLES.h"
#include "tests/support/gfx/TestDevicePlatform.h"

// The OpenGL ES device on real GL: a headless context, the device made through
// device creation for the harness's API, and its back buffer registered. The
// device platform the test had is back at the end. With makeCurrent the device
// is also the current and the real device, as the player's is.
struct LiveDevice
{
    explicit LiveDevice(const HeadlessGLES::Options& options = HeadlessGLES::Options(),
                        bool makeCurrent = false)
        : harness(options), platform(options.api == 17 ? 0 : options.api)
    {
        if (!harness.Started())
            return;
        GetGraphicsCapabilities() = GraphicsCapabilities();
        GfxDevice* created = options.api == 17 ? CreateRealGfxDevice(kGfxRendererOpenGLCore)
                                               : CreateGfxDevice(kGfxCreateKeepCurrentDevice);
        CreateTextureIDMap();
        device = static_cast<GfxDeviceGLES*>(created);
        if (device == nullptr)
            return;
        harness.AttachBackBuffer(*device, options.width > 0 ? 0 : 32, options.width > 0 ? 0 : 32);
        if (makeCurrent)
        {
            SetCurrentGfxDevice(device);
            SetRealGfxDevice(device);
        }
    }
    ~LiveDevice()
    {
        TavroDelete(device, kMemGfxDevice);
        ResetGfxDeviceSetup();
    }

    // glGetIntegerv on the live context.
    int GetInteger(uint32_t pname) const { return device->GetCallLayer().GetInteger(pname); }

    HeadlessGLES harness;
    TestDevicePlatform platform;
    GfxDeviceGLES* device = nullptr;
};

// The options of a square back buffer of `size` pixels, as the tests that
// read frames back draw on.
inline HeadlessGLES::Options SquareBackBuffer(int size)
{
    HeadlessGLES::Options options;
    options.width = size;
    options.height = size;
    return options;
}

// Every live test starts with this: no EGL is a failure, never a skip.
#define ASSERT_LIVE(live)                                                                                    \
    ASSERT_TRUE((live).harness.Started()) << (live).harness.Error();                                         \
    ASSERT_NE((live).device, nullptr)
