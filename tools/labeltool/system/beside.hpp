// Work beside the calling thread: a task on a thread of its own, and items
// that it hands over in order as it makes them.
#ifndef LABELTOOL_SYSTEM_BESIDE_HPP
#define LABELTOOL_SYSTEM_BESIDE_HPP

#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace labeltool {

// Starts work on a thread of its own and returns its future, whose get()
// waits for it (and whose end waits too). Where no thread can be started,
// the work is done here and now, before beside returns.
template <typename F>
auto beside(F work) -> std::future<decltype(work())> {
    using R = decltype(work());
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        std::promise<R> done;
        try {
            if constexpr (std::is_void_v<R>) {
                work();
                done.set_value();
            } else {
                done.set_value(work());
            }
        } catch (...) {
            done.set_exception(std::current_exception());
        }
        return done.get_future();
    }
}

// Items handed from one thread, the giver, to another, the taker, in the
// order given and in batches, so that the two meet once a batch. The giver
// waits only when as many batches as the hand-over lets wait are waiting;
// the taker waits for the next batch or the end. The taker is the thread
// that makes the hand-over: a giver on that thread (work that beside did
// in place) never waits, since nothing would take what waits.
template <typename T>
class CHandOver {
public:
    // Batches of nBatch items; at most nWaiting of them wait to be taken.
    explicit CHandOver(std::size_t nBatch = 1024, std::size_t nWaiting = SIZE_MAX)
        : m_nBatch(nBatch), m_nWaiting(nWaiting), m_taker(std::this_thread::get_id()) {}

    // The giver's: an item, then at its end close(), however it ends (a
    // CCloser does). Once the taker has stopped, what is given is dropped
    // and give says so.
    class CCloser {
    public:
        explicit CCloser(CHandOver& handOver) : m_handOver(handOver) {}
        ~CCloser() { m_handOver.close(); }
        CCloser(const CCloser&) = delete;
        CCloser& operator=(const CCloser&) = delete;

    private:
        CHandOver& m_handOver;
    };
    bool give(T&& item) {
        m_giving.push_back(std::move(item));
        return m_giving.size() < m_nBatch || pass();
    }
    void close() {
        pass();
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_bClosed = true;
        }
        m_ready.notify_all();
    }
    // Whether the taker has stopped.
    bool stopped() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_bStopped;
    }

    // The taker's: the next batch, in order; empty once the giver has closed
    // and everything has been taken.
    std::vector<T> take() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_batches.empty() || m_bClosed; });
        if (m_batches.empty()) return {};
        std::vector<T> batch = std::move(m_batches.front());
        m_batches.pop_front();
        lock.unlock();
        m_ready.notify_all();
        return batch;
    }
    // Takes nothing more: what waits goes, and a giver waiting to pass a
    // batch goes on. A CStopper stops at its end, however the taker leaves.
    void stop() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_bStopped = true;
            m_batches.clear();
        }
        m_ready.notify_all();
    }
    class CStopper {
    public:
        explicit CStopper(CHandOver& handOver) : m_handOver(handOver) {}
        ~CStopper() { m_handOver.stop(); }
        CStopper(const CStopper&) = delete;
        CStopper& operator=(const CStopper&) = delete;

    private:
        CHandOver& m_handOver;
    };

private:
    // False once the taker has stopped.
    bool pass() {
        bool bTaken = true;
        if (!m_giving.empty()) {
            std::unique_lock<std::mutex> lock(m_mutex);
            const bool bOwnThread = std::this_thread::get_id() == m_taker;
            m_ready.wait(lock, [&] { return m_batches.size() < m_nWaiting || m_bStopped || bOwnThread; });
            bTaken = !m_bStopped;
            if (bTaken) m_batches.push_back(std::move(m_giving));
        }
        m_giving = std::vector<T>();
        m_giving.reserve(m_nBatch);
        m_ready.notify_all();
        return bTaken;
    }

    const std::size_t m_nBatch;
    const std::size_t m_nWaiting;
    const std::thread::id m_taker;
    std::vector<T> m_giving;   // the giver's own, until passed
    std::mutex m_mutex;
    std::condition_variable m_ready;   // a batch to take, the end, room to wait, or the stop
    std::deque<std::vector<T>> m_batches;
    bool m_bClosed = false;
    bool m_bStopped = false;
};

}  // namespace labeltool

#endif
