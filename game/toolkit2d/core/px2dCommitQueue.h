#pragma once
// px2dCommitQueue: the toolkit's deferred commits. A component whose first
// change since its last rebuild enqueues itself is committed once later in
// the frame, however many of its properties changed: after the frame's
// updates (late update), once when the queue starts, and whenever CommitAll
// is called (the toolkit camera does before it renders). The queue is one
// hidden game object, made on first use and kept across scene loads.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/core/Ipx2dCommitTarget.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class px2dCommitQueue final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dCommitQueue, TavroEngine::PravikBehaviour)
public:
    // Room for 64 entries, so that a busy frame appends without growing.
    void Ctor();

    // The stored queue, else one found in the loaded scenes, else a new one.
    static px2dCommitQueue* get_Instance();
    // No membership test: a component enqueues itself only when its marks
    // go from none to some.
    static void Enqueue(Ipx2dCommitTarget* target);
    static void CommitAll();

    // Commits the entries there were when it began (in order, the destroyed
    // passed over), then empties the list.
    void Flush();

    // Engine messages.
    void Start();
    void LateUpdate() { Flush(); }

    static constexpr const char* kObjectName = "px2dCommitQueue";

    System::Collections::Generic::List<Ipx2dCommitTarget*>* pendingMeshes;
    static px2dCommitQueue* Instance;

private:
    pravik::Routine FlushOnce();
};

} // namespace game
