#pragma once

#include <cstdint>

class Matrix4x4f;

// Screenshots: a script asks for one of the next frame, optionally at an
// integer multiple of the screen size (the super size, 0 to 16). The request
// is only recorded; the shell's present step captures the back buffer
// (CaptureScreenshot) before presenting, and the writer thread encodes the
// pixels as an RGB PNG and writes the file, one write at a time. Requests and
// captures run on the main thread.

// The file name joins the documents folder. A pending request is replaced.
void RequestScreenshot(const char* fileName, int32_t superSize);
// The same with the whole path given (the program's own capture switch).
void RequestScreenshotAtPath(const char* path, int32_t superSize);
bool IsScreenshotPending();
// The pending request's path and super size (tests); null when none.
const char* GetPendingScreenshotPath();
int32_t GetPendingScreenshotSuperSize();
void CaptureScreenshot();
// Stops and joins the writer thread (at shutdown, and before the next write).
void WaitForScreenshotWriter();

// What a super-sized capture asks of the cameras: the on-screen cameras by
// instance ID, their normalized viewports (setting one back makes the
// projection implicit again), their kind and pixel size, and their
// projection. The capture the present step makes asks the camera registry and
// the cameras; a test hands a capture answers of its own. The base answers as
// a screen without cameras: a camera's kind is perspective and its pixel size
// the screen's.
class IScreenshotCameras
{
public:
    virtual ~IScreenshotCameras() = default;
    virtual int OnScreenCameras(int32_t*, int) { return 0; }
    virtual void GetViewport(int32_t, float[4]) {}
    virtual void SetViewport(int32_t, const float[4]) {}
    virtual bool IsOrthographic(int32_t) { return false; }
    virtual void PixelSize(int32_t, float*, float*) {}
    // Marks the projection for recomputation and answers it.
    virtual void Projection(int32_t, Matrix4x4f&) {}
    virtual void SetProjection(int32_t, const Matrix4x4f&) {}
};
// The capture with the given cameras in place of the registry's.
void CaptureScreenshot(IScreenshotCameras& cameras);

// The shift of one sub-pixel render of an n x n capture, applied to a camera's
// projection: (offset / n - 0.5) / (half the pixel size) on each axis,
// subtracted from the translation of an orthographic projection, added to
// the off-centre terms of a perspective one.
void ShiftProjectionForSubPixel(Matrix4x4f& projection, bool orthographic, int column, int row, int n,
                                float pixelWidth, float pixelHeight);
