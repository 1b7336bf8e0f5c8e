/*
 * Finds the module containing this code from a function's address, and keeps an atomic count of
 * the holders that need the module loaded; ModuleInUse reports whether that count is nonzero.
 */
#include "windows/control/thismodule.h"

#include <atomic>

namespace velkan::windows {

namespace {

std::atomic<long> g_locks{0};

} // namespace

HINSTANCE ThisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

void LockModule()
{
    ++g_locks;
}

void UnlockModule()
{
    --g_locks;
}

bool ModuleInUse()
{
    return g_locks.load() != 0;
}

} // namespace velkan::windows
