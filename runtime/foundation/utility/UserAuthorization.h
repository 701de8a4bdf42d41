#pragma once

#include <cstdint>

// The state of the user-authorization dialog (one global record). Nothing in
// the player sets a request, so the dialog never appears; the scene layer owns
// the dialog's game object.
struct UserAuthorizationState
{
    uint32_t requestPending = 0;
    int32_t dialogInstanceID = 0; // the dialog game object, 0 when none
};

UserAuthorizationState& GetUserAuthorizationState();

// The hook through which an optional module could change a requested player
// pause state. The player installs no such module: the request comes back as is.
int32_t FilterPauseRequest(int32_t requestedState);
