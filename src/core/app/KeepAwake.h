#pragma once

#include <QString>

#include <atomic>
#include <functional>

// Keeps the computer from sleeping or shutting down while the device is written: a laptop that
// suspends halfway through a database or firmware cuts the write. The request goes to logind
// ("sleep:shutdown", mode "block"); its answer is a descriptor, and the request lasts until that is
// closed. Where it cannot be made (no logind, no system bus), the work goes on, and the program
// says once that it could not.
class KeepAwake {
public:
    // Makes the request; gives the descriptor, or -1 when it could not be made.
    using Request = std::function<int(const QString& why)>;
    // Told, once per KeepAwake, when a request could not be made.
    using Notice = std::function<void(const QString& line)>;

    KeepAwake(Request request, Notice notice);

    // The request over the system bus to org.freedesktop.login1.
    static Request Logind();

    // The lock held while one operation writes.
    class Hold {
    public:
        Hold() = default;
        explicit Hold(int descriptor)
            : fd(descriptor)
        {
        }
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&&) = delete;
        Hold(const Hold&) = delete;
        ~Hold();
        bool Held() const { return fd >= 0; }

    private:
        int fd = -1;
    };

    // Asks for the lock with the program's reason for it.
    Hold WhileWriting();

private:
    Request request;
    Notice notice;
    std::atomic<bool> told{false};
};
