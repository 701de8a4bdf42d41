#pragma once
// What the touch natives read from the shell above the scripting bridge. The
// shell installs its touch input; until then no finger touches.
#include <cstdint>

// The record of one touch as scripts receive it, byte for byte.
constexpr int kScriptTouchRecordSize = 68;

class ITouchSource
{
public:
    virtual ~ITouchSource() = default;
    virtual uint32_t GetTouchCount();
    // Copies the record of touch `index` (below the count) into `record`;
    // false when the slot cannot be read.
    virtual bool GetTouch(uint32_t index, void* record);
    virtual bool IsMultiTouchEnabled();
};

// Null restores the defaults; the caller keeps ownership.
void SetTouchSource(ITouchSource* implementation);
ITouchSource& GetTouchSource();
