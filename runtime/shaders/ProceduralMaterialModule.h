#pragma once

// The procedural-material system is an optional module: it publishes its
// object when it registers at start-up, and a build without it leaves the slot
// null, so the frame loop's procedural-material step does nothing. The slot
// never owns, deletes or clears the object.
class IProceduralMaterialModule
{
public:
    virtual ~IProceduralMaterialModule() = default;
    // Once per frame, after the particles' end of update: the pending
    // generations and their integration.
    virtual void Update() = 0;
    // Returns once every queued generation is finished and integrated; a
    // resource load ends with it, so that what it hands back is complete.
    virtual void WaitForCompletion() = 0;
};

// The published module, or null.
IProceduralMaterialModule* GetProceduralMaterialModule();
void SetProceduralMaterialModule(IProceduralMaterialModule* module);
