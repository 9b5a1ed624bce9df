#include "core/io/BlockMemory.h"

#include <algorithm>
#include <cstddef>
#include <new>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace tamsel {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Blocks from the heap, each asked to be backed by large pages where the
// system offers them on request (Linux's transparent huge pages).
class LargePageBlocks final : public std::pmr::memory_resource {
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        const std::size_t size = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        void* block = ::operator new (size, std::align_val_t{std::max(alignment, kLargePage)});
#if defined(MADV_HUGEPAGE)
        ::madvise(block, size, MADV_HUGEPAGE); // a hint; without it, small pages
#endif
        return block;
    }
    void do_deallocate(void* block, std::size_t, std::size_t alignment) override {
        ::operator delete (block, std::align_val_t{std::max(alignment, kLargePage)});
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }
};

// The blocks are a base of their own, made before the buffer taking from
// them and gone after it has given them all back.
struct Blocks {
    LargePageBlocks blocks;
};

class BulkMemory final : private Blocks, public std::pmr::monotonic_buffer_resource {
public:
    BulkMemory() : monotonic_buffer_resource(kLargePage, &blocks) {}
};

} // namespace

std::unique_ptr<std::pmr::memory_resource> MakeBulkMemory() {
    return std::make_unique<BulkMemory>();
}

} // namespace tamsel
