#include "runtime/graphics/mesh/IntermediateUsers.h"

void IntermediateUsers::Notify(int mode)
{
    if (mode != kIntermediateSourceDeleted && mode != kIntermediateSourceBoundsChanged)
        return;
    // The next node is taken first: a user may leave the list as it hears.
    ListNode<IIntermediateUser>* node = m_Users.begin_node();
    while (node != m_Users.end_node())
    {
        ListNode<IIntermediateUser>* next = node->next;
        IIntermediateUser* user = node->GetData();
        if (mode == kIntermediateSourceDeleted)
            user->OnSourceDeleted();
        else
            user->OnSourceBoundsChanged();
        node = next;
    }
}
