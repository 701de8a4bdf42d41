#pragma once

#include <cstdint>

// What loading needs of the procedural-material system, which lives above
// persistence. The system installs its implementation when it is created;
// until then the interface's own answers hold and loading skips its
// procedural steps.
class ILoadingProcedurals
{
public:
    virtual ~ILoadingProcedurals() = default;
    // Whether procedural work is queued, running or waiting for integration.
    virtual bool HasWork() { return false; }
    // Integrates finished procedural work; bit 0 of flags: the step is stopping.
    virtual void Update(uint32_t) {}
    // A load operation starts performing (on the loading thread).
    virtual void LoadStarted() {}
};

// Installed before the loading thread starts an operation that may ask it;
// null restores the interface's own. The caller keeps ownership.
ILoadingProcedurals& GetLoadingProcedurals();
void SetLoadingProcedurals(ILoadingProcedurals* procedurals);
