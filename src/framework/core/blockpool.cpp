#include "blockpool.h"

#include "prefetch.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace blockpool {
namespace {

constexpr size_t kGranularity = alignof(std::max_align_t);
constexpr size_t kClasses = kMaxBlockSize / kGranularity;
constexpr size_t kBlocksPerSlab = 64;
constexpr size_t kCacheLine = 64;

struct FreeBlock
{
    FreeBlock* next;
};

struct Pool;

// Before each block: the pool it belongs to, padded to keep the block aligned.
struct alignas(std::max_align_t) BlockHeader
{
    Pool* pool;
};

struct alignas(64) Pool
{
    explicit Pool(size_t blockSize) : blockSize(blockSize) {}

    void* take()
    {
        if (!ownFree)
            ownFree = returned.exchange(nullptr, std::memory_order_acquire);
        if (!ownFree)
            carveSlab();
        FreeBlock* block = ownFree;
        ownFree = block->next;
        // The next block was most likely released on another core: its
        // first two lines are asked for now.
        if (ownFree) {
            prefetchForWrite(ownFree);
            if (blockSize > kCacheLine - sizeof(BlockHeader))
                prefetchForWrite(reinterpret_cast<std::byte*>(ownFree) + kCacheLine);
        }
        return block;
    }

    void giveBackOwn(void* block)
    {
        auto* free = static_cast<FreeBlock*>(block);
        free->next = ownFree;
        ownFree = free;
    }

    // `first` … `last`: blocks linked through `next`, released elsewhere.
    void giveBackFromElsewhere(FreeBlock* first, FreeBlock* last)
    {
        last->next = returned.load(std::memory_order_relaxed);
        while (!returned.compare_exchange_weak(last->next, first, std::memory_order_release, std::memory_order_relaxed)) {}
    }

    void carveSlab()
    {
        const size_t stride = sizeof(BlockHeader) + blockSize;
        // On a cache line's start, so that blocks of a multiple of its size
        // each take whole lines.
        auto* slab = static_cast<std::byte*>(::operator new(stride* kBlocksPerSlab, std::align_val_t(kCacheLine)));
        slabs.push_back(slab);
        for (size_t i = kBlocksPerSlab; i-- > 0;) {
            std::byte* at = slab + i * stride;
            reinterpret_cast<BlockHeader*>(at)->pool = this;
            giveBackOwn(at + sizeof(BlockHeader));
        }
    }

    const size_t blockSize;
    // Only the owning thread touches these.
    FreeBlock* ownFree = nullptr;
    std::vector<std::byte*> slabs;
    // Blocks released on other threads, newest first.
    alignas(64) std::atomic<FreeBlock*> returned{nullptr};
};

// The pools of ended threads, per size class, kept for the threads to come.
struct Orphans
{
    std::mutex mutex;
    std::array<std::vector<Pool*>, kClasses> pools;
};

// Never destroyed: blocks may be released during the exit of the program.
Orphans& orphans()
{
    static Orphans* const instance = new Orphans;
    return *instance;
}

Pool* adoptOrMake(size_t sizeClass)
{
    Orphans& kept = orphans();
    {
        std::lock_guard lock(kept.mutex);
        std::vector<Pool*>& waiting = kept.pools[sizeClass];
        if (!waiting.empty()) {
            Pool* pool = waiting.back();
            waiting.pop_back();
            return pool;
        }
    }
    return new Pool((sizeClass + 1) * kGranularity);
}

// The pools of this thread. Trivial, so that it outlasts every destructor
// of the thread: a block released late finds its pool no longer owned and
// returns it as from elsewhere.
thread_local std::array<Pool*, kClasses> t_pools{};

// Blocks this thread released into one other thread's pool, newest first,
// waiting to join that pool's returns together: a drain releases thousands
// of blocks in a row, and one atomic step for each of them would hold every
// release behind the one before. Trivial, like t_pools.
struct Outgoing
{
    Pool* pool = nullptr;
    FreeBlock* first = nullptr;
    FreeBlock* last = nullptr;
    size_t count = 0;
};
constexpr size_t kMaxOutgoing = 64;
thread_local std::array<Outgoing, kClasses> t_outgoing{};
// Set once the thread's release has run: later blocks go back one by one.
thread_local bool t_released = false;

void sendOutgoing(Outgoing& outgoing)
{
    if (outgoing.pool)
        outgoing.pool->giveBackFromElsewhere(outgoing.first, outgoing.last);
    outgoing = {};
}

// Hands this thread's pools over to the orphans when the thread ends.
class PoolRelease
{
public:
    void arm() {}
    ~PoolRelease()
    {
        t_released = true;
        for (Outgoing& outgoing : t_outgoing)
            sendOutgoing(outgoing);
        Orphans& kept = orphans();
        std::lock_guard lock(kept.mutex);
        for (size_t i = 0; i < kClasses; ++i) {
            if (t_pools[i])
                kept.pools[i].push_back(t_pools[i]);
            t_pools[i] = nullptr;
        }
    }
};

thread_local PoolRelease t_poolRelease;

Pool* poolForClass(size_t sizeClass)
{
    Pool*& pool = t_pools[sizeClass];
    if (!pool) {
        // Constructs the thread's release on its first pool.
        t_poolRelease.arm();
        pool = adoptOrMake(sizeClass);
    }
    return pool;
}

size_t sizeClassOf(size_t size)
{
    return (size - 1) / kGranularity;
}

void giveBackElsewhere(Pool* pool, size_t sizeClass, void* block)
{
    auto* free = static_cast<FreeBlock*>(block);
    if (t_released) {
        pool->giveBackFromElsewhere(free, free);
        return;
    }
    Outgoing& outgoing = t_outgoing[sizeClass];
    if (outgoing.pool != pool) {
        sendOutgoing(outgoing);
        // Constructs the thread's release, which sends what is left.
        t_poolRelease.arm();
        outgoing.pool = pool;
        outgoing.last = free;
    }
    free->next = outgoing.first;
    outgoing.first = free;
    if (++outgoing.count == kMaxOutgoing)
        sendOutgoing(outgoing);
}

}

void* allocate(size_t size)
{
    if (size == 0 || size > kMaxBlockSize)
        return ::operator new(size);
    return poolForClass(sizeClassOf(size))->take();
}

void deallocate(void* block, size_t size) noexcept
{
    if (size == 0 || size > kMaxBlockSize) {
        ::operator delete(block);
        return;
    }
    Pool* pool = reinterpret_cast<BlockHeader*>(static_cast<std::byte*>(block) - sizeof(BlockHeader))->pool;
    const size_t sizeClass = sizeClassOf(size);
    if (t_pools[sizeClass] == pool)
        pool->giveBackOwn(block);
    else
        giveBackElsewhere(pool, sizeClass, block);
}

void sendReleased() noexcept
{
    for (Outgoing& outgoing : t_outgoing)
        sendOutgoing(outgoing);
}

}
