// Items worked on by several threads and handed on in the order they came:
// a producer adds them in batches, each worker takes the next one and works
// on it, and the caller receives them in their order, each as soon as it and
// every one before it are done. At most kWindow items are held at once, so
// memory does not grow with the sequence, and the first items are handed on
// while the producer is still adding. What the work is, and what an item
// holds, are the user's: the list run hashes checksum lines with it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace tamsel {

template <typename Item> class OrderedPipeline {
public:
    // work runs on a worker thread, or on the caller's when there is none;
    // never on two threads for one item.
    explicit OrderedPipeline(std::function<void(Item&)> work) : m_workOn(std::move(work)) {}

    // What the caller is told while it waits. Both run on its thread.
    struct Waits {
        // Before the caller waits for the next item, after items were
        // handed on: the moment to flush what they printed.
        std::function<void()> waiting;
        // About every 100 ms while the item it is at is not done. Called
        // with the pipeline's lock held: it must not call back into it.
        std::function<void(const Item& awaited)> quiet;
    };

    // The producer's side: a batch joins the window, once there is room
    // for it; the batch is left empty.
    void Add(std::vector<Item>& batch) {
        if (batch.empty())
            return;
        std::unique_lock lock(m_mutex);
        m_space.wait(lock, [&] { return m_window.size() < kWindow || m_unbounded; });
        for (Item& item : batch)
            m_window.push_back({std::move(item), false});
        m_produced += batch.size();
        batch.clear();
        lock.unlock();
        m_work.notify_all();
    }
    // The producer's side: no more items.
    void Finish() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_work.notify_all();
        m_results.notify_one();
    }

    // A worker's loop: works on the next item until there is none.
    void RunWorker() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [&] { return m_next < m_produced || m_finished; });
            if (m_next == m_produced)
                return;
            WorkOnNext(lock);
        }
    }

    // Without a worker, the caller works on each item itself; without a
    // producer thread, every item is added before anything else, into a
    // window that then has no bound.
    void WithoutWorkers() { m_workHere = true; }
    void Unbounded() { m_unbounded = true; }

    // Waits for the producer's end, which no longer waits for room: for an
    // item whose handing on needs what comes after the last one (a line
    // naming "-" in a list read from standard input). Called from report.
    void WaitUntilFinished() {
        std::unique_lock lock(m_mutex);
        m_unbounded = true;
        m_space.notify_all();
        m_results.wait(lock, [&] { return m_finished; });
    }

    // The caller's loop: report(Item&&) for each item, in their order, on
    // this thread, until the producer has finished and all are handed on.
    template <typename Report> void ReportInOrder(Report&& report, const Waits& waits = {}) {
        std::vector<Item> ready;
        bool reported = false; // since the last wait
        for (;;) {
            std::unique_lock lock(m_mutex);
            while (m_window.empty() || !m_window.front().done) {
                if (m_window.empty() && m_finished)
                    return;
                if (m_workHere && m_next < m_produced) {
                    WorkOnNext(lock);
                    continue;
                }
                if (reported && waits.waiting) {
                    lock.unlock();
                    waits.waiting();
                    lock.lock();
                    reported = false;
                    continue;
                }
                m_waiting = true;
                m_awaitedBatchEnd = m_base + kBatch - 1;
                // Woken for a batch of results; and never later than a
                // moment after the item it is at is done, however long the
                // items behind it take.
                const bool woken =
                    m_results.wait_for(lock, kLongestWait) == std::cv_status::no_timeout;
                if (!woken && waits.quiet && !m_window.empty() && !m_window.front().done &&
                    ++m_quietWaits * kLongestWait >= kQuietEvery) {
                    m_quietWaits = 0;
                    waits.quiet(m_window.front().item);
                }
                m_waiting = false;
            }
            while (!m_window.empty() && m_window.front().done) {
                ready.push_back(std::move(m_window.front().item));
                m_window.pop_front();
                ++m_base;
            }
            const bool producerWaits = m_window.size() + ready.size() >= kWindow;
            lock.unlock();
            if (producerWaits)
                m_space.notify_one();
            for (Item& item : ready)
                report(std::move(item));
            reported = reported || !ready.empty();
            ready.clear();
        }
    }

private:
    static constexpr std::size_t kWindow = 1024; // items held at most
    static constexpr std::chrono::milliseconds kLongestWait{50};
    static constexpr std::chrono::milliseconds kQuietEvery{100};
    static constexpr std::size_t kBatch = 64;

    struct Slot {
        Item item;
        bool done;
    };

    // Works on the next item; called and left with the lock held.
    void WorkOnNext(std::unique_lock<std::mutex>& lock) {
        const std::size_t index = m_next++;
        Slot& slot = m_window[index - m_base];
        lock.unlock();
        m_workOn(slot.item);
        lock.lock();
        slot.done = true;
        ++m_completed;
        // The caller, waiting for the item it is at, is woken for a batch
        // behind it, or when nothing else is under way: waking it for every
        // small item would cost more than the item's work.
        const bool idle = m_completed == m_next && m_next == m_produced;
        if (m_waiting && m_window.front().done && (index >= m_awaitedBatchEnd || idle))
            m_results.notify_one();
    }

    std::function<void(Item&)> m_workOn;
    bool m_workHere = false;
    bool m_unbounded = false;

    std::mutex m_mutex;
    std::condition_variable m_work;    // items to work on, or the producer's end
    std::condition_variable m_results; // the item the caller is at is done
    std::condition_variable m_space;   // the window has room again
    std::deque<Slot> m_window;         // items m_base .. m_produced - 1
    std::size_t m_base = 0;
    std::size_t m_produced = 0;
    std::size_t m_next = 0; // the next item to work on
    std::size_t m_completed = 0;
    std::size_t m_awaitedBatchEnd = 0;
    bool m_waiting = false;
    bool m_finished = false;
    int m_quietWaits = 0; // waits that timed out since the last quiet call
};

} // namespace tamsel
