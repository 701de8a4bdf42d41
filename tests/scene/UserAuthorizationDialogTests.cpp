/*
 * Takes the dialog through one request on a single state: nothing pending, pending over two
 * updates, then no longer pending.
 */
#include "SceneTest.h"

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/utility/UserAuthorization.h"
#include "runtime/scene/UserAuthorizationDialog.h"

using UserAuthorizationDialogTest = SceneTest;

TEST_F(UserAuthorizationDialogTest, TheAuthorizationDialogFollowsThePendingRequest)
{
    UserAuthorizationState state;
    EXPECT_EQ(UpdateUserAuthorizationDialog(state), nullptr);
    EXPECT_EQ(state.dialogInstanceID, 0);
    state.requestPending = 1;
    EXPECT_EQ(UpdateUserAuthorizationDialog(state), nullptr); // no script behaviour on it
    GameObject* dialog = GetUserAuthorizationDialogObject(state);
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->GetName(), "UserAuthorizationDialog");
    EXPECT_EQ(dialog->GetHideFlags(), 1);
    EXPECT_NE(dialog->FindTransform(), nullptr);
    // With the request still pending, another update must keep the same object rather than make a
    // second.
    UpdateUserAuthorizationDialog(state);
    EXPECT_EQ(GetUserAuthorizationDialogObject(state), dialog);
    state.requestPending = 0;
    // Read now, since the next update is expected to destroy the dialog and the pointer with it.
    int32_t id = dialog->GetInstanceID();
    EXPECT_EQ(UpdateUserAuthorizationDialog(state), nullptr);
    EXPECT_EQ(FindLiveObjectByInstanceID(id), nullptr);
}
