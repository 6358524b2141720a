/*
 * Reports entries that appear in or leave the tty class folder and the device folder, through one
 * non-blocking inotify descriptor. The constructor opens the descriptor and adds a watch per
 * folder. TakeChanges reads every waiting event and forgets a watch whose folder was removed or
 * moved away. It then tries again to watch any folder without a watch, so a folder that returns
 * under the same path is watched anew.
 */
#include "serial/AdapterChanges.h"

#include <QFile>

#include <cerrno>
#include <cstddef>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Only entries coming and going matter, not writes to files inside the folders; DELETE_SELF and
// MOVE_SELF tell when a watched folder itself is gone.
constexpr uint32_t EntryChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

} // namespace

AdapterChanges::AdapterChanges(const QString& sysfsRoot, const QString& devRoot)
    : Fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , Folders{sysfsRoot + QStringLiteral("/class/tty"), devRoot}
{
    // A folder missing now keeps its watch at -1, and TakeChanges retries it later.
    Watch();
}

AdapterChanges::~AdapterChanges()
{
    if (Fd >= 0)
        ::close(Fd);
}

bool AdapterChanges::Watching() const
{
    return Fd >= 0 && Watches[0] >= 0 && Watches[1] >= 0;
}

void AdapterChanges::Watch()
{
    if (Fd < 0)
        return;
    for (size_t i = 0; i < Folders.size(); ++i) {
        if (Watches[i] < 0)
            Watches[i] = inotify_add_watch(Fd, QFile::encodeName(Folders[i]).constData(), EntryChanges | IN_ONLYDIR);
    }
}

bool AdapterChanges::TakeChanges()
{
    if (Fd < 0)
        return false;
    bool any = false;
    // The buffer is aligned so that each inotify_event can be read in place through the cast
    // below.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(Fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // With IN_NONBLOCK, -1 with EAGAIN means the queue is empty, which ends the drain.
        if (n <= 0)
            break;
        any = true;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // A folder that went away or was moved elsewhere is watched afresh, by its name, below.
            if (event->mask & (IN_IGNORED | IN_MOVE_SELF)) {
                for (int& watch : Watches) {
                    if (watch != event->wd)
                        continue;
                    // The kernel keeps watching a moved folder at its new place, so that watch is
                    // removed by hand; after IN_IGNORED the kernel has already dropped the watch.
                    if (event->mask & IN_MOVE_SELF)
                        inotify_rm_watch(Fd, watch);
                    watch = -1;
                }
            }
            // Each event is the fixed header plus len bytes of name, and len is zero for events
            // about the folder itself.
            at += static_cast<ssize_t>(offsetof(inotify_event, name) + event->len);
        }
    }
    // Runs after every drain, including one that found nothing.
    Watch();
    return any;
}
