#pragma once

#include "runtime/gfxdevice/GfxDevicePlatform.h"

// The device's platform as a test sets it: the rendering API chosen at launch
// and the memory, installed for its lifetime; the platform before it comes
// back at the end.
struct TestDevicePlatform : IGfxDevicePlatform
{
    explicit TestDevicePlatform(int selectedApi = 0, int memoryMB = 0)
        : api(selectedApi), physicalMemoryMB(memoryMB), previous(&GetGfxDevicePlatform())
    {
        SetGfxDevicePlatform(this);
    }
    ~TestDevicePlatform() override { SetGfxDevicePlatform(previous); }
    TestDevicePlatform(const TestDevicePlatform&) = delete;
    TestDevicePlatform& operator=(const TestDevicePlatform&) = delete;

    int SelectedRenderingApi() override { return api; }
    int PhysicalMemoryMB() override { return physicalMemoryMB; }

    int api;
    int physicalMemoryMB;
    IGfxDevicePlatform* previous;
};
