/*
 * Routes SIGINT, SIGTERM and SIGHUP to a cancel flag that target points at: the flag of the living
 * InterruptCancels, or outsideDeviceWork after CatchFromStart. The first signal for a flag only
 * sets it; a second one, or one with no target, puts the terminal back and ends the process with
 * the signal's default action. The constructor swaps in its flag and installs the handlers,
 * keeping the old ones in previous; the destructor puts back both the handlers and the earlier
 * target.
 */
#include "InterruptCancels.h"

#include "SecretInput.h"

#include <QCoreApplication>

#include <array>
#include <csignal>
#include <cstdio>

namespace {

constexpr std::array<int, 3> Interrupts{SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, Interrupts.size()> previous{};
// Taken by an interrupt while no device work lives.
std::atomic<bool> outsideDeviceWork{false};
std::atomic<std::atomic<bool>*> target{nullptr};

extern "C" void onInterrupt(int signal)
{
    std::atomic<bool>* cancelled = target.load();
    // exchange returns the old value, so only the signal that first sets the flag returns here.
    if (cancelled != nullptr && !cancelled->exchange(true))
        return;
    // Asked twice (or with nothing to cancel): end now, as the signal would have, but never with
    // the terminal's echo left off.
    PutTerminalBack();
    // Resetting to SIG_DFL before raising ends the process as the signal normally would, instead
    // of re-entering this handler.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void Install(std::array<struct sigaction, Interrupts.size()>* saved)
{
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls cut short by the signal resume rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < Interrupts.size(); ++i)
        sigaction(Interrupts[i], &action, saved != nullptr ? &(*saved)[i] : nullptr);
}

} // namespace

void InterruptCancels::CatchFromStart()
{
    target = &outsideDeviceWork;
    Install(nullptr);
}

InterruptCancels::InterruptCancels(std::atomic<bool>& cancelled)
    : outer(target.exchange(&cancelled))
{
    // A signal already recorded in the outer flag, such as outsideDeviceWork, is carried into the
    // new flag, so the work cancels as it begins.
    if (outer != nullptr && outer->load())
        cancelled = true;
    Install(&previous);
}

bool InterruptCancels::Requested()
{
    const std::atomic<bool>* cancelled = target.load();
    return cancelled != nullptr && cancelled->load();
}

int InterruptCancels::ExitStatus(int status)
{
    // Only a success status is turned into 1, and only when a signal landed on outsideDeviceWork.
    if (status != 0 || !outsideDeviceWork.load())
        return status;
    std::printf("%s\n", qPrintable(QCoreApplication::translate("InterruptCancels", "Operationen avbruten av användaren")));
    std::fflush(stdout);
    return 1;
}

InterruptCancels::~InterruptCancels()
{
    for (size_t i = 0; i < Interrupts.size(); ++i)
        sigaction(Interrupts[i], &previous[i], nullptr);
    target = outer;
}
