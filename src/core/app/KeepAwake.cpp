/*
 * Asks logind to hold off sleep and shutdown and wraps the descriptor it answers with in a
 * move-only Hold that closes it when destroyed. WhileWriting runs the injected Request and always
 * returns a Hold, even a failed one, so the write goes on either way; Held() tells the caller
 * which. When no descriptor comes back, the Notice is told at most once per KeepAwake, guarded by
 * an atomic flag.
 */
#include "app/KeepAwake.h"

#include "common/Words.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// A logind that does not answer must not hold up the write it was meant to protect.
constexpr int LogindTimeoutMs = 3000;

} // namespace

KeepAwake::KeepAwake(Request requestLock, Notice tell)
    : request(std::move(requestLock))
    , notice(std::move(tell))
{
}

KeepAwake::Request KeepAwake::Logind()
{
    // The lambda captures nothing, so each call builds and sends a fresh request; nothing is
    // cached between writes.
    return [](const QString& why) {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected())
            return -1;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        call << QStringLiteral("sleep:shutdown") << QStringLiteral("PelkorLoader") << why << QStringLiteral("block");
        // A blocking call bounded by LogindTimeoutMs: a logind that stays silent yields -1 after
        // about three seconds.
        const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, LogindTimeoutMs);
        // Both an error reply and a reply without a usable descriptor count as failure.
        if (!reply.isValid() || !reply.value().isValid())
            return -1;
        // The reply's descriptor closes with it: the lock is held through a copy of our own.
        return ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    };
}

// Setting other.fd to -1 leaves only the new Hold to close the descriptor; the moved-from
// destructor then does nothing.
KeepAwake::Hold::Hold(Hold&& other) noexcept
    : fd(std::exchange(other.fd, -1))
{
}

KeepAwake::Hold::~Hold()
{
    if (fd >= 0)
        ::close(fd);
}

KeepAwake::Hold KeepAwake::WhileWriting()
{
    const QString why = Words("KeepAwake", QT_TRANSLATE_NOOP("KeepAwake", "PelkorLoader skriver till fartkameravarnaren"));
    // A KeepAwake made without a Request behaves as if every request failed.
    const int fd = request ? request(why) : -1;
    // exchange returns the old value, so only the first failure sees false and reports; later
    // failures stay silent.
    if (fd < 0 && notice && !told.exchange(true))
        notice(Words("KeepAwake", QT_TRANSLATE_NOOP("KeepAwake",
                                                    "Datorn kunde inte hindras från att gå i vila medan enheten skrivs "
                                                    "(logind svarade inte); låt den inte somna förrän arbetet är klart.")));
    return Hold(fd);
}
