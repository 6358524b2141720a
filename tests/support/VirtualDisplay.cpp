#include "VirtualDisplay.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int StartTimeoutMs = 20000;

// Reads the display number the server writes once it accepts connections, up to its newline.
QByteArray ReadDisplayNumber(int fd)
{
    QByteArray number;
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, StartTimeoutMs) == 1) {
        char c = 0;
        if (read(fd, &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    return number;
}

} // namespace

VirtualDisplay::VirtualDisplay()
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // Only the write end goes to the server, which picks a free display itself (no race with
    // other tests starting servers at the same time).
    fcntl(pipeFds[1], F_SETFD, 0);
    const QByteArray fd = QByteArray::number(pipeFds[1]);
    const char* arguments[] = {"Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                               nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        error = QStringLiteral("Xvfb could not be started (%1); scripts/setup installs it")
                    .arg(QString::fromLocal8Bit(std::strerror(spawned)));
        return;
    }
    server = pid;
    const QByteArray number = ReadDisplayNumber(pipeFds[0]);
    close(pipeFds[0]);
    if (number.isEmpty()) {
        error = QStringLiteral("Xvfb started but named no display");
        Stop();
        return;
    }
    qputenv("DISPLAY", ":" + number);
}

VirtualDisplay::~VirtualDisplay()
{
    Stop();
}

void VirtualDisplay::Stop()
{
    if (server <= 0)
        return;
    kill(server, SIGTERM);
    while (waitpid(server, nullptr, 0) < 0 && errno == EINTR) {
    }
    server = -1;
}
