#pragma once

#include <cstdint>
#include <vector>

#include "platform/proctex/ProcTex.h"
#include "runtime/shaders/substance/SubstanceTypes.h"

class ProceduralMaterialState;

// Links a batch of queued material states into one shared linked data; each
// state that links refers to it afterwards, each that fails is broken. The
// uid-change callback's current state is process-wide, so one call runs at a
// time (on the system's worker).
void PackSubstances(std::vector<ProceduralMaterialState*>& states);
// Asks the kit for each output in the channel layout its texture wants; 0 or
// the kit's error code.
int ShuffleOutputs(proctex_linker_handle* handle, std::vector<SubstanceOutputInfo>& outputs,
                   std::vector<SubstanceInput>& inputs);
void LinkerUidChangedCallback(proctex_linker_context* context, unsigned kind, unsigned oldUid,
                              unsigned newUid);
