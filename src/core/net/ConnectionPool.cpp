/*
 * Makes a single libcurl share on the first request and hands its locking to one mutex per kind of
 * data, so handles on several threads can share connections, TLS sessions and DNS results.
 */
#include "net/ConnectionPool.h"

ConnectionPool::~ConnectionPool()
{
    if (FShare != nullptr)
        curl_share_cleanup(FShare);
}

CURLSH* ConnectionPool::Share()
{
    // FMaking keeps two first callers from both making a share; every later caller gets the one
    // already made.
    const std::lock_guard making(FMaking);
    if (FShare != nullptr)
        return FShare;
    FShare = curl_share_init();
    if (FShare == nullptr)
        return nullptr;
    curl_share_setopt(FShare, CURLSHOPT_LOCKFUNC, &ConnectionPool::Lock);
    curl_share_setopt(FShare, CURLSHOPT_UNLOCKFUNC, &ConnectionPool::Unlock);
    curl_share_setopt(FShare, CURLSHOPT_USERDATA, this);
    for (const curl_lock_data data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_DNS})
        curl_share_setopt(FShare, CURLSHOPT_SHARE, data);
    return FShare;
}

std::mutex& ConnectionPool::LockFor(curl_lock_data data)
{
    // A kind beyond the array falls back to the first mutex rather than indexing past its end.
    return FLocks[static_cast<size_t>(data) < FLocks.size() ? static_cast<size_t>(data) : 0];
}

void ConnectionPool::Lock(CURL*, curl_lock_data data, curl_lock_access, void* pool)
{
    static_cast<ConnectionPool*>(pool)->LockFor(data).lock();
}

void ConnectionPool::Unlock(CURL*, curl_lock_data data, void* pool)
{
    static_cast<ConnectionPool*>(pool)->LockFor(data).unlock();
}
