#include <framework/core/blockpool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Payload
{
    uint64_t words[12];
};

// Each block is whole, aligned and apart from every other one that is held.
TEST(BlockPool, BlocksAreAlignedAndDistinct)
{
    std::vector<void*> blocks;
    std::set<uintptr_t> seen;
    for (size_t size : {1u, 16u, 17u, 100u, 200u, 512u}) {
        for (int i = 0; i < 200; ++i) {
            void* block = blockpool::allocate(size);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
            std::memset(block, 0xab, size);
            ASSERT_TRUE(seen.insert(reinterpret_cast<uintptr_t>(block)).second);
            blocks.push_back(block);
        }
        for (void* block : blocks)
            blockpool::deallocate(block, size);
        blocks.clear();
        seen.clear();
    }
    // Beyond the largest class, the global heap.
    void* large = blockpool::allocate(blockpool::kMaxBlockSize + 1);
    std::memset(large, 0, blockpool::kMaxBlockSize + 1);
    blockpool::deallocate(large, blockpool::kMaxBlockSize + 1);
}

// Blocks released on another thread travel back to their pool in runs; the
// last, partial run goes when the releasing thread sends it or ends, and the
// owner then hands every one of them out again.
TEST(BlockPool, BlocksReleasedElsewhereAllComeBack)
{
    constexpr size_t kSize = 48;
    constexpr size_t kReleased = 200; // three whole runs and a part
    // Far more than the pool holds besides: a block that never came back
    // would leave the owner making new ones.
    constexpr size_t kTries = 4000;
    for (bool sentByCall : {true, false}) {
        std::vector<void*> blocks;
        for (size_t i = 0; i < kReleased; ++i)
            blocks.push_back(blockpool::allocate(kSize));
        std::atomic<bool> released = false;
        std::atomic<bool> checked = false;
        std::thread releaser([&] {
            for (void* block : blocks)
                blockpool::deallocate(block, kSize);
            if (sentByCall) {
                blockpool::sendReleased();
                released = true;
                while (!checked) {}
            }
        });
        if (sentByCall) {
            while (!released) {}
        } else {
            releaser.join();
        }

        const std::set<void*> out(blocks.begin(), blocks.end());
        std::vector<void*> again;
        size_t back = 0;
        for (size_t i = 0; i < kTries && back < kReleased; ++i) {
            again.push_back(blockpool::allocate(kSize));
            back += out.count(again.back());
        }
        EXPECT_EQ(back, kReleased) << (sentByCall ? "sent by the call" : "sent at the thread's end");
        checked = true;
        if (releaser.joinable())
            releaser.join();
        for (void* block : again)
            blockpool::deallocate(block, kSize);
    }
}

// The dispatchers' case: objects made on posting threads, released on the
// draining one, while the posters keep making more; then the posters end
// and new threads take their pools over. The sanitizer builds watch for
// races and for blocks used after they were given back.
TEST(BlockPool, BlocksMadeOnOneThreadAreReleasedOnAnother)
{
    constexpr int kThreads = 4;
    constexpr int kObjects = 2000;
    for (int round = 0; round < 3; ++round) {
        std::vector<std::vector<std::shared_ptr<Payload>>> made(kThreads);
        std::vector<std::thread> posters;
        for (int t = 0; t < kThreads; ++t) {
            posters.emplace_back([&made, t] {
                for (int i = 0; i < kObjects; ++i) {
                    auto payload = std::allocate_shared<Payload>(PoolAllocator<Payload>());
                    std::fill(std::begin(payload->words), std::end(payload->words), static_cast<uint64_t>(t * kObjects + i));
                    made[static_cast<size_t>(t)].push_back(std::move(payload));
                }
            });
        }
        for (std::thread& poster : posters)
            poster.join();

        std::thread drain([&made] {
            for (int t = 0; t < kThreads; ++t) {
                for (int i = 0; i < kObjects; ++i) {
                    const std::shared_ptr<Payload>& payload = made[static_cast<size_t>(t)][static_cast<size_t>(i)];
                    ASSERT_EQ(payload->words[11], static_cast<uint64_t>(t * kObjects + i));
                }
                made[static_cast<size_t>(t)].clear();
            }
        });
        drain.join();
    }
}

}
