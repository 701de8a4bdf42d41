#pragma once

#include <string>

#include "runtime/persistence/typetree/TypeTree.h"

// One line per node: its depth in spaces, field name and type name, then
// " v<n>" for a version other than 1, " flags <hex>" for meta flags other than
// the alignment flags, and " align" when the stream aligns after the node.
inline void AppendTypeTreeOutline(TypeTreeIterator node, std::string& out)
{
    const TypeTreeNode& n = node.GetNode();
    out.append(n.m_Level, ' ');
    out += node.GetFieldName();
    out += ' ';
    out += node.GetTypeName();
    if (n.m_Version != 1)
        out += " v" + std::to_string(n.m_Version);
    uint32_t flags = n.m_MetaFlag & ~0xC000u;
    if (flags != 0)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%x", flags);
        out += std::string(" flags ") + text;
    }
    if ((n.m_MetaFlag & 0x4000u) != 0)
        out += " align";
    out += '\n';
    for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling())
        AppendTypeTreeOutline(child, out);
}

inline std::string TypeTreeOutline(TypeTree& tree)
{
    std::string out;
    AppendTypeTreeOutline(tree.Root(), out);
    return out;
}
