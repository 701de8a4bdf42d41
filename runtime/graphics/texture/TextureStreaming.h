#pragma once

#include "runtime/graphics/texture/TextureStreamUploads.h"

// Streamed textures through the device's asynchronous uploader: a stream
// request becomes an upload request, and the uploader's uploads reach the
// device through the texture upload paths.

// Submits a streamed texture's upload; the handle's count is the request's
// completion count at submission.
bool SubmitTextureStreamUpload(const TextureStreamRequest& request, AsyncUploadHandle& handle);
// Installs the uploader's upload paths and the textures' stream uploads.
void InstallTextureStreaming();
