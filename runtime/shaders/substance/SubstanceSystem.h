#pragma once

#include <cstddef>

// The process-wide runner of procedural-material work. Every caller checks
// GetSubstanceSystem for null and skips its procedural work without one.
class SubstanceSystem
{
public:
    // Allocation for the kit and for cached results under the "Substance"
    // label; null (with an error) when memory runs out.
    static void* OnMalloc(size_t size, size_t alignment);
    static void OnFree(void* memory);
};

SubstanceSystem* GetSubstanceSystem();
