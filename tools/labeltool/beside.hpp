// Work beside the calling thread: a task on a thread of its own, and items
// that it hands over in order as it makes them.
#ifndef LABELTOOL_BESIDE_HPP
#define LABELTOOL_BESIDE_HPP

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <system_error>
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
// never waits; the taker waits for the next batch or the end.
template <typename T>
class CHandOver {
public:
    // The giver's: an item, then at its end close(), however it ends (a
    // CCloser does).
    class CCloser {
    public:
        explicit CCloser(CHandOver& handOver) : m_handOver(handOver) {}
        ~CCloser() { m_handOver.close(); }
        CCloser(const CCloser&) = delete;
        CCloser& operator=(const CCloser&) = delete;

    private:
        CHandOver& m_handOver;
    };
    void give(T&& item) {
        m_giving.push_back(std::move(item));
        if (m_giving.size() >= kBatch) pass();
    }
    void close() {
        pass();
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_bClosed = true;
        }
        m_ready.notify_one();
    }

    // The taker's: the next batch, in order; empty once the giver has closed
    // and everything has been taken.
    std::vector<T> take() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_batches.empty() || m_bClosed; });
        if (m_batches.empty()) return {};
        std::vector<T> batch = std::move(m_batches.front());
        m_batches.pop_front();
        return batch;
    }

private:
    static constexpr std::size_t kBatch = 1024;

    void pass() {
        if (m_giving.empty()) return;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_batches.push_back(std::move(m_giving));
        }
        m_giving = std::vector<T>();
        m_giving.reserve(kBatch);
        m_ready.notify_one();
    }

    std::vector<T> m_giving;   // the giver's own, until passed
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::vector<T>> m_batches;
    bool m_bClosed = false;
};

}  // namespace labeltool

#endif
