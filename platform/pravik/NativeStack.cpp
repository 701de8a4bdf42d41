#include "platform/pravik/NativeStack.h"

#include <cxxabi.h>
#include <dwarf.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace pravik
{

namespace
{

// ---- from C++ names to registered methods -------------------------------------

// "List`1" -> "List"; "Foo<int>" -> "Foo".
std::string WithoutGenericMarks(std::string_view name)
{
    std::string out;
    int depth = 0;
    for (size_t i = 0; i < name.size(); ++i)
    {
        char c = name[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (depth == 0 && c == '`')
        {
            while (i + 1 < name.size() && name[i + 1] >= '0' && name[i + 1] <= '9')
                ++i;
        }
        else if (depth == 0)
            out += c;
    }
    return out;
}

// The C++ scope a class's members live in, outermost namespace first, as
// the classes are declared: namespaces mirror the managed ones.
std::string NestedPath(ClassInfo* klass)
{
    std::string name = WithoutGenericMarks(klass->decl.name);
    ClassInfo* outer = Linked(klass)->declaringType;
    return outer ? NestedPath(outer) + "::" + name : name;
}

std::string OutermostNamespace(ClassInfo* klass)
{
    while (ClassInfo* outer = Linked(klass)->declaringType)
        klass = outer;
    std::string ns = klass->decl.nameSpace;
    std::string out;
    for (char c : ns)
    {
        if (c == '.')
            out += "::";
        else
            out += c;
    }
    return out;
}

struct MethodIndex
{
    // "Class::Method" (innermost class name) -> candidates.
    std::unordered_map<std::string, std::vector<const MethodInfo*>> byName;
    size_t classCount = 0;
};

void AddClass(ClassInfo* klass, void* user)
{
    auto* index = static_cast<MethodIndex*>(user);
    ++index->classCount;
    if (klass->shape.kind == ClassKind::Array || klass->shape.kind == ClassKind::GenericParameter)
        return;
    Linked(klass);
    std::string className = WithoutGenericMarks(klass->decl.name);
    for (const MethodInfo& m : klass->decl.methods)
    {
        std::string method = std::strcmp(m.name, ".ctor") == 0 ? "Ctor" : m.name;
        index->byName[className + "::" + method].push_back(&m);
    }
}

size_t CountClasses()
{
    size_t count = 0;
    ForEachClass([](ClassInfo*, void* user) { ++*static_cast<size_t*>(user); }, &count);
    return count;
}

std::mutex g_IndexMutex;
std::unique_ptr<MethodIndex> g_Index;

// The qualifier a candidate's class must have: its namespace and enclosing
// classes. A class of the global managed namespace may sit in any C++
// namespace (the game's, a test's, an anonymous one).
bool QualifierMatches(const std::string& qualifier, ClassInfo* klass)
{
    std::string ns = OutermostNamespace(klass);
    std::string nested = NestedPath(klass);
    if (!ns.empty())
        return qualifier == ns + "::" + nested;
    return qualifier == nested ||
           (qualifier.size() > nested.size() + 2 &&
            qualifier.compare(qualifier.size() - nested.size() - 2, std::string::npos, "::" + nested) == 0);
}

// Splits "R Ns::Class::Method<T>(A, B) const" into the qualified name without
// template arguments and the number of parameters; false for what cannot be
// a managed method (lambdas, thunks, plain C names).
bool SplitDemangled(std::string_view text, std::string& qualified, int& paramCount)
{
    if (text.find("{lambda") != std::string_view::npos || text.find("thunk") != std::string_view::npos)
        return false;
    size_t end = text.rfind(')');
    if (end == std::string_view::npos)
        return false;
    int depth = 0;
    size_t open = std::string_view::npos;
    for (size_t i = end + 1; i-- > 0;)
    {
        char c = text[i];
        if (c == ')')
            ++depth;
        else if (c == '(' && --depth == 0)
        {
            open = i;
            break;
        }
    }
    if (open == std::string_view::npos)
        return false;
    std::string_view params = text.substr(open + 1, end - open - 1);
    paramCount = 0;
    if (!params.empty() && params != "void")
    {
        paramCount = 1;
        int nesting = 0;
        for (char c : params)
        {
            if (c == '<' || c == '(')
                ++nesting;
            else if (c == '>' || c == ')')
                --nesting;
            else if (c == ',' && nesting == 0)
                ++paramCount;
        }
    }
    // The name runs back to a top-level space (after a return type) or the start.
    std::string_view head = text.substr(0, open);
    size_t start = 0;
    depth = 0;
    for (size_t i = head.size(); i-- > 0;)
    {
        char c = head[i];
        if (c == '>')
            ++depth;
        else if (c == '<')
            --depth;
        else if (c == ' ' && depth == 0 && head.substr(0, i).find("(anonymous") == std::string_view::npos)
        {
            start = i + 1;
            break;
        }
    }
    qualified = WithoutGenericMarks(head.substr(start));
    const std::string anonymous = "(anonymous namespace)::";
    for (size_t at; (at = qualified.find(anonymous)) != std::string::npos;)
        qualified.erase(at, anonymous.size());
    return qualified.find("::") != std::string::npos;
}

const MethodInfo* Lookup(MethodIndex& index, const std::string& qualified, int paramCount)
{
    size_t methodAt = qualified.rfind("::");
    std::string qualifier = qualified.substr(0, methodAt);
    size_t classAt = qualifier.rfind("::");
    std::string key = (classAt == std::string::npos ? qualifier : qualifier.substr(classAt + 2)) +
                      qualified.substr(methodAt);
    auto it = index.byName.find(key);
    if (it == index.byName.end())
        return nullptr;
    const MethodInfo* first = nullptr;
    for (const MethodInfo* m : it->second)
    {
        if (!QualifierMatches(qualifier, m->klass))
            continue;
        if (m->paramCount == paramCount)
            return m;
        if (!first)
            first = m;
    }
    return first;
}

// ---- debugging information ------------------------------------------------------

struct DebugInfo
{
    Dwfl* dwfl = nullptr;
    bool ready = false;
};

const Dwfl_Callbacks kCallbacks = {
    .find_elf = dwfl_linux_proc_find_elf,
    .find_debuginfo = dwfl_standard_find_debuginfo,
    .section_address = nullptr,
    .debuginfo_path = nullptr,
};

std::mutex g_DebugMutex;
DebugInfo g_Debug;
// Address -> its frames (innermost first), each resolved once.
std::unordered_map<uintptr_t, std::vector<ManagedFrame>> g_Resolved;

// A module's sized symbols in address order. libdwfl finds the
// symbol at an address by walking the module's whole symbol table each time:
// in a program of 150,000 symbols those walks were more than half of what a
// process's first stack traces cost. Indexed once, each lookup is a search.
struct FunctionSymbols
{
    struct Entry
    {
        Dwarf_Addr start;
        Dwarf_Addr end;
        const char* name; // owned by the module
        int rank;         // the binding libdwfl prefers: global, weak, local
        int order;        // place in the symbol table, for equal ranks
    };
    std::vector<Entry> entries;
};
std::unordered_map<Dwfl_Module*, FunctionSymbols> g_Symbols;

int BindingRank(unsigned char info)
{
    switch (GELF_ST_BIND(info))
    {
    case STB_GLOBAL:
        return 3;
    case STB_GNU_UNIQUE:
        return 2;
    case STB_WEAK:
        return 1;
    default:
        return 0;
    }
}

const FunctionSymbols& SymbolsOf(Dwfl_Module* module)
{
    auto it = g_Symbols.find(module);
    if (it != g_Symbols.end())
        return it->second;
    FunctionSymbols symbols;
    const int count = dwfl_module_getsymtab(module);
    for (int i = 1; i < count; ++i)
    {
        GElf_Sym symbol;
        GElf_Addr address = 0;
        GElf_Word section = 0;
        Elf* elf = nullptr;
        Dwarf_Addr bias = 0;
        const char* name = dwfl_module_getsym_info(module, i, &symbol, &address, &section, &elf, &bias);
        const int type = GELF_ST_TYPE(symbol.st_info);
        if (name == nullptr || *name == '\0' || symbol.st_size == 0 || section == SHN_UNDEF ||
            type == STT_SECTION || type == STT_FILE || type == STT_TLS)
            continue;
        symbols.entries.push_back({address, address + symbol.st_size, name, BindingRank(symbol.st_info), i});
    }
    std::sort(symbols.entries.begin(), symbols.entries.end(),
              [](const auto& a, const auto& b)
              { return a.start != b.start ? a.start < b.start : a.order < b.order; });
    return g_Symbols.emplace(module, std::move(symbols)).first->second;
}

// The name of the symbol at an address, as dwfl_module_addrname gives it.
// The index answers for an address inside the last symbol that starts at or
// before it (of several at one address, the best bound, then the
// first in the table); anything else, such as an address between functions
// or in a symbol that encloses another, is asked of libdwfl itself.
const char* FunctionSymbolName(Dwfl_Module* module, Dwarf_Addr address)
{
    const auto& entries = SymbolsOf(module).entries;
    auto after = std::upper_bound(entries.begin(), entries.end(), address,
                                  [](Dwarf_Addr a, const FunctionSymbols::Entry& e) { return a < e.start; });
    if (after != entries.begin())
    {
        const Dwarf_Addr start = std::prev(after)->start;
        const FunctionSymbols::Entry* best = nullptr;
        bool covered = true;
        for (auto it = std::prev(after);; --it)
        {
            if (address >= it->end)
                covered = false;
            else if (best == nullptr || it->rank > best->rank ||
                     (it->rank == best->rank && it->order < best->order))
                best = &*it;
            if (it == entries.begin() || std::prev(it)->start != start)
                break;
        }
        if (best != nullptr && covered)
            return best->name;
    }
    return dwfl_module_addrname(module, address);
}

Dwfl* OpenDebugInfo()
{
    if (!g_Debug.ready)
    {
        g_Debug.ready = true;
        g_Debug.dwfl = dwfl_begin(&kCallbacks);
        if (g_Debug.dwfl)
        {
            dwfl_report_begin(g_Debug.dwfl);
            if (dwfl_linux_proc_report(g_Debug.dwfl, getpid()) != 0 ||
                dwfl_report_end(g_Debug.dwfl, nullptr, nullptr) != 0)
            {
                dwfl_end(g_Debug.dwfl);
                g_Debug.dwfl = nullptr;
            }
        }
    }
    return g_Debug.dwfl;
}

std::string Demangle(const char* mangled)
{
    if (!mangled)
        return {};
    int status = 0;
    char* text = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (status != 0 || !text)
        return {};
    std::string out = text;
    std::free(text);
    return out;
}

const char* LinkageName(Dwarf_Die* die)
{
    Dwarf_Attribute attribute;
    if (dwarf_attr_integrate(die, DW_AT_linkage_name, &attribute) ||
        dwarf_attr_integrate(die, DW_AT_MIPS_linkage_name, &attribute))
        return dwarf_formstring(&attribute);
    return nullptr;
}

const char* CallFile(Dwarf_Die* cu, Dwarf_Die* inlined)
{
    Dwarf_Attribute attribute;
    Dwarf_Word index = 0;
    Dwarf_Files* files = nullptr;
    size_t count = 0;
    if (!dwarf_attr(inlined, DW_AT_call_file, &attribute) || dwarf_formudata(&attribute, &index) != 0 ||
        dwarf_getsrcfiles(cu, &files, &count) != 0 || index >= count)
        return nullptr;
    return dwarf_filesrc(files, index, nullptr, nullptr);
}

int32_t CallLine(Dwarf_Die* inlined)
{
    Dwarf_Attribute attribute;
    Dwarf_Word line = 0;
    if (!dwarf_attr(inlined, DW_AT_call_line, &attribute) || dwarf_formudata(&attribute, &line) != 0)
        return 0;
    return static_cast<int32_t>(line);
}

const MethodInfo* MethodForMangled(const char* mangled)
{
    std::string demangled = Demangle(mangled);
    return demangled.empty() ? nullptr : FindMethodForNativeName(demangled.c_str());
}

// Every frame at one address: the inlined calls first, then the function.
void ResolveAddress(Dwfl* dwfl, uintptr_t address, bool isReturnAddress, std::vector<ManagedFrame>& out)
{
    // A return address lies after its call, which may end the function.
    Dwarf_Addr pc = isReturnAddress ? address - 1 : address;
    Dwfl_Module* module = dwfl_addrmodule(dwfl, pc);
    if (!module)
        return;
    Dwarf_Addr bias = 0;
    Dwarf_Die* cu = dwfl_module_addrdie(module, pc, &bias);
    std::string file;
    int32_t line = 0;
    if (Dwfl_Line* source = dwfl_module_getsrc(module, pc))
    {
        int lineNumber = 0;
        if (const char* name = dwfl_lineinfo(source, nullptr, &lineNumber, nullptr, nullptr, nullptr))
            file = name;
        line = lineNumber;
    }
    // The scopes at an address give the innermost function; an inlined
    // call's physical parents (the function it was inlined into, and so on)
    // come from the scopes of the inlined call's own entry.
    Dwarf_Die* scopes = nullptr;
    int scopeCount = cu ? dwarf_getscopes(cu, pc - bias, &scopes) : 0;
    bool sawFunction = false;
    const size_t firstFrame = out.size();
    int i = 0;
    while (i < scopeCount && !sawFunction)
    {
        int tag = dwarf_tag(&scopes[i]);
        if (tag != DW_TAG_inlined_subroutine && tag != DW_TAG_subprogram)
        {
            ++i;
            continue;
        }
        const MethodInfo* method = MethodForMangled(LinkageName(&scopes[i]));
        uint32_t offset = 0;
        Dwarf_Addr low = 0;
        if (tag == DW_TAG_subprogram && dwarf_lowpc(&scopes[i], &low) == 0)
            offset = static_cast<uint32_t>(pc + (isReturnAddress ? 1 : 0) - bias - low);
        // A part the compiler split off a function, and the thunk that
        // adjusts the receiver of an interface call, are called on the way to
        // the function whose frame follows: one frame, not two.
        const char* symbol = tag == DW_TAG_subprogram ? FunctionSymbolName(module, pc) : nullptr;
        bool passThrough = symbol != nullptr &&
                           (std::strstr(symbol, ".part.") != nullptr ||
                            std::strncmp(symbol, "_ZTh", 4) == 0 || std::strncmp(symbol, "_ZTv", 4) == 0);
        // The compiler may inline a method into its own out-of-line copy (a
        // speculative devirtualisation): that is one call, not two.
        if (method && out.size() > firstFrame && out.back().method == method && out.back().inlined)
            out.pop_back();
        if (method && !passThrough)
            out.push_back({method, file, line, offset, tag == DW_TAG_inlined_subroutine});
        if (tag == DW_TAG_subprogram)
        {
            sawFunction = true;
            break;
        }
        // The caller's position is the inlined call's site.
        const char* callFile = CallFile(cu, &scopes[i]);
        file = callFile ? callFile : "";
        line = CallLine(&scopes[i]);
        Dwarf_Die* parents = nullptr;
        int parentCount = dwarf_getscopes_die(&scopes[i], &parents);
        std::free(scopes);
        scopes = parents;
        scopeCount = parentCount;
        i = 1; // element 0 is the inlined call itself
    }
    std::free(scopes);
    if (!sawFunction)
    {
        // No debugging information for it: the symbol table's name, no position.
        if (const MethodInfo* method = MethodForMangled(FunctionSymbolName(module, pc)))
            out.push_back({method, {}, 0, 0, false});
    }
}

} // namespace

int CaptureNativeStack(void** addresses, int capacity)
{
    void* buffer[256];
    int limit = capacity + 1 < 256 ? capacity + 1 : 256;
    int count = backtrace(buffer, limit);
    int stored = 0;
    for (int i = 1; i < count && stored < capacity; ++i)
        addresses[stored++] = buffer[i];
    return stored;
}

const MethodInfo* FindMethodForNativeName(const char* demangledName)
{
    std::string qualified;
    int paramCount = 0;
    if (!demangledName || !SplitDemangled(demangledName, qualified, paramCount))
        return nullptr;
    std::lock_guard<std::mutex> lock(g_IndexMutex);
    if (!g_Index)
    {
        g_Index = std::make_unique<MethodIndex>();
        ForEachClass(&AddClass, g_Index.get());
    }
    const MethodInfo* found = Lookup(*g_Index, qualified, paramCount);
    if (!found && CountClasses() != g_Index->classCount)
    {
        // Classes registered since the index was made (a library's late start-up).
        g_Index = std::make_unique<MethodIndex>();
        ForEachClass(&AddClass, g_Index.get());
        found = Lookup(*g_Index, qualified, paramCount);
    }
    return found;
}

const char* NativeSymbolName(const void* address)
{
    std::lock_guard<std::mutex> lock(g_DebugMutex);
    Dwfl* dwfl = OpenDebugInfo();
    const auto pc = reinterpret_cast<Dwarf_Addr>(address);
    Dwfl_Module* module = dwfl ? dwfl_addrmodule(dwfl, pc) : nullptr;
    return module ? FunctionSymbolName(module, pc) : nullptr;
}

void ResolveManagedFrames(void* const* addresses, int count, bool withFileInfo,
                          std::vector<ManagedFrame>& out)
{
    std::lock_guard<std::mutex> lock(g_DebugMutex);
    Dwfl* dwfl = OpenDebugInfo();
    if (!dwfl)
        return;
    for (int i = 0; i < count; ++i)
    {
        auto address = reinterpret_cast<uintptr_t>(addresses[i]);
        auto it = g_Resolved.find(address);
        if (it == g_Resolved.end())
        {
            std::vector<ManagedFrame> frames;
            ResolveAddress(dwfl, address, true, frames);
            it = g_Resolved.emplace(address, std::move(frames)).first;
        }
        for (const ManagedFrame& frame : it->second)
        {
            out.push_back(frame);
            if (!withFileInfo)
            {
                out.back().file.clear();
                out.back().line = 0;
            }
        }
    }
}

std::string FormatNativeFrame(const ManagedFrame& frame)
{
    const MethodInfo* m = frame.method;
    char name[512] = "";
    AppendTypeName(&m->klass->byval, name, sizeof(name), '+');
    std::string text = std::string("  ") + kFramePrefix + name + ":" + m->name + " (";
    for (int32_t i = 0; i < m->paramCount; ++i)
    {
        const TypeInfo* type = m->params[i]();
        if (i > 0)
            text += ", ";
        text += type->klass->decl.name;
        if (type->byRef)
            text += '&';
    }
    text += ")";
    if (frame.inlined)
        text += kInlinedMark;
    char offset[32];
    std::snprintf(offset, sizeof(offset), "%s%x%s", kOffsetOpener, frame.offset, kOffsetCloser);
    text += offset;
    if (!frame.file.empty())
        text += kFileMarker + frame.file + ":" + std::to_string(frame.line);
    return text;
}

} // namespace pravik
