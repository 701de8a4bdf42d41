#pragma once

// What the device asks of the platform shell above it: the rendering API
// chosen at launch and the device's memory. The shell installs its
// implementation at start-up; until then the interface's own answers hold: no
// API was chosen and the memory is unknown.
class IGfxDevicePlatform
{
public:
    virtual ~IGfxDevicePlatform() = default;
    // The rendering API chosen at launch (2 ES 2, 3 ES 3, 4 Metal), 0 for none.
    virtual int SelectedRenderingApi() { return 0; }
    // The device's physical memory in megabytes, 0 when unknown.
    virtual int PhysicalMemoryMB() { return 0; }
};

// The installed implementation (the interface's own when none is).
IGfxDevicePlatform& GetGfxDevicePlatform();
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetGfxDevicePlatform(IGfxDevicePlatform* platform);
