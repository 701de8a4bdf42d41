#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/gfxdevice/GfxDeviceTypes.h"

class GfxDevice;
class RenderTexture;
struct RenderSurfaceBase;

// The one graphics device of the process: created at graphics start-up, made
// the current device, never replaced. Creation and the accessors run on the
// main thread; the identifier counters may be used from any thread.

enum GfxDeviceCreateFlags : uint32_t
{
    kGfxCreateKeepCurrentDevice = 0x20, // do not make the new device current
};

// Runs the before-creation callbacks, creates the device for the shell's
// rendering API, makes it current, completes the capabilities and creates the
// texture map and the surface registry. Null when no device can be made.
GfxDevice* CreateGfxDevice(uint32_t flags);

// Renderer type of the shell's API choice: 2 -> 8, 3 -> 11, 4 -> 16, else 4.
GfxDeviceRenderer GetRendererForRenderingApi(int renderingApi);

// The API devices register how they are made: the OpenGL ES device for types 8,
// 11 and 17, the Metal device for 16. Null from a creator means it failed.
using GfxDeviceCreator = GfxDevice* (*)(GfxDeviceRenderer renderer);
void RegisterGfxDeviceCreator(GfxDeviceRenderer renderer, GfxDeviceCreator creator);
void UnregisterGfxDeviceCreator(GfxDeviceRenderer renderer);
// Null for a type without a registered creator.
GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer);

bool GfxDeviceExists();
GfxDevice& GetGfxDevice();
GfxDevice* CurrentGfxDevice();
GfxDevice* CurrentGfxDeviceUnchecked();
void SetCurrentGfxDevice(GfxDevice* device);

// The device behind a threaded front when one is registered, else the current
// device (the second accessor serves texture paths).
GfxDevice* GetRealGfxDevice();
GfxDevice* GetUncheckedRealGfxDevice();
// True when no real device is registered, else whether the caller is its thread.
bool IsRealGfxDeviceThread();
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThread();
// Destroys and frees the registered real device.
void DestroyRealGfxDevice();

// 0 direct, 1 threaded front with a render thread, 2 without.
void SetGfxThreadingMode(int mode);
int GetGfxThreadingMode();

// Process-wide identifier counters (atomic): texture IDs from 11, compute
// buffer IDs from 1.
TextureID NextTextureID();
ComputeBufferID NextComputeBufferID();

// The process-wide map from texture identifier to the devices' texture records
// (any key but -1 and -2). Exists after device creation; the map functions do
// nothing (and find nothing) before.
void CreateTextureIDMap();
void DestroyTextureIDMap();
bool TextureIDMapExists();
void TextureIDMapInsert(TextureID texture, intptr_t record); // insert or replace
void TextureIDMapErase(TextureID texture);
// 0 when absent.
intptr_t TextureIDMapFind(TextureID texture);
size_t TextureIDMapSize();
// Every entry in turn (visit must not change the map), then none: a device
// that ends frees the records it made.
void TextureIDMapForEach(void (*visit)(TextureID texture, intptr_t record));
void TextureIDMapClear();
size_t TextureIDMapBucketCount();

// Which render texture owns a surface (any surface pointer but -1 and -2).
void CreateRenderSurfaceRegistry();
void DestroyRenderSurfaceRegistry();
// A null surface is ignored; registering again replaces the render texture.
void RegisterRenderSurface(RenderSurfaceBase* surface, RenderTexture* texture);
void UnregisterRenderSurface(RenderSurfaceBase* surface);
RenderTexture* FindRenderTextureForSurface(const RenderSurfaceBase* surface);
size_t RenderSurfaceRegistrySize();

// Frees the two maps and forgets the current and real device (the device
// itself stays with its owner). For shutdown and tests.
void ResetGfxDeviceSetup();
