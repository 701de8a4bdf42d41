#pragma once

#include "runtime/scene/IntrusiveList.h"

// A transient renderer drawn from another object's data (a mesh, a canvas's
// batches), which must hear when that data goes away or its bounds change.
// The renderers implement it; the data's owner keeps them in its
// IntermediateUsers list.
class IIntermediateUser
{
public:
    // The data is being released: nothing of it may be drawn any more.
    virtual void OnSourceDeleted() = 0;
    virtual void OnSourceBoundsChanged() = 0;

    // Membership in the owner's list; unlinked by the owner or when the
    // user goes.
    ListNode<IIntermediateUser> intermediateUserNode{this};

protected:
    ~IIntermediateUser() = default;
};

// What Notify tells the users.
enum IntermediateUsersNotice : int
{
    kIntermediateSourceDeleted = 0,
    kIntermediateSourceBoundsChanged = 1,
};

// The users of one object's data, in the order they joined. Main thread.
class IntermediateUsers
{
public:
    IntermediateUsers() = default;
    IntermediateUsers(const IntermediateUsers&) = delete;
    IntermediateUsers& operator=(const IntermediateUsers&) = delete;

    void Add(IIntermediateUser& user) { m_Users.push_back(user.intermediateUserNode); }
    // Tells every user, first joined first, of the notice (another mode
    // tells nothing); the list stays as it is.
    void Notify(int mode);
    // Leaves the list empty.
    void UnlinkAll() { m_Users.clear(); }
    bool IsEmpty() const { return m_Users.empty(); }
    int GetCountSlow() const { return m_Users.size_slow(); }

private:
    List<IIntermediateUser> m_Users;
};
