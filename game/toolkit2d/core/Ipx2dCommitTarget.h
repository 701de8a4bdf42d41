#pragma once
// What the commit queue holds: a toolkit component (a text mesh) whose
// changes wait for one rebuild later in the frame. CommitChanges rebuilds
// what changed and clears the marks that queued it.
#include "game/plugins/GameMetadata.h"

namespace game
{

class Ipx2dCommitTarget
{
    PRAVIK_INTERFACE(Ipx2dCommitTarget)
public:
    virtual void CommitChanges() = 0;
};

} // namespace game
