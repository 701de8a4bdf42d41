#pragma once

#include "runtime/foundation/utility/UserAuthorization.h"

class Component;
class GameObject;

// Keeps the user-authorization dialog's game object in step with the
// request: made (named "UserAuthorizationDialog", with a Transform, hide
// flag 1) while a request is pending, destroyed once none is. Returns the
// dialog's script behaviour, whose GUI handler the GUI event dispatch then
// includes, or null.
Component* UpdateUserAuthorizationDialog(UserAuthorizationState& state);
// The dialog game object of the stored instance ID (loaded when absent), or null.
GameObject* GetUserAuthorizationDialogObject(UserAuthorizationState& state);
