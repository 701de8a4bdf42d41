// Lifecycle, domain, thread attachment and the internal-call registry.
#define GC_THREADS 1
// Both macros must be set before gc.h is included. This one keeps the header from replacing the
// pthread calls with the collector's own wrappers, so threads are registered by hand in
// pravik_thread_attach.
#define GC_NO_THREAD_REDIRECTS 1
#include "platform/pravik/Runtime.h"

#include <gc/gc.h>
#include <pthread.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "platform/pravik/Exception.h"
#include "platform/pravik/Gc.h"
#include "platform/pravik/InternalCalls.h"
#include "platform/pravik/Pravik.h"

namespace pravik
{

namespace
{

std::vector<std::string>& Arguments()
{
    // Built on first use, so code that runs during static initialisation finds it constructed.
    static std::vector<std::string> a;
    return a;
}
std::string& ConfigDir()
{
    static std::string s;
    return s;
}
std::string& DataDir()
{
    static std::string s;
    return s;
}
std::atomic<bool> g_initialized{false};
std::mutex g_lifecycleMutex;

DomainInfo* RootDomain(const char* name)
{
    // Only the first call in the process sets the name: if pravik_domain_get runs before
    // pravik_init, the default name stays. The domain is not freed.
    static DomainInfo* domain = new DomainInfo{name ? name : "PRAVIK Root Domain"};
    return domain;
}

thread_local ThreadInfo* t_thread = nullptr;

// A thread that ends while attached is detached on its way out: the
// collector must not look for the stack of a thread that is gone.
struct DetachAtExit
{
    ~DetachAtExit()
    {
        if (t_thread)
            pravik_thread_detach(t_thread);
    }
};
// Naming this object in pravik_thread_attach is what makes the thread run its destructor at exit.
thread_local DetachAtExit t_detachAtExit;

} // namespace

// Hands out the live list, not a copy: a later pravik_set_commandline_arguments clears it, and
// references to its elements end there.
const std::vector<std::string>& CommandLineArguments()
{
    return Arguments();
}
const std::string& ConfigDirectory()
{
    return ConfigDir();
}
const std::string& DataDirectory()
{
    return DataDir();
}
bool IsRuntimeInitialized()
{
    return g_initialized.load();
}

} // namespace pravik

using namespace pravik;

void pravik_set_commandline_arguments(int argc, const char* const* argv)
{
    std::lock_guard lock(g_lifecycleMutex);
    Arguments().clear();
    // A null entry becomes an empty string, so positions still match argv. A null argv with argc 3
    // gives three empty strings.
    for (int i = 0; i < argc; ++i)
        Arguments().emplace_back(argv && argv[i] ? argv[i] : "");
}

void pravik_set_config_dir(const char* path)
{
    std::lock_guard lock(g_lifecycleMutex);
    ConfigDir() = path ? path : "";
}

void pravik_set_data_dir(const char* path)
{
    std::lock_guard lock(g_lifecycleMutex);
    DataDir() = path ? path : "";
}

PravikDomain* pravik_init(const char* rootDomainName)
{
    {
        std::lock_guard lock(g_lifecycleMutex);
        if (!g_initialized.load())
        {
            // Only character classification follows the environment: number
            // formatting and parsing across the process keep the '.' separator.
            std::setlocale(LC_CTYPE, "");
            gc::EnsureInit();
            RootDomain(rootDomainName);
            // Set last, so whoever reads true finds the collector and the root domain ready.
            g_initialized.store(true);
        }
    }
    // The exception raised on exhaustion is made now, while memory is there.
    PrepareOutOfMemory();
    // Outside the first-time block: a later call from another thread skips the set-up but still
    // attaches that thread.
    pravik_thread_attach(RootDomain(rootDomainName));
    return RootDomain(rootDomainName);
}

void pravik_shutdown()
{
    std::lock_guard lock(g_lifecycleMutex);
    if (!g_initialized.load())
        return;
    // Only the flag is reset. The domain, the registered calls and thread attachments stay, and a
    // later pravik_init can set the flag again.
    gc::Collect();
    g_initialized.store(false);
}

