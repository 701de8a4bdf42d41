#include "tools/serializedfile/TypeTreeByteSwap.h"
#include "runtime/persistence/serialize/TransferFlags.h"

#include <algorithm>
#include <cstring>

namespace
{
// Walks an object's data from at as its type tree lays it out: an array's
// 4-byte count, then its elements; a leaf's byte size; the children of
// anything else; aligned fields padded to 4. The visitor answers for the
// count (Count: gives it and moves at past it; the 4 bytes are known to be
// there) and for a leaf (Leaf: moves at past it); either refuses with false.
template <class Visitor> bool WalkData(Visitor& visitor, TypeTreeIterator node, uint64_t& at, uint64_t size)
{
    const TypeTreeNode& n = node.GetNode();
    TypeTreeIterator child = node.FirstChild();
    if (n.m_IsArray)
    {
        if (at + 4 > size)
            return false;
        int32_t count = 0;
        if (!visitor.Count(at, count) || count < 0 || uint64_t(count) > size)
            return false;
        TypeTreeIterator element = node.Child(1);
        for (int32_t i = 0; i < count && element; ++i)
            if (!WalkData(visitor, element, at, size))
                return false;
    }
    else if (!child)
    {
        if (!visitor.Leaf(at, n.m_ByteSize > 0 ? uint64_t(n.m_ByteSize) : 0, node))
            return false;
    }
    else
    {
        for (; child; child = child.NextSibling())
            if (!WalkData(visitor, child, at, size))
                return false;
    }
    if (n.m_MetaFlag & kAlignBytesFlag)
        at = (at + 3) & ~uint64_t(3);
    return at <= size;
}

struct Swapper
{
    uint8_t* bytes;
    uint64_t size;
    bool fromNative;

    bool Reverse(uint64_t at, uint64_t width)
    {
        if (at + width > size)
            return false;
        std::reverse(bytes + at, bytes + at + width);
        return true;
    }

    bool Count(uint64_t& at, int32_t& count)
    {
        if (fromNative)
            std::memcpy(&count, bytes + at, 4);
        Reverse(at, 4);
        if (!fromNative)
            std::memcpy(&count, bytes + at, 4);
        at += 4;
        return true;
    }

    bool Leaf(uint64_t& at, uint64_t width, TypeTreeIterator node)
    {
        // A packed colour's four bytes are r, g, b, a in either byte order.
        bool colourWord = width == 4 && std::strcmp(node.GetFieldName(), "rgba") == 0;
        if ((width == 2 || width == 4 || width == 8) && !colourWord)
        {
            if (!Reverse(at, width))
                return false;
        }
        else if (at + width > size)
        {
            return false;
        }
        at += width;
        return true;
    }
};

struct Unpadder
{
    const uint8_t* bytes;
    uint64_t size;
    dynamic_array<uint8_t>& out;

    bool Leaf(uint64_t& at, uint64_t width, TypeTreeIterator = TypeTreeIterator())
    {
        if (at + width > size)
            return false;
        out.insert(out.end(), bytes + at, bytes + at + width);
        at += width;
        return true;
    }

    bool Count(uint64_t& at, int32_t& count)
    {
        std::memcpy(&count, bytes + at, 4);
        return Leaf(at, 4);
    }
};
} // namespace

bool SwapByteOrderWithTypeTree(TypeTreeIterator root, uint8_t* bytes, uint64_t size, bool fromNative)
{
    Swapper swapper{bytes, size, fromNative};
    uint64_t at = 0;
    return WalkData(swapper, root, at, size) && at == size;
}

bool RemoveAlignmentWithTypeTree(TypeTreeIterator root, const uint8_t* bytes, uint64_t size,
                                 dynamic_array<uint8_t>& out)
{
    out.clear();
    Unpadder unpadder{bytes, size, out};
    uint64_t at = 0;
    return WalkData(unpadder, root, at, size) && at == size;
}
