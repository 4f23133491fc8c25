#pragma once
// The work shared by the threads of a walk: one task per folder, taken from a stack (most
// recent first, which keeps the walk close to depth first and the number of open descriptors
// low).

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace kf {

template <class Task> class TFolderTasks {
public:
    void Add(Task task)
    {
        std::lock_guard lock(mMutex);
        mStack.push_back(std::move(task));
        ++mOutstanding;
    }

    // The next task; false once nothing is queued or being worked on. Once `stop` is set, what
    // is queued is dropped: moved to `dropped`, so that the caller can mark it not read.
    bool Next(Task &task, const std::atomic<bool> &stop, std::vector<Task> &dropped)
    {
        std::unique_lock lock(mMutex);
        for (;;) {
            if (stop.load(std::memory_order_relaxed) && !mStack.empty()) {
                mOutstanding -= mStack.size();
                for (Task &t : mStack)
                    dropped.push_back(std::move(t));
                mStack.clear();
                mWake.notify_all();
            }
            if (!mStack.empty()) {
                task = std::move(mStack.back());
                mStack.pop_back();
                return true;
            }
            if (mOutstanding == 0)
                return false;
            mWake.wait(lock);
        }
    }

    // Queues what a task found, emptying `tasks`; the first of them is taken first.
    void Push(std::vector<Task> &tasks)
    {
        if (tasks.empty())
            return;
        {
            std::lock_guard lock(mMutex);
            mOutstanding += tasks.size();
            for (auto it = tasks.rbegin(); it != tasks.rend(); ++it)
                mStack.push_back(std::move(*it));
        }
        tasks.clear();
        mWake.notify_all();
    }

    // A task taken with Next is finished (after its findings were pushed).
    void Done()
    {
        std::lock_guard lock(mMutex);
        if (--mOutstanding == 0)
            mWake.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mWake;
    std::vector<Task> mStack;
    size_t mOutstanding = 0; // tasks queued or being worked on
};

} // namespace kf
