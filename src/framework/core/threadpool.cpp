/*
 * Runs queued tasks on a fixed set of threads. One mutex guards the queue, the running count and
 * the stop flag; push() wakes a worker through m_taskAvailable, and a worker that leaves nothing
 * queued or running wakes wait() through m_idle.
 */
#include "threadpool.h"

#include <algorithm>

unsigned ThreadPool::workerCountFor(unsigned hardwareThreads)
{
    // Signed, so that an unknown count of 0 gives -1 and is clamped to 2 instead of wrapping round
    // and giving 12.
    const int wanted = static_cast<int>(hardwareThreads) - 1;
    return static_cast<unsigned>(std::clamp(wanted, 2, 12));
}

unsigned ThreadPool::defaultWorkerCount()
{
    return workerCountFor(std::thread::hardware_concurrency());
}

ThreadPool::ThreadPool(unsigned workerCount)
{
    m_workers.reserve(workerCount);
    for (unsigned i = 0; i < workerCount; ++i)
        m_workers.emplace_back([this] { workerLoop(); });
}

ThreadPool::~ThreadPool()
{
    stop();
}

void ThreadPool::stop()
{
    wait();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_taskAvailable.notify_all();
    for (auto& worker : m_workers) {
        if (worker.joinable())
            worker.join();
    }
}

void ThreadPool::push(std::function<void()> task)
{
    std::unique_lock lock(m_mutex);
    if (m_stopping) {
        lock.unlock();
        // No worker is left to run it, and its future must still become ready.
        task();
        return;
    }
    m_tasks.push_back(std::move(task));
    lock.unlock();
    m_taskAvailable.notify_one();
}

void ThreadPool::wait()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_tasks.empty() && m_running == 0; });
}

void ThreadPool::workerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_taskAvailable.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        // Reached with an empty queue only when stopping, so tasks still queued at that point are
        // run first.
        if (m_tasks.empty())
            return;
        auto task = std::move(m_tasks.front());
        m_tasks.pop_front();
        ++m_running;
        lock.unlock();
        task();
        // The callable is destroyed outside the lock and while it still counts as running, so
        // wait() cannot return before its captures are released.
        task = nullptr;
        lock.lock();
        --m_running;
        if (m_tasks.empty() && m_running == 0)
            m_idle.notify_all();
    }
}
