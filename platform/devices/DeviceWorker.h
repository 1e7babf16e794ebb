// A device's own thread: it runs jobs once the device's tick count reaches their time, in
// time order (in the order given among equals). It waits through the platform's own waits, so
// it follows the device clock wherever that clock goes.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace platform {

class DeviceWorker {
public:
    DeviceWorker();
    ~DeviceWorker();
    DeviceWorker(const DeviceWorker&) = delete;
    DeviceWorker& operator=(const DeviceWorker&) = delete;

    // Runs `job` on the worker once `delay` ms of device time have passed. `owner` names the
    // jobs Cancel drops.
    void After(DWORD delay, const void* owner, std::function<void()> job);
    // Drops `owner`'s waiting jobs. Unless called from the worker itself, it also waits for a
    // job of `owner` that is running, so none runs after it returns.
    void Cancel(const void* owner);
    bool OnWorkerThread() const { return std::this_thread::get_id() == m_thread_id; }
    // Waits (up to `host_milliseconds` of host time) until every job already due has run, so
    // whoever moved the clock on sees what it set off; false when they had not by then.
    bool Settle(DWORD host_milliseconds);
    // Settle for every device of the process: what moving the clock set off anywhere has happened.
    static bool SettleAll(DWORD host_milliseconds);

private:
    struct Job {
        DWORD due { 0 };
        const void* owner { nullptr };
        std::function<void()> run;
    };
    void Run();

    std::mutex m_lock;
    std::condition_variable m_job_ended;
    std::list<Job> m_jobs;
    const void* m_running_owner { nullptr };
    bool m_running { false };
    HANDLE m_wake { nullptr };
    std::thread::id m_thread_id;
};

}
