#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The memory of the nodes of one parsed text, handed out in order from large
// blocks and given back only as a whole, when the last node made from it is
// gone: a long document would otherwise cost a heap allocation and a release
// for each of its lines.
// NOTE: a node kept after the rest of its document is gone keeps the whole
// arena alive; documents are small beside what that saves.
//
// The arena also keeps the texts of the nodes and the name of the document,
// which its nodes read without a count of their own.
//
// Each allocation of a node holds a reference to the arena until it is
// deallocated; the one who makes the arena holds the first and drops it with
// finish(). Texts hold none: the nodes that read them do. Only the maker
// allocates, on one thread; nodes may be copied (retain) and released on any.
class ZBMLNodeArena
{
public:
    static ZBMLNodeArena* make(std::shared_ptr<const std::string> documentName)
    {
        return new ZBMLNodeArena(std::move(documentName));
    }

    // Inline, as take(): a parsed text allocates for each of its lines.
    void* allocate(size_t bytes, size_t alignment)
    {
        if (m_unusedReferences == 0)
            takeReferences();
        --m_unusedReferences;
        return take(bytes, alignment);
    }
    // Room for a text of `size` characters, and a copy of `text`; they last as
    // long as the arena.
    char* allocateText(size_t size) { return static_cast<char*>(take(size, 1)); }
    std::string_view copyText(std::string_view text);
    // One more reference, for a node made elsewhere that reads the texts.
    void retain() { m_references.fetch_add(1, std::memory_order_relaxed); }
    // The release of one allocation or reference.
    void release();
    // The maker's release; nothing is allocated here afterwards.
    void finish();
    bool isOpen() const { return m_open; }

    // Lasts as long as anything allocated here.
    const std::shared_ptr<const std::string>& documentName() const { return m_documentName; }

private:
    // Allocations take their references from the count this many at a time,
    // so that a node costs no atomic operation of its own while it is made.
    static constexpr size_t kReferenceBatch = 1024;
    // The memory handed out is new to the cache, and a parse writes it faster
    // than the machine fetches it on its own: each allocation asks for the
    // lines this far ahead to be fetched for writing, two lines since a node
    // takes about two.
    static constexpr size_t kWriteAhead = 2048;
    static constexpr size_t kCacheLine = 64;
    static constexpr size_t kWriteAheadLines = 2;

    explicit ZBMLNodeArena(std::shared_ptr<const std::string> documentName) : m_documentName(std::move(documentName)) {}
    void* take(size_t bytes, size_t alignment)
    {
        // The bytes that bring the next byte up to `alignment`, a power of two.
        const size_t padding = (alignment - (reinterpret_cast<uintptr_t>(m_next) & (alignment - 1))) & (alignment - 1);
        if (!m_next || padding + bytes > m_left)
            return takeFromNewBlock(bytes, alignment);
        std::byte* const result = m_next + padding;
        m_next = result + bytes;
        m_left -= padding + bytes;
        if (m_left > kWriteAhead + kWriteAheadLines * kCacheLine) {
            for (size_t line = 0; line < kWriteAheadLines; ++line)
                __builtin_prefetch(m_next + kWriteAhead + line * kCacheLine, 1);
        }
        return result;
    }
    void* takeFromNewBlock(size_t bytes, size_t alignment);
    void takeReferences();
    void drop(size_t references);

    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_next = nullptr;
    size_t m_left = 0;
    const std::shared_ptr<const std::string> m_documentName;
    // Taken from the count and not handed out yet; the maker's alone.
    size_t m_unusedReferences = 0;
    bool m_open = true;
    std::atomic<size_t> m_references = 1;
};

template<typename T>
class ZBMLArenaAllocator
{
public:
    using value_type = T;

    explicit ZBMLArenaAllocator(ZBMLNodeArena* arena) : m_arena(arena) {}
    template<typename U>
    ZBMLArenaAllocator(const ZBMLArenaAllocator<U>& other) : m_arena(other.arena())
    {}

    T* allocate(size_t count) { return static_cast<T*>(m_arena->allocate(count * sizeof(T), alignof(T))); }
    void deallocate(T*, size_t) noexcept { m_arena->release(); }

    ZBMLNodeArena* arena() const { return m_arena; }

    template<typename U>
    bool operator==(const ZBMLArenaAllocator<U>& other) const
    {
        return m_arena == other.arena();
    }

private:
    ZBMLNodeArena* m_arena;
};
