/*
 * Maps private anonymous read-write pages with mmap and returns them with munmap. madvise asks for
 * huge pages and for prefaulting, and its result is ignored.
 */
#include "platform/pagemapping.h"

#include <sys/mman.h>

namespace velkan::platform {

void* MapPages(std::size_t bytes)
{
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED rather than null.
    return block == MAP_FAILED ? nullptr : block;
}

void UnmapPages(void* block, std::size_t bytes)
{
    ::munmap(block, bytes);
}

void PreferLargePages(void* block, std::size_t bytes)
{
    ::madvise(block, bytes, MADV_HUGEPAGE);
}

void FaultIn(void* block, std::size_t bytes)
{
    ::madvise(block, bytes, MADV_POPULATE_WRITE);
}

} // namespace velkan::platform
