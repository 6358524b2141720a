#include "VirtualDisplay.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // The server picks a free display itself and names it on the pipe, so tests starting servers
    // at the same time never race for one.
    const QByteArray fd = QByteArray::number(pipeFds[1]);
    const char* arguments[] = {"Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                               nullptr};
    const pid_t test = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The server goes with the test, also when the test dies before it could stop it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != test)
            _exit(1);
        fcntl(pipeFds[1], F_SETFD, 0);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execvp(arguments[0], const_cast<char**>(arguments));
        _exit(127);
    }
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    server = pid;
    const QByteArray number = ReadDisplayNumber(pipeFds[0]);
    close(pipeFds[0]);
    if (number.isEmpty()) {
        error = QStringLiteral("Xvfb did not start a display; scripts/setup installs it");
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
