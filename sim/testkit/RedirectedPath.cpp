/*
 * Keeps one process-wide table from fixed path to scratch path, filled and emptied by
 * RedirectedPath's constructor and destructor under one mutex. The interposed open, open64, fopen
 * and fopen64 look their path up in it and then call the next definition found with
 * dlsym(RTLD_NEXT). An atomic copy of the table's size lets every call skip the lock while nothing
 * is redirected. Only the exact string matches, so a relative or differently spelled path is not
 * redirected.
 */
#include "sim/testkit/RedirectedPath.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <mutex>

namespace tp::testkit {

namespace {

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

std::map<std::string, std::string>& redirections()
{
    static std::map<std::string, std::string> table;
    return table;
}

std::atomic<int> g_redirections{0};  // lets every other open skip the table

// The path to open for `path`: its scratch file (kept in `storage`) or `path` itself.
const char* target(const char* path, std::string& storage)
{
    // A null path is handed on unchanged.
    if (path == nullptr || g_redirections.load() == 0)
        return path;
    std::lock_guard<std::mutex> g(lock());
    auto it = redirections().find(path);
    if (it == redirections().end())
        return path;
    // Copied into the caller's string so the pointer stays valid after the lock is released, even
    // if the entry is erased meanwhile.
    storage = it->second;
    return storage.c_str();
}

template <class Fn>
Fn realCall(const char* name)
{
    // RTLD_NEXT finds the next definition after this object's in lookup order, so the wrappers do
    // not call themselves.
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

mode_t modeArgument(int flags, va_list ap)
{
    // O_TMPFILE includes the O_DIRECTORY bit, so it is tested as a whole mask. Only with O_CREAT
    // or O_TMPFILE does a caller pass a mode, read as unsigned int because variadic arguments are
    // promoted.
    const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    return creates ? static_cast<mode_t>(va_arg(ap, unsigned int)) : 0;
}

using Open = int (*)(const char*, int, ...);
using Fopen = FILE* (*)(const char*, const char*);

}  // namespace

RedirectedPath::RedirectedPath(std::string fixedPath, std::string scratchPath)
    : m_fixed(std::move(fixedPath)), m_scratch(std::move(scratchPath))
{
    std::lock_guard<std::mutex> g(lock());
    // Registering the same fixed path twice replaces its scratch path, and the first destructor
    // then removes the entry for both.
    redirections()[m_fixed] = m_scratch;
    g_redirections = static_cast<int>(redirections().size());
}

RedirectedPath::~RedirectedPath()
{
    std::lock_guard<std::mutex> g(lock());
    redirections().erase(m_fixed);
    g_redirections = static_cast<int>(redirections().size());
}

}  // namespace tp::testkit

extern "C" int open(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = tp::testkit::modeArgument(flags, ap);
    va_end(ap);
    // Resolved once, on the first call; the initialisation of a function-local static is
    // thread-safe.
    static const tp::testkit::Open real = tp::testkit::realCall<tp::testkit::Open>("open");
    std::string storage;
    // storage lives until real() returns, keeping a redirected path valid for the call.
    return real(tp::testkit::target(path, storage), flags, mode);
}

extern "C" int open64(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = tp::testkit::modeArgument(flags, ap);
    va_end(ap);
    static const tp::testkit::Open real = tp::testkit::realCall<tp::testkit::Open>("open64");
    std::string storage;
    return real(tp::testkit::target(path, storage), flags, mode);
}

extern "C" FILE* fopen(const char* __restrict path, const char* __restrict mode)
{
    static const tp::testkit::Fopen real = tp::testkit::realCall<tp::testkit::Fopen>("fopen");
    std::string storage;
    return real(tp::testkit::target(path, storage), mode);
}

extern "C" FILE* fopen64(const char* __restrict path, const char* __restrict mode)
{
    static const tp::testkit::Fopen real = tp::testkit::realCall<tp::testkit::Fopen>("fopen64");
    std::string storage;
    return real(tp::testkit::target(path, storage), mode);
}