const char* pravik_get_runtime_version()
{
    return "v2.0.50727";
}

PravikDomain* pravik_domain_get()
{
    return RootDomain(nullptr);
}

PravikAssembly* pravik_domain_assembly_open(PravikDomain*, const char* assemblyName)
{
    return FindImage(assemblyName);
}

PravikImage* pravik_assembly_get_image(PravikAssembly* assembly)
{
    // An assembly and its image are the same record here.
    return assembly;
}
PravikImage* pravik_get_corlib()
{
    return CorlibImage();
}
const char* pravik_image_get_name(PravikImage* image)
{
    return image ? image->name : nullptr;
}
void pravik_free(void* p)
{
    // Takes memory from the malloc family only, not collector memory.
    std::free(p);
}

// ---- threads -------------------------------------------------------------------

PravikThread* pravik_thread_current()
{
    return t_thread;
}

PravikThread* pravik_thread_attach(PravikDomain* domain)
{
    // Attaching again returns the existing record and ignores the domain passed.
    if (t_thread)
        return t_thread;
    (void)&t_detachAtExit;
    gc::EnsureInit();
    bool registered = false;
    // If the collector already knows the thread, `registered` stays false and detaching leaves
    // that registration to whoever made it.
    if (!GC_thread_is_registered())
    {
        GC_stack_base base;
        if (GC_get_stack_base(&base) == GC_SUCCESS && GC_register_my_thread(&base) == GC_SUCCESS)
        {
            registered = true;
        }
    }
    // Thread records are native memory: they hold no managed references.
    t_thread = new ThreadInfo{domain ? domain : pravik_domain_get(),
                              static_cast<unsigned long>(pthread_self()), true, registered};
    gc::AttachThreadCache();
    return t_thread;
}

void pravik_thread_detach(PravikThread* thread)
{
    if (!thread || thread != t_thread)
        return; // a thread detaches itself only
    thread->attached = false;
    // The cache is given up while the collector still knows this thread, the reverse of the order
    // in attach.
    gc::DetachThreadCache();
    if (thread->registeredWithCollector)
        GC_unregister_my_thread();
    // Cleared so that DetachAtExit does not detach a second time.
    t_thread = nullptr;
    delete thread;
}

// ---- internal calls -------------------------------------------------------------

namespace
{

struct InternalCalls
{
    std::shared_mutex mutex;
    // The transparent comparison lets a string_view be looked up without building a std::string.
    std::map<std::string, const void*, std::less<>> byName;
};
InternalCalls& Calls()
{
    static InternalCalls* calls = new InternalCalls(); // lives until exit, never destroyed
    return *calls;
}

} // namespace

void pravik_add_internal_call(const char* name, const void* function)
{
    if (!name)
        return;
    InternalCalls& c = Calls();
    std::unique_lock lock(c.mutex);
    // Adding a name again replaces its function.
    c.byName[name] = function;
}

const void* pravik_resolve_internal_call(const char* name)
{
    if (!name)
        return nullptr;
    InternalCalls& c = Calls();
    std::shared_lock lock(c.mutex);
    std::string_view full(name);
    if (auto it = c.byName.find(full); it != c.byName.end())
        return it->second;
    // The full name was tried first, so an overload registered with its signature wins. Otherwise
    // "A::B(int)" falls back to "A::B".
    size_t paren = full.find('(');
    if (paren == std::string_view::npos)
        return nullptr;
    auto it = c.byName.find(full.substr(0, paren));
    return it != c.byName.end() ? it->second : nullptr;
}

namespace pravik
{

const void* ResolveInternalCallOrThrow(const char* fullName)
{
    const void* fn = pravik_resolve_internal_call(fullName);
    // A name registered with a null function counts as missing too.
    if (!fn)
        ThrowMissingMethod(fullName);
    return fn;
}

} // namespace pravik
