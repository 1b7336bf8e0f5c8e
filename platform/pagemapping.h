#pragma once

#include <cstddef>

// Memory taken straight from the system in whole pages and given straight back: for large
// buffers that come and go, which the heap would keep.
namespace velkan::platform {

// Zeroed pages for bytes, or null when the system has none.
[[nodiscard]] void* MapPages(std::size_t bytes);
void UnmapPages(void* block, std::size_t bytes);
// Asks for large pages where the system gives them only on request; a refusal leaves ordinary ones.
void PreferLargePages(void* block, std::size_t bytes);
// Faults the pages in now, in one call: two threads faulting the same mapping page by page
// wait on each other. Where the system cannot, the pages come on first touch.
void FaultIn(void* block, std::size_t bytes);

} // namespace velkan::platform
