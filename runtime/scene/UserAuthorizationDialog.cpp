/*
 * Creates or destroys the authorization dialog according to the pending flag, and can be called
 * repeatedly. The state holds an instance ID rather than a pointer, and each call resolves it
 * again.
 */
#include "runtime/scene/UserAuthorizationDialog.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"

namespace
{
constexpr int kDialogHideFlags = 1;
}

GameObject* GetUserAuthorizationDialogObject(UserAuthorizationState& state)
{
    // The checked cast yields null if the ID belongs to an object of another type.
    return dynamic_object_cast<GameObject>(InstanceIDToObject(state.dialogInstanceID));
}

Component* UpdateUserAuthorizationDialog(UserAuthorizationState& state)
{
    GameObject* dialog = GetUserAuthorizationDialogObject(state);
    if (state.requestPending != 0)
    {
        if (dialog == nullptr)
        {
            dialog = CreateGameObject("UserAuthorizationDialog", "Transform", nullptr);
            if (dialog == nullptr)
                return nullptr;
            // Stored so that the next call finds this dialog instead of creating a second one.
            state.dialogInstanceID = dialog->GetInstanceID();
            dialog->SetHideFlags(kDialogHideFlags);
        }
        return dialog->FindComponentExact(ClassID::kPravikBehaviour);
    }
    if (dialog != nullptr)
    {
        DestroyObjectWithChecks(dialog, false);
        // Cleared so the state stops naming the destroyed object.
        state.dialogInstanceID = 0;
    }
    return nullptr;
}
