/*
 * Draws the meta passes of a GI system's renderers into an RGBA byte image and turns that image
 * into the albedo or emission data the caller asked for. Both entry points share one path: render
 * and read back, check the chart map against the rendered size, then dilate and reduce into the
 * caller's buffer. Dilation runs at full resolution and before any reduction, because the chart
 * map is indexed by rendered texel and the 2 x 2 averages should meet filled borders instead of
 * transparent ones.
 */
#include "runtime/gi/realtime/GIAlbedoRendering.h"

#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gi/realtime/GIMetaPass.h"
#include "runtime/gi/realtime/GIValueGrid.h"

// Source and destination must be different buffers: written in place, a texel filled earlier in
// the scan would count as a neighbour of the next one, and a single pass would spread further than
// one texel.
void DilateGIImage(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                   const uint32_t* chartMap)
{
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const size_t centre = size_t(y) * size_t(width) + size_t(x);
            const uint8_t* texel = source + centre * 4;
            if (texel[3] != 0)
            {
                std::memcpy(destination + centre * 4, texel, 4);
                continue;
            }
            float weighted[3] = {0, 0, 0};
            float alphaSum = 0.0f;
            int32_t counted = 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    const size_t at = size_t(ny) * size_t(width) + size_t(nx);
                    const uint8_t* neighbour = source + at * 4;
                    // Neighbours of another chart are left out so that colour does not bleed
                    // between surfaces that merely lie side by side in the image. The centre is
                    // transparent here, so it drops out by the alpha test.
                    if (neighbour[3] == 0 || (chartMap && chartMap[at] != chartMap[centre]))
                        continue;
                    // Colour is weighted by alpha while alpha is a plain mean of the counted
                    // neighbours. Red 200 at alpha 255 and red 100 at alpha 51 weigh 1 and 0.2,
                    // giving red 183 and alpha 153.
                    const float a = float(neighbour[3]) / 255.0f;
                    for (int c = 0; c < 3; ++c)
                        weighted[c] += float(neighbour[c]) / 255.0f * a;
                    alphaSum += a;
                    ++counted;
                }
            // The destination texel stays untouched, so the caller has to hand in a cleared
            // buffer. This also keeps the divisions below from seeing a zero alphaSum.
            if (counted == 0)
                continue;
            uint8_t* out = destination + centre * 4;
            for (int c = 0; c < 3; ++c)
                out[c] = uint8_t(255.0f * weighted[c] / alphaSum);
            out[3] = uint8_t(255.0f * alphaSum / float(counted));
        }
}

// Works in place and leaves the result tightly packed at the start of the buffer, with a row
// stride of half the old width. An odd last row or column is dropped.
void DownsampleGIImage2x(uint8_t* pixels, int32_t width, int32_t height)
{
    const int32_t half = width / 2;
    for (int32_t y = 0; y + 1 < height; y += 2)
        for (int32_t x = 0; x + 1 < width; x += 2)
        {
            const uint8_t* a = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            const uint8_t* b = a + size_t(width) * 4;
            uint8_t mean[4];
            // The shift truncates: 255, 255, 255 and 0 give 191.
            for (int c = 0; c < 4; ++c)
                mean[c] = uint8_t((uint32_t(a[c]) + a[4 + c] + b[c] + b[4 + c]) >> 2);
            // Output rows are written behind the rows still to be read.
            std::memcpy(pixels + (size_t(y / 2) * size_t(half) + size_t(x / 2)) * 4, mean, 4);
        }
}

// Without postProcess the reductions are ignored too, so destination must then hold the full-size
// image. With it, 256 x 256 and two reductions write 64 x 64 x 4 = 16384 bytes.
void PostProcessGIImage(const uint8_t* image, int32_t width, int32_t height, uint8_t* destination,
                        int32_t reductions, int32_t dilations, bool postProcess, const uint32_t* chartMap)
{
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (!postProcess)
    {
        std::memcpy(destination, image, bytes);
        return;
    }
    uint8_t* a = static_cast<uint8_t*>(TAVRO_MALLOC(kMemTempAlloc, bytes));
    uint8_t* b = static_cast<uint8_t*>(TAVRO_MALLOC(kMemTempAlloc, bytes));
    std::memcpy(a, image, bytes);
    // Texels that a dilation skips keep what is in this buffer, so it has to start out as
    // transparent black.
    std::memset(b, 0, bytes);
    for (int32_t pass = 0; pass < dilations; ++pass)
    {
        DilateGIImage(a, b, width, height, chartMap);
        // After each swap a holds the newest image, which is also where the reductions go on from.
        std::swap(a, b);
    }
    int32_t w = width, h = height;
    for (int32_t pass = 0; pass < reductions; ++pass)
    {
        DownsampleGIImage2x(a, w, h);
        w /= 2;
        h /= 2;
    }
    std::memcpy(destination, a, size_t(w) * size_t(h) * 4);
    TAVRO_FREE(kMemTempAlloc, a);
    TAVRO_FREE(kMemTempAlloc, b);
}

namespace
{
bool RenderAndPostProcess(GIImageKind kind, int32_t width, int32_t height,
                          const dynamic_array<MetaRenderObject>& objects, uint8_t* destination,
                          int32_t reductions, int32_t dilations, uint32_t flags, bool postProcess,
                          const GIValueGrid* chartMap)
{
    dynamic_array<uint8_t> image(kMemTempAlloc);
    if (!RenderMetaPassImage(kind, width, height, objects, flags, image))
        return false;
    const uint32_t* chart = nullptr;
    if (chartMap && chartMap->values)
    {
        // The dilation indexes the map with the image's own texel positions, so a map of another
        // size would pair texels with wrong charts or be read past its end.
        if (chartMap->width == width && chartMap->height == height)
            chart = chartMap->values;
        else
            WarningString("GI chart map does not match the rendered albedo size; dilating without it.");
    }
    PostProcessGIImage(image.data(), width, height, destination, reductions, dilations, postProcess, chart);
    return true;
}
} // namespace

bool RenderGIAlbedo(int32_t width, int32_t height, const dynamic_array<MetaRenderObject>& objects,
                    uint8_t* destination, int32_t reductions, int32_t dilations, uint32_t flags,
                    bool postProcess, const GIValueGrid* chartMap)
{
    GfxDevice* device = CurrentGfxDevice();
    if (!device || device->GetRenderer() == kGfxRendererNull)
    {
        ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    return RenderAndPostProcess(GIImageKind::kAlbedo, width, height, objects, destination, reductions,
                                dilations, flags, postProcess, chartMap);
}

// Fails only when the meta pass rendering does, and then leaves destination unwritten.
bool RenderGIEmission(int32_t width, int32_t height, const dynamic_array<MetaRenderObject>& objects,
                      uint8_t* destination, int32_t reductions, int32_t dilations, uint32_t flags,
                      bool postProcess, const GIValueGrid* chartMap)
{
    return RenderAndPostProcess(GIImageKind::kEmission, width, height, objects, destination, reductions,
                                dilations, flags, postProcess, chartMap);
}
