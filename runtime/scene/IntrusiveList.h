#pragma once

// Circular doubly linked lists whose nodes live inside their owners, so that
// joining and leaving a list never allocates. A node is unlinked when prev is
// null. The list head is a sentinel node: a list must not move while it holds
// nodes.
template <class T> struct ListNode
{
    ListNode* prev = nullptr;
    ListNode* next = nullptr;
    T* owner = nullptr;

    ListNode() = default;
    explicit ListNode(T* inOwner) : owner(inOwner) {}
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;
    ~ListNode() { RemoveFromList(); }

    bool IsInList() const { return prev != nullptr; }
    T* GetData() const { return owner; }
    void SetData(T* inOwner) { owner = inOwner; }

    // Unlinks the node from whatever list holds it; nothing when unlinked.
    void RemoveFromList()
    {
        if (prev == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = nullptr;
        next = nullptr;
    }
    // Links the node (unlinked first) directly before position.
    void InsertBefore(ListNode* position)
    {
        RemoveFromList();
        prev = position->prev;
        next = position;
        prev->next = this;
        position->prev = this;
    }
};

template <class T> class List
{
public:
    using Node = ListNode<T>;

    List()
    {
        m_Root.prev = &m_Root;
        m_Root.next = &m_Root;
    }
    ~List() { clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool empty() const { return m_Root.next == &m_Root; }
    Node* first() { return empty() ? nullptr : m_Root.next; }
    Node* end_node() { return &m_Root; }
    const Node* end_node() const { return &m_Root; }
    Node* begin_node() { return m_Root.next; }
    const Node* begin_node() const { return m_Root.next; }

    void push_back(Node& node) { node.InsertBefore(&m_Root); }
    void push_front(Node& node) { node.InsertBefore(m_Root.next); }

    // Moves every node of other to the end of this list, keeping their order.
    void splice_back(List& other)
    {
        if (other.empty())
            return;
        Node* firstMoved = other.m_Root.next;
        Node* lastMoved = other.m_Root.prev;
        other.m_Root.next = &other.m_Root;
        other.m_Root.prev = &other.m_Root;
        firstMoved->prev = m_Root.prev;
        m_Root.prev->next = firstMoved;
        lastMoved->next = &m_Root;
        m_Root.prev = lastMoved;
    }

    // Unlinks every node.
    void clear()
    {
        while (!empty())
            m_Root.next->RemoveFromList();
    }

    int size_slow() const
    {
        int count = 0;
        for (const Node* node = m_Root.next; node != &m_Root; node = node->next)
            ++count;
        return count;
    }

private:
    Node m_Root;
};
