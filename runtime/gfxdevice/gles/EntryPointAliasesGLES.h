#pragma once

#include <span>

// The loader's steps after the slots named by their own names: which further
// names fill which slot, and when.
struct EntryPointAliasGLES
{
    enum class Rule
    {
        kIfEmpty,          // only while the slot is empty
        kReplaceWhenFound, // replaces whatever the slot holds when the name is found
        kIfExtension,      // only while empty and when the extension is reported
    };

    int slot;
    const char* name;
    Rule rule;
    const char* extension; // kIfExtension only
    int firstLevel, lastLevel;
};

std::span<const EntryPointAliasGLES> GetEntryPointAliasesGLES();
