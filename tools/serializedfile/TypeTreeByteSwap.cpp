#include "runtime/persistence/serialize/TransferFlags.h"
#include "tools/serializedfile/TypeTreeByteSwap.h"

#include <algorithm>
#include <cstring>

namespace
{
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

    bool Walk(TypeTreeIterator node, uint64_t& at)
    {
        const TypeTreeNode& n = node.GetNode();
        TypeTreeIterator child = node.FirstChild();
        if (n.m_IsArray)
        {
            if (at + 4 > size)
                return false;
            int32_t count = 0;
            if (fromNative)
                std::memcpy(&count, bytes + at, 4);
            Reverse(at, 4);
            if (!fromNative)
                std::memcpy(&count, bytes + at, 4);
            at += 4;
            TypeTreeIterator element = node.Child(1);
            if (count < 0 || uint64_t(count) > size)
                return false;
            for (int32_t i = 0; i < count && element; ++i)
                if (!Walk(element, at))
                    return false;
        }
        else if (!child)
        {
            uint64_t width = n.m_ByteSize > 0 ? uint64_t(n.m_ByteSize) : 0;
            if (width == 2 || width == 4 || width == 8)
            {
                if (!Reverse(at, width))
                    return false;
            }
            else if (at + width > size)
            {
                return false;
            }
            at += width;
        }
        else
        {
            for (; child; child = child.NextSibling())
                if (!Walk(child, at))
                    return false;
        }
        if (n.m_MetaFlag & kAlignBytesFlag)
            at = (at + 3) & ~uint64_t(3);
        return at <= size;
    }
};
} // namespace

bool SwapByteOrderWithTypeTree(TypeTreeIterator root, uint8_t* bytes, uint64_t size, bool fromNative)
{
    Swapper swapper{bytes, size, fromNative};
    uint64_t at = 0;
    return swapper.Walk(root, at) && at == size;
}

namespace
{
struct Unpadder
{
    const uint8_t* bytes;
    uint64_t size;
    dynamic_array<uint8_t>& out;

    bool Copy(uint64_t& at, uint64_t width)
    {
        if (at + width > size)
            return false;
        out.insert(out.end(), bytes + at, bytes + at + width);
        at += width;
        return true;
    }

    bool Walk(TypeTreeIterator node, uint64_t& at)
    {
        const TypeTreeNode& n = node.GetNode();
        TypeTreeIterator child = node.FirstChild();
        if (n.m_IsArray)
        {
            int32_t count = 0;
            if (at + 4 > size)
                return false;
            std::memcpy(&count, bytes + at, 4);
            if (!Copy(at, 4) || count < 0 || uint64_t(count) > size)
                return false;
            TypeTreeIterator element = node.Child(1);
            for (int32_t i = 0; i < count && element; ++i)
                if (!Walk(element, at))
                    return false;
        }
        else if (!child)
        {
            if (!Copy(at, n.m_ByteSize > 0 ? uint64_t(n.m_ByteSize) : 0))
                return false;
        }
        else
        {
            for (; child; child = child.NextSibling())
                if (!Walk(child, at))
                    return false;
        }
        if (n.m_MetaFlag & kAlignBytesFlag)
            at = (at + 3) & ~uint64_t(3);
        return at <= size;
    }
};
} // namespace

bool RemoveAlignmentWithTypeTree(TypeTreeIterator root, const uint8_t* bytes, uint64_t size,
                                 dynamic_array<uint8_t>& out)
{
    out.clear();
    Unpadder unpadder{bytes, size, out};
    uint64_t at = 0;
    return unpadder.Walk(root, at) && at == size;
}
