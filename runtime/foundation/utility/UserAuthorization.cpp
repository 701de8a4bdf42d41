/*
 * Keeps one process-wide record, created on first use, and returns pause requests unchanged.
 */
#include "runtime/foundation/utility/UserAuthorization.h"

UserAuthorizationState& GetUserAuthorizationState()
{
    static UserAuthorizationState state;
    return state;
}

int32_t FilterPauseRequest(int32_t requestedState)
{
    return requestedState;
}
