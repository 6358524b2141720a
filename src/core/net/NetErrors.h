#pragma once

#include <QString>

#include <stdexcept>

// Failures of a transfer with the vendor's servers. The texts are Swedish, name the address with
// any user information removed and never carry a credential.
class ENetError : public std::runtime_error {
public:
    explicit ENetError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// The server answered with an HTTP error status (after any authentication it asked for).
class EHttpError : public ENetError {
public:
    EHttpError(long status, const QString& message)
        : ENetError(message)
        , FStatus(status)
    {
    }
    long Status() const { return FStatus; }

private:
    long FStatus;
};

// The server could not be reached: no such host, connection refused or not made in time.
class EHostUnreachable : public ENetError {
public:
    using ENetError::ENetError;
};

// The server stopped sending or answering for longer than the stall time-out.
class ETransferStalled : public ENetError {
public:
    using ENetError::ENetError;
};

// The server's certificate could not be verified against the trusted authorities.
class ECertificateError : public ENetError {
public:
    using ENetError::ENetError;
};

// The transfer was not finished within its deadline, though it kept moving.
class ETransferTooSlow : public ENetError {
public:
    using ENetError::ENetError;
};

// The transfer was stopped because the operation was cancelled.
class ETransferCancelled : public ENetError {
public:
    using ENetError::ENetError;
};

// The server sent, or announced, more than the caller can use.
class ETransferTooLarge : public ENetError {
public:
    using ENetError::ENetError;
};

// The server sent the request on to an address the program does not follow it to.
class ERedirectRefused : public ENetError {
public:
    using ENetError::ENetError;
};
