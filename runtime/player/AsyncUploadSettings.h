#pragma once

// One time slice of the asynchronous uploader with the current quality
// level's "asyncUploadTimeSlice" (ms) and "asyncUploadBufferSize" (MB); the
// player loop calls it first thing every frame, and the loading step before
// it integrates. Nothing without a device.
void ApplyAsyncUploadQualitySettings();

// Gives loading the uploader's answers (pending and finished uploads, the
// quality level's settings).
void InstallLoadingAsyncUploader();
