#pragma once

// One time slice of the asynchronous uploader with the current quality
// level's "asyncUploadTimeSlice" (ms) and "asyncUploadBufferSize" (MB); the
// player loop calls it first thing every frame. Nothing without a device.
void ApplyAsyncUploadQualitySettings();
