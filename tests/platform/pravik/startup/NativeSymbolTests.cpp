// The symbol a stack trace knows a frame's code by: the runtime's index of
// the program's symbols must answer as libdwfl's own search does, for every
// kind of code the compiler emits (split parts and thunks, whose frames a
// trace folds into their caller's, and aliases such as a constructor's two
// names for one body).
#include <elfutils/libdwfl.h>
#include <gelf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pravik/NativeStack.h"

namespace NativeSymbolTests
{

const Dwfl_Callbacks kCallbacks = {
    .find_elf = dwfl_linux_proc_find_elf,
    .find_debuginfo = dwfl_standard_find_debuginfo,
    .section_address = nullptr,
    .debuginfo_path = nullptr,
};

// The process's modules, opened apart from the runtime's.
struct Reference
{
    Reference()
    {
        dwfl = dwfl_begin(&kCallbacks);
        if (dwfl == nullptr)
            return;
        dwfl_report_begin(dwfl);
        if (dwfl_linux_proc_report(dwfl, getpid()) != 0 || dwfl_report_end(dwfl, nullptr, nullptr) != 0)
        {
            dwfl_end(dwfl);
            dwfl = nullptr;
        }
    }
    ~Reference()
    {
        if (dwfl != nullptr)
            dwfl_end(dwfl);
    }
    Dwfl* dwfl = nullptr;
};

struct Symbol
{
    Dwarf_Addr start;
    Dwarf_Addr size;
    std::string name;
};

std::string Text(const char* name)
{
    return name != nullptr ? name : "(no symbol)";
}

[[gnu::noinline]] int InThisProgram(int value)
{
    return value * 3 + 1;
}

TEST(NativeSymbols, CodeAddressesGetTheNameLibdwflGives)
{
    Reference reference;
    ASSERT_NE(reference.dwfl, nullptr);
    auto* here = reinterpret_cast<void*>(&InThisProgram);
    Dwfl_Module* module = dwfl_addrmodule(reference.dwfl, reinterpret_cast<Dwarf_Addr>(here));
    ASSERT_NE(module, nullptr);

    std::vector<Symbol> symbols;
    const int count = dwfl_module_getsymtab(module);
    for (int i = 1; i < count; ++i)
    {
        GElf_Sym symbol;
        GElf_Addr address = 0;
        GElf_Word section = 0;
        const char* name = dwfl_module_getsym_info(module, i, &symbol, &address, &section, nullptr, nullptr);
        if (name != nullptr && symbol.st_size > 0 && section != SHN_UNDEF &&
            GELF_ST_TYPE(symbol.st_info) == STT_FUNC)
            symbols.push_back({address, symbol.st_size, name});
    }
    ASSERT_GT(symbols.size(), 1000u);
    std::stable_sort(symbols.begin(), symbols.end(),
                     [](const Symbol& a, const Symbol& b) { return a.start < b.start; });

    // Every split part, thunk, alias and cold part, and a spread of the
    // rest; each at
    // its first byte, inside, at its last byte and just past its end (the
    // next function, or padding no sized symbol covers).
    int probed = 0;
    int special = 0;
    for (size_t i = 0; i < symbols.size(); ++i)
    {
        const Symbol& s = symbols[i];
        const bool alias = (i > 0 && symbols[i - 1].start == s.start) ||
                           (i + 1 < symbols.size() && symbols[i + 1].start == s.start);
        const bool folded = s.name.find(".part.") != std::string::npos || s.name.starts_with("_ZTh") ||
                            s.name.starts_with("_ZTv");
        const bool cold = s.name.find(".cold") != std::string::npos;
        // libdwfl's search walks the whole table: a spread of the rest.
        if (!folded && !alias && !cold && i % 31 != 0)
            continue;
        special += folded || alias || cold;
        for (Dwarf_Addr at : {s.start, s.start + s.size / 2, s.start + s.size - 1, s.start + s.size})
        {
            ++probed;
            EXPECT_EQ(Text(pravik::NativeSymbolName(reinterpret_cast<void*>(at))),
                      Text(dwfl_module_addrname(module, at)))
                << "at 0x" << std::hex << at << " in " << s.name;
        }
    }
    EXPECT_GT(probed, 100);
    EXPECT_GT(special, 0);

    EXPECT_EQ(Text(pravik::NativeSymbolName(here)),
              Text(dwfl_module_addrname(module, reinterpret_cast<Dwarf_Addr>(here))));
    EXPECT_NE(std::strstr(Text(pravik::NativeSymbolName(here)).c_str(), "InThisProgram"), nullptr);
    // No module holds the first page.
    EXPECT_EQ(pravik::NativeSymbolName(reinterpret_cast<void*>(16)), nullptr);
}

} // namespace NativeSymbolTests
