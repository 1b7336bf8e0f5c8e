#include "platform/pagemapping.h"

#include <windows.h>

namespace velkan::platform {

void* MapPages(std::size_t bytes)
{
    return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void UnmapPages(void* block, std::size_t)
{
    ::VirtualFree(block, 0, MEM_RELEASE);
}

// Large pages come on Windows only with a privilege an ordinary user lacks, and only at
// allocation: ordinary pages it is.
void PreferLargePages(void*, std::size_t) {}

// Committed pages come on first touch.
void FaultIn(void*, std::size_t) {}

} // namespace velkan::platform
