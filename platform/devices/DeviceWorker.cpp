#include "devices/DeviceWorker.h"
#include "kernel/KernelObject.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace platform {

namespace {

// Tick counts wrap: compare them by their signed distance.
int32_t remaining(DWORD due, DWORD now)
{
    return static_cast<int32_t>(due - now);
}

struct Workers {
    std::mutex lock;
    std::vector<DeviceWorker*> all;
};

Workers& workers()
{
    static auto* list = new Workers; // outlives every device, whatever the order of exit
    return *list;
}

}

DeviceWorker::DeviceWorker()
{
    {
        std::lock_guard<std::mutex> hold(workers().lock);
        workers().all.push_back(this);
    }
    m_wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::thread thread([this] { Run(); });
    m_thread_id = thread.get_id();
    thread.detach(); // a device lives as long as the process
}

DeviceWorker::~DeviceWorker()
{
    std::lock_guard<std::mutex> hold(workers().lock);
    std::erase(workers().all, this);
}

bool DeviceWorker::SettleAll(DWORD host_milliseconds)
{
    std::vector<DeviceWorker*> all;
    {
        std::lock_guard<std::mutex> hold(workers().lock);
        all = workers().all;
    }
    bool settled = true;
    for (DeviceWorker* worker : all)
        settled = worker->Settle(host_milliseconds) && settled;
    return settled;
}

void DeviceWorker::After(DWORD delay, const void* owner, std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_jobs.push_back(Job { GetTickCount() + delay, owner, std::move(job) });
    }
    SetEvent(m_wake);
}

void DeviceWorker::Cancel(const void* owner)
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_jobs.remove_if([owner](const Job& j) { return j.owner == owner; });
    if (OnWorkerThread())
        return;
    m_job_ended.wait(hold, [&] { return m_running_owner != owner; });
    m_jobs.remove_if([owner](const Job& j) { return j.owner == owner; }); // what it queued meanwhile
}

bool DeviceWorker::Settle(DWORD host_milliseconds)
{
    if (OnWorkerThread())
        return false;
    SetEvent(m_wake); // it looks at the clock again
    std::unique_lock<std::mutex> hold(m_lock);
    return m_job_ended.wait_for(hold, std::chrono::milliseconds(host_milliseconds), [&] {
        DWORD now = GetTickCount();
        return !m_running && std::none_of(m_jobs.begin(), m_jobs.end(), [&](const Job& j) { return remaining(j.due, now) <= 0; });
    });
}

void DeviceWorker::Run()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        DWORD now = GetTickCount();
        auto next = m_jobs.end();
        for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it)
            if (next == m_jobs.end() || remaining(it->due, now) < remaining(next->due, now))
                next = it;
        if (next != m_jobs.end() && remaining(next->due, now) <= 0) {
            Job job = std::move(*next);
            m_jobs.erase(next);
            m_running_owner = job.owner;
            m_running = true;
            hold.unlock();
            job.run();
            hold.lock();
            m_running_owner = nullptr;
            m_running = false;
            m_job_ended.notify_all();
            continue;
        }
        // The wait counts device time and ends early when the clock is moved.
        DWORD wait = next == m_jobs.end() ? INFINITE : static_cast<DWORD>(remaining(next->due, now));
        hold.unlock();
        // Through the layer's own wait: the device's thread is none of the program's wake-ups.
        WaitForObjects({ LookupHandleAs<Waitable>(m_wake) }, false, wait);
        hold.lock();
    }
}

}
