#include "win/UpdateFetch.h"

#include <windows.h>

#include <winhttp.h>

#include <mutex>
#include <optional>

#include "core/product/Settings.h"
#include "core/update/FeedScan.h"
#include "win/WinText.h"

namespace tamsel::win {
namespace {

struct TestAddress {
    std::mutex mutex;
    std::optional<FeedAddress> address;
};

TestAddress& TheTestAddress() {
    static TestAddress address;
    return address;
}

// A WinHTTP handle that a stop may close from another thread, which cancels
// the call that uses it.
class Handle {
public:
    explicit Handle(HINTERNET handle) : m_handle(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HINTERNET Get() {
        const std::lock_guard lock(m_mutex);
        return m_handle;
    }
    void Close() {
        const std::lock_guard lock(m_mutex);
        if (m_handle != nullptr)
            WinHttpCloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    std::mutex m_mutex;
    HINTERNET m_handle;
};

} // namespace

FeedAddress VersionFeedAddress() {
    TestAddress& test = TheTestAddress();
    const std::lock_guard lock(test.mutex);
    if (test.address)
        return *test.address;
    return {Wide(SITE_HOST), 80, L"/product_versions.xml"};
}

void SetFeedAddressForTests(FeedAddress address) {
    TestAddress& test = TheTestAddress();
    const std::lock_guard lock(test.mutex);
    test.address = std::move(address);
}

std::string FetchVersionFeed(const FeedAddress& address, std::stop_token stop,
                             std::chrono::milliseconds timeout) {
    Handle session(WinHttpOpen(L"Software Verion Checker", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                               WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (session.Get() == nullptr)
        return {};
    const int milliseconds = static_cast<int>(timeout.count());
    WinHttpSetTimeouts(session.Get(), milliseconds, milliseconds, milliseconds, milliseconds);
    Handle connection(WinHttpConnect(session.Get(), address.host.c_str(), address.port, 0));
    if (connection.Get() == nullptr)
        return {};
    // Proxies and caches are asked for a fresh copy.
    Handle request(WinHttpOpenRequest(connection.Get(), L"GET", address.path.c_str(), nullptr,
                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      WINHTTP_FLAG_REFRESH));
    if (request.Get() == nullptr)
        return {};
    // A closing window stops the check at once: closing the request's
    // handle cancels the call waiting on it.
    const std::stop_callback cancel(stop, [&request] { request.Close(); });
    constexpr wchar_t kHeaders[] = L"Cache-Control: no-cache\r\nPragma: no-cache\r\n";
    if (!WinHttpSendRequest(request.Get(), kHeaders, static_cast<DWORD>(-1L),
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request.Get(), nullptr))
        return {};
    std::string body;
    while (body.size() < kFeedBufferBytes && !stop.stop_requested()) {
        char buffer[8192];
        DWORD read = 0;
        const DWORD wanted = static_cast<DWORD>(
            std::min<std::size_t>(sizeof buffer, kFeedBufferBytes - body.size()));
        if (!WinHttpReadData(request.Get(), buffer, wanted, &read))
            return {};
        if (read == 0)
            break;
        body.append(buffer, read);
    }
    // The rest of a longer body is dropped without an error.
    if (stop.stop_requested())
        return {};
    return body;
}

} // namespace tamsel::win
