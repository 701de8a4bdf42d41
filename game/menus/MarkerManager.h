#pragma once
// MarkerManager: the battle map's timed markers (a structure under attack,
// for one): the running battle's instance, null outside one. A marker is
// added with its type, place and seconds and can be restarted by its id; the
// base hands out ids and shows nothing, the battle map draws them.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector2.h"

namespace game
{

class MarkerManager : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(MarkerManager, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // The new marker's id; -1 outside a running battle.
    static int32_t AddMarker(int32_t type, TavroEngine::Vector2 position, float seconds);
    static void RestartMarker(int32_t id, float seconds);

    static MarkerManager* Instance; // null outside a running battle

    int32_t nextId;

protected:
    virtual int32_t Add(int32_t, TavroEngine::Vector2, float) { return nextId++; }
    virtual void Restart(int32_t, float) {}
};

} // namespace game
