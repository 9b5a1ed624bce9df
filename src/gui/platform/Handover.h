// A value a worker hands to the user-interface thread. The worker puts it
// under a lock of its own and then signals; the receiver takes it under the
// same lock. The hand-over so never rests on the queue that carried the
// signal, and a checker of threads sees the order in which both sides ran.
#pragma once

#include <mutex>
#include <optional>
#include <utility>

namespace tamsel::platform {

template <typename T> class Handover {
public:
    void Put(T value) {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }

    // The value put, once; empty when there was none (or it was taken).
    std::optional<T> Take() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_value, std::nullopt);
    }

private:
    std::mutex m_mutex;
    std::optional<T> m_value;
};

} // namespace tamsel::platform
