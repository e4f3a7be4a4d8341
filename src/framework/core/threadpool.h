#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

// The one pool of worker threads. Tasks run in submission order as workers
// become free; each submission returns the future of its result.
// NOTE: stopping or destroying the pool waits for every queued and running
// task, so a task must never outlive the pool by waiting on something that
// only ends after it.
class ThreadPool
{
public:
    explicit ThreadPool(unsigned workerCount);
    ~ThreadPool();

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    template<typename F>
    auto submit(F&& task) -> std::future<std::invoke_result_t<std::decay_t<F>>>
    {
        using Result = std::invoke_result_t<std::decay_t<F>>;
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::forward<F>(task));
        auto future = packaged->get_future();
        push([packaged] { (*packaged)(); });
        return future;
    }

    // Blocks until no task is queued or running.
    void wait();
    // Waits for every task, then ends the workers. A task submitted after
    // the stop runs at once on the submitting thread.
    void stop();

    unsigned getThreadCount() const { return static_cast<unsigned>(m_workers.size()); }

    // clamp(hardware threads - 1, 2, 12); hardwareThreads is 0 when unknown.
    static unsigned workerCountFor(unsigned hardwareThreads);
    static unsigned defaultWorkerCount();

private:
    void push(std::function<void()> task);
    void workerLoop();

    std::mutex m_mutex;
    std::condition_variable m_taskAvailable;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_tasks;
    unsigned m_running = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

extern ThreadPool g_threadPool;
