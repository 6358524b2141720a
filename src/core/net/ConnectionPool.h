#pragma once

#include <curl/curl.h>

#include <array>
#include <mutex>

// What one HTTP client keeps from request to request: its open connections, the TLS sessions of
// its servers and their addresses. A request to a server the client spoke to a moment ago then
// goes over the connection already open instead of paying for a new TLS handshake: the control
// files at start, the REST calls, and a download asked again with credentials after the server's
// refusal. libcurl checks that a kept connection fits a request (same server, same TLS settings)
// before it reuses one. Safe to use from several threads.
class ConnectionPool {
public:
    ConnectionPool() = default;
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // The share to put on a transfer's handle (made on first use, once libcurl is set up), or null
    // when libcurl could not make one: transfers then simply do not share.
    CURLSH* Share();

private:
    static void Lock(CURL* handle, curl_lock_data data, curl_lock_access access, void* pool);
    static void Unlock(CURL* handle, curl_lock_data data, void* pool);
    std::mutex& LockFor(curl_lock_data data);

    std::mutex FMaking;
    CURLSH* FShare = nullptr;
    // libcurl asks for a lock per kind of shared data and wants each kind locked on its own.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> FLocks;
};
