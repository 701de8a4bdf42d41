#pragma once

#include <cstdint>

#include "runtime/shaders/ShaderKeywords.h"
#include "runtime/shaders/ShaderPropertySheet.h"

// What every pass application reads besides the material: the globally
// enabled keywords, the global shader properties and whether passes may set
// stencil state (render loops clear it while they use the stencil buffer
// themselves). One global instance; render loops may keep copies.
struct PassApplyContext
{
    PassApplyContext() : globalProperties(kMemShader) {}

    uint64_t word = 0;
    ShaderKeywordSet keywords;
    ShaderPropertySheet globalProperties;
    uint8_t stencilAllowed = 1;

    // Copies the word, the keywords and the sheet.
    static void Copy(PassApplyContext& destination, const PassApplyContext& source);
};

// The global context (made by the static initializations, order -1; null
// before and after).
PassApplyContext* GetPassApplyContextPtr();
PassApplyContext& GetPassApplyContext();
