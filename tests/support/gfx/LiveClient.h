#pragma once

#include <cstdint>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"
#include "runtime/gfxdevice/threaded/GfxDeviceClient.h"
#include "tests/support/gfx/HeadlessGLES.h"
#include "tests/support/gfx/TestDevicePlatform.h"

// The device client made through device creation in front of the OpenGL ES
// device on a live ES 3 context, as the current device; the real device's back
// buffer is registered while the caller holds the context, and the worker
// thread (with kGfxClientThreaded) owns it from then on. Null client when EGL
// cannot start or the device cannot be made.
struct LiveClient
{
    LiveClient(const HeadlessGLES::Options& options, uint32_t flags)
        : harness(options), platform(options.selectedApi != 0 ? options.selectedApi : 3)
    {
        if (!harness.Started())
            return;
        GetGraphicsCapabilities() = GraphicsCapabilities();
        CreateTextureIDMap();
        client = dynamic_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererOpenGLES3x, flags));
        if (client == nullptr)
            return;
        client->AcquireThreadOwnership();
        harness.AttachBackBuffer(*static_cast<GfxDeviceGLES*>(client->GetRealDevice()));
        client->ReleaseThreadOwnership();
        SetCurrentGfxDevice(client);
    }
    ~LiveClient()
    {
        TavroDelete(client, kMemGfxDevice);
        ResetGfxDeviceSetup();
        SetGfxThreadingMode(0);
    }
    LiveClient(const LiveClient&) = delete;
    LiveClient& operator=(const LiveClient&) = delete;

    HeadlessGLES harness;
    // ES 3, or the level the options ask for (5: the compute level).
    TestDevicePlatform platform;
    GfxDeviceClient* client = nullptr;
};
