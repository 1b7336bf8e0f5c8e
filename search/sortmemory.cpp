#include "search/sortmemory.h"

#include "platform/pagemapping.h"

#include <cstdint>
#include <new>

namespace velkan::search {

namespace {

// A large page, and the least worth mapping: below it the heap serves without new pages.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

} // namespace

SortMemory::SortMemory(std::size_t bytes)
{
    if (bytes < kLargePage) {
        m_block = ::operator new(bytes == 0 ? 1 : bytes);
        m_data = m_block;
        return;
    }
    // One large page more than asked, so that the data can start on a large page's boundary.
    const std::size_t wanted = (bytes + kLargePage - 1) / kLargePage * kLargePage + kLargePage;
    void* block = platform::MapPages(wanted);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    m_block = block;
    m_mappedBytes = wanted;
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    m_data = reinterpret_cast<void*>((address + kLargePage - 1) & ~(kLargePage - 1));
    platform::PreferLargePages(m_data, wanted - kLargePage);
    platform::FaultIn(m_data, wanted - kLargePage);
}

SortMemory::~SortMemory()
{
    if (m_mappedBytes != 0) {
        platform::UnmapPages(m_block, m_mappedBytes);
    } else {
        ::operator delete(m_block);
    }
}

} // namespace velkan::search
