#pragma once

#include <cstdint>

class AudioClip;

// A web download as audio reads it: the bytes as they arrive, how far it got
// and where it came from. The web request implements it (tests script one).
// Counted: a clip that reads a download holds a reference to it.
class IAudioDownload
{
public:
    virtual ~IAudioDownload() = default;
    virtual void Retain() = 0;
    virtual void Release() = 0;
    virtual const char* GetURL() const = 0;
    // The lock the download holds while it appends bytes; the byte reads
    // below are made under it.
    virtual void LockBytes() = 0;
    virtual void UnlockBytes() = 0;
    virtual const uint8_t* GetBytes() const = 0;
    virtual uint32_t GetDownloadedCount() const = 0;
    // 0 .. 1; 0 while the size is not known yet.
    virtual float GetProgress() const = 0;
    virtual bool IsDone() const = 0;
    // Whether scripts may read what the download brought (its cross-domain check).
    virtual bool IsReadableByScripts() const = 0;
    // The clip that reads this download, or null when it lets go.
    virtual void SetAudioClip(AudioClip* clip) = 0;
};
