#pragma once

#include <cstddef>

// An intrusive list link that knows its owner. A list is a circular chain
// through a root link; a link is on at most one list at a time.
template <class T> class AudioListNode
{
public:
    explicit AudioListNode(T* owner = nullptr) : m_Owner(owner) {}
    AudioListNode(const AudioListNode&) = delete;
    AudioListNode& operator=(const AudioListNode&) = delete;
    ~AudioListNode() { RemoveFromList(); }

    bool IsInList() const { return m_Next != nullptr; }
    T* GetData() const { return m_Owner; }
    AudioListNode* GetNext() const { return m_Next; }
    void SetOwner(T* owner) { m_Owner = owner; }

    void RemoveFromList()
    {
        if (m_Next == nullptr)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }
    // Links this before position (position may be a list's root).
    void InsertBefore(AudioListNode& position)
    {
        RemoveFromList();
        m_Prev = position.m_Prev;
        m_Next = &position;
        m_Prev->m_Next = this;
        position.m_Prev = this;
    }

private:
    template <class> friend class AudioList;
    AudioListNode* m_Prev = nullptr;
    AudioListNode* m_Next = nullptr;
    T* m_Owner;
};

template <class T> class AudioList
{
public:
    AudioList() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
    AudioList(const AudioList&) = delete;
    AudioList& operator=(const AudioList&) = delete;
    ~AudioList() { Clear(); }

    bool IsEmpty() const { return m_Root.m_Next == &m_Root; }
    // Appends node, moving it from any list it was on.
    void PushBack(AudioListNode<T>& node) { node.InsertBefore(m_Root); }
    AudioListNode<T>* First() const { return IsEmpty() ? nullptr : m_Root.m_Next; }
    AudioListNode<T>* Last() const { return IsEmpty() ? nullptr : m_Root.m_Prev; }
    // The link after node, or null at the end.
    AudioListNode<T>* Next(const AudioListNode<T>* node) const
    {
        return node->m_Next == &m_Root ? nullptr : node->m_Next;
    }
    size_t Size() const
    {
        size_t count = 0;
        for (const AudioListNode<T>* n = m_Root.m_Next; n != &m_Root; n = n->m_Next)
            ++count;
        return count;
    }
    // Unlinks every node.
    void Clear()
    {
        while (!IsEmpty())
            m_Root.m_Next->RemoveFromList();
    }

private:
    AudioListNode<T> m_Root;
};
