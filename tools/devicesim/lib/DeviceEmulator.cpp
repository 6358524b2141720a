/*
 * Runs an emulated serial device on a pseudo-terminal in its own thread, with a device tree built
 * under a root folder. The run loop polls the pty master and an eventfd and feeds read bytes to
 * the family's frame parser. Finished commands go through the command table into timed pending
 * answers, due answers and unasked output move into outgoing, and as much as the line takes is
 * written. Other threads change state under mutex and wake the loop through the eventfd, while
 * plug state, pacing and restarts are coordinated under cycleMutex. Unplug and Replug tear down
 * and rebuild the pty and tree, and a restart runs them from a helper thread.
 */
#include "DeviceEmulator.h"
#include "DeviceProfile.h"

#include "GnssReceiver.h"
#include "AdapterLatency.h"
#include "NormalOutput.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace devicesim {

namespace {

using namespace std::chrono_literals;

// A frame that stops half-way is forgotten after this much silence, as a device's parser would.
constexpr auto FrameSilence = 1000ms;
// Unasked output (the normal lines, a flood) that the line cannot take at once waits in a small
// buffer, as in a real adapter; beyond it, it is dropped. Left to pile up, it would keep refilling
// the line after the program opens the port and flushes it, and hold answers back behind it.
constexpr size_t AdapterBuffer = 384;
// Bytes of noise added per pass while flooding; since it is added whenever outgoing is under
// AdapterBuffer, outgoing can reach 1407 bytes.
constexpr size_t FloodChunk = 1024;

} // namespace

DeviceEmulator::DeviceEmulator(EmulatorOptions opts)
    : options(std::move(opts))
    , state(options.family, options.adapter)
{
    // Without a root the emulator owns a temporary folder, which is removed with it.
    if (options.root.isEmpty()) {
        ownedRoot = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pelkor-devicesim-XXXXXX"));
        if (!ownedRoot->isValid())
            throw std::runtime_error("devicesim: cannot create a temporary folder");
        root = ownedRoot->path();
    } else {
        root = QDir(options.root).absolutePath();
        QDir().mkpath(root);
    }
    // The default name follows the adapter kind.
    ttyName = !options.ttyName.isEmpty() ? options.ttyName
        : options.adapter == AdapterKind::Ftdi ? QStringLiteral("ttyUSB0")
                                               : QStringLiteral("ttyACM0");
    layout = std::make_unique<SysfsLayout>(root, ttyName, options.adapter);
    // Only an FTDI adapter gets a timer path; for others AnswerHold finds it empty and adds no
    // hold.
    if (options.adapter == AdapterKind::Ftdi)
        state.Ext<AdapterLatency>().timerPath = layout->LatencyTimer();
    // A copy, so SetCommand changes this emulator's commands only.
    table = StandardCommands();
    wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0)
        throw std::runtime_error("devicesim: no eventfd");
    // A throwing constructor runs no destructor, so the eventfd is closed here before rethrowing.
    try {
        start();
        notePlugChange(true);
    } catch (...) {
        ::close(wake);
        throw;
    }
}

// Setting closing under cycleMutex ends every pause and AwaitQuiet wait. The helper threads, which
// may call Unplug, are joined before the loop itself is stopped and the tree removed.
DeviceEmulator::~DeviceEmulator()
{
    {
        std::lock_guard lock(cycleMutex);
        closing = true;
    }
    cycleWake.notify_all();
    paceWake.notify_all();
    if (powerCycler.joinable())
        powerCycler.join();
    if (plugPuller.joinable())
        plugPuller.join();
    stop();
    RemoveHostLayout(root);
    ::close(wake);
}

QString DeviceEmulator::InstallationIni() const
{
    return QStringLiteral("[Device]\nSysfsRoot=%1\nDevRoot=%2\nProcRoot=%3\nSystemRoot=%4\nFactoryPin=%5\n")
        .arg(SysfsRoot(), DevRoot(), ProcRoot(), root)
        .arg(FactoryPin, 4, 10, QLatin1Char('0'));
}

QString DeviceEmulator::WriteInstallationFile() const
{
    const QString path = root + QStringLiteral("/installation.ini");
    // It names the factory PIN: readable by its owner only, as the program asks of any
    // installation file with a secret in it.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(InstallationIni().toUtf8()) < 0)
        throw std::runtime_error("devicesim: cannot write " + path.toStdString());
    return path;
}

void DeviceEmulator::start()
{
    // Each plug-in gets a new pty, and the tree is built to point at its slave. On failure both
    // are removed again, so Plugged() reports false.
    pty = std::make_unique<PseudoTerminal>();
    if (!layout->Create(pty->SlavePath()) || !CreateHostLayout(root, *layout, options.hitch)) {
        pty.reset();
        layout->Remove();
        throw std::runtime_error("devicesim: cannot build the device tree under " + root.toStdString());
    }
    {
        // Resets to power-on conditions: parsers and queues are emptied, the plug is no longer
        // marked pulled and the listening speed returns to the power-on speed.
        std::lock_guard lock(mutex);
        state.commandMode = false;
        pulled = false;
        Receiver(state).passThrough = false;
        receiverOnLine = false;
        state.listenSpeed = state.powerOnSpeed;
        pelkorParser.Reset();
        vigilnavParser.Reset();
        outgoing.clear();
        pending.clear();
        nextNormalLine = Clock::now();
    }
    // The loop runs until stop sets this flag and wakes the poll.
    stopping = false;
    thread = std::thread([this] { run(); });
}

// Does nothing while already unplugged, so stop and Unplug may be called repeatedly.
void DeviceEmulator::stop()
{
    if (!pty)
        return;
    stopping = true;
    wakeUp();
    thread.join();
    pty.reset();
    layout->Remove();
}

void DeviceEmulator::Unplug()
{
    if (!pty)
        return;
    stop();
    notePlugChange(false);
}

void DeviceEmulator::Replug()
{
    if (pty)
        return;
    // The state takes over staged firmware before the new power-on.
    WithState([](DeviceState& s) { TakeOverStagedFirmware(s); });
    start();
    notePlugChange(true);
}

// Bumping plugChanges makes any AwaitQuiet that began before the change return.
void DeviceEmulator::notePlugChange(bool plugged)
{
    {
        std::lock_guard lock(cycleMutex);
        pluggedIn = plugged;
        ++plugChanges;
    }
    paceWake.notify_all();
}

// Called from the loop with mutex held. Anything unread, queued or half-parsed, a flood or a due
// restart counts as work. A failing FIONREAD counts as nothing unread.
bool DeviceEmulator::working()
{
    int unread = 0;
    if (::ioctl(pty->Master(), FIONREAD, &unread) < 0)
        unread = 0;
    return unread > 0 || !outgoing.empty() || !pending.empty() || flooding || pelkorParser.InFrame()
        || vigilnavParser.InFrame() || state.Ext<PowerCycle>().due;
}

// True while the device sends output unasked: a Pelkor outside command mode, or a receiver on the
// line that is not silent.
bool DeviceEmulator::talking()
{
    return (options.family == Family::Pelkor && !state.commandMode) || (receiverOnLine && !Receiver(state).silent);
}

uint64_t DeviceEmulator::lookRequests()
{
    std::lock_guard lock(cycleMutex);
    return requestedLooks;
}

// Publishes the outcome of one loop pass for AwaitQuiet.
void DeviceEmulator::notePass(uint64_t looksServed)
{
    const bool left = working();
    // A program that stops pausing counts at once what the device has answered.
    if (!left)
        pty->Deliver();
    const bool talks = talking();
    std::lock_guard lock(cycleMutex);
    servedLooks = looksServed;
    lastPassBusy = left;
    lastPassTalking = talks;
    // Notifies only when some AwaitQuiet is waiting.
    if (pacedWaiters > 0)
        paceWake.notify_all();
}

void DeviceEmulator::SetRestartPlan(const RestartPlan& plan)
{
    WithState([&plan](DeviceState& s) { s.Ext<PowerCycle>().plan = plan; });
}

uint64_t DeviceEmulator::Restarts()
{
    return WithState([](DeviceState& s) { return s.Ext<PowerCycle>().restarts; });
}

// Returns false when closing is set during the wait, so a power cycle stops at its next step.
bool DeviceEmulator::pause(std::chrono::milliseconds time)
{
    std::unique_lock lock(cycleMutex);
    return !cycleWake.wait_for(lock, time, [this] { return closing; });
}

// Waits until a loop pass that began after this call ends idle (and, when listening, not talking),
// or until limit passes. With listening set, a Pelkor outside command mode is always talking, so
// the wait runs to limit unless the plug changes.
void DeviceEmulator::AwaitQuiet(std::chrono::milliseconds limit, bool listening)
{
    std::unique_lock lock(cycleMutex);
    const uint64_t changes = plugChanges;
    // A pass of the device's loop that begins after this request reads what was sent before it
    // and sees the line's present speed.
    const uint64_t look = ++requestedLooks;
    ++pacedWaiters;
    // The lock is released around wakeUp so the loop can take cycleMutex in lookRequests as soon
    // as it wakes.
    lock.unlock();
    wakeUp();
    lock.lock();
    paceWake.wait_for(lock, limit, [&] {
        if (closing || plugChanges != changes)
            return true;
        if (cycling)
            return false; // the adapter is about to go or to come back
        if (!pluggedIn)
            return true;
        // Output on the device's own schedule is what a program listening through the pause
        // would see grow; one that has closed the line misses nothing by not waiting.
        return servedLooks >= look && !lastPassBusy && !(listening && lastPassTalking);
    });
    --pacedWaiters;
}

// Only one restart thread exists at a time.
void DeviceEmulator::startPowerCycle(const RestartPlan& plan)
{
    // The thread of the previous restart has plugged the device in again and ends at once.
    if (powerCycler.joinable())
        powerCycler.join();
    {
        std::lock_guard lock(cycleMutex);
        cycling = true;
    }
    powerCycler = std::thread([this, plan] { powerCycle(plan); });
}

// cycling is cleared and waiters notified even when the steps stopped early.
void DeviceEmulator::powerCycle(const RestartPlan& plan)
{
    powerCycleSteps(plan);
    {
        std::lock_guard lock(cycleMutex);
        cycling = false;
    }
    paceWake.notify_all();
}

// Each pause returns false on closing. With stayAway the device stays unplugged.
void DeviceEmulator::powerCycleSteps(const RestartPlan& plan)
{
    // The answer has left the device; the program takes it before the line goes.
    if (!pause(100ms))
        return;
    Unplug();
    if (!pause(plan.offTime) || plan.stayAway)
        return;
    // A new tty name gets a new layout before Replug, so start builds the tree under that name.
    if (!plan.returnAs.isEmpty() && plan.returnAs != ttyName) {
        ttyName = plan.returnAs;
        layout = std::make_unique<SysfsLayout>(root, ttyName, options.adapter);
    }
    Replug();
}

bool DeviceEmulator::Plugged() const
{
    return pty != nullptr;
}

// Adds one to the eventfd counter; the loop reads it back to zero. The result is ignored, since
// the descriptor is non-blocking.
void DeviceEmulator::wakeUp()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
}

void DeviceEmulator::SetCommand(char letter, ArgLayout args, CommandHandler handler)
{
    std::lock_guard lock(mutex);
    table.Set(options.family, letter, std::move(args), std::move(handler));
}

// nth counts from the commands received so far: with 10 received and nth 1, the fault hits command
// 11. An nth of 0 counts as 1.
void DeviceEmulator::planFault(AnswerFault fault, uint64_t nth)
{
    std::lock_guard lock(mutex);
    fault.onCommand = state.received.size() + std::max<uint64_t>(nth, 1);
    faults.push_back(fault);
}

void DeviceEmulator::NakCommand(uint64_t nth, uint8_t flags)
{
    AnswerFault fault;
    fault.kind = AnswerFault::Kind::Nak;
    fault.flags = flags;
    planFault(fault, nth);
}

void DeviceEmulator::DropAnswer(uint64_t nth)
{
    AnswerFault fault;
    fault.kind = AnswerFault::Kind::Drop;
    planFault(fault, nth);
}

void DeviceEmulator::CorruptAnswer(uint64_t nth, size_t index, uint8_t value)
{
    AnswerFault fault;
    fault.kind = AnswerFault::Kind::Corrupt;
    fault.index = index;
    fault.value = value;
    planFault(fault, nth);
}

void DeviceEmulator::TruncateAnswer(uint64_t nth, size_t keep)
{
    AnswerFault fault;
    fault.kind = AnswerFault::Kind::Truncate;
    fault.keep = keep;
    planFault(fault, nth);
}

// The hook counts down on any command whose letter is in letters and fires on the nth such
// command.
void DeviceEmulator::OnCommand(const std::string& letters, uint64_t nth, std::function<void()> action)
{
    std::lock_guard lock(mutex);
    hooks.push_back({letters, std::max<uint64_t>(nth, 1), std::move(action)});
}

void DeviceEmulator::UnplugOnCommand(const std::string& letters, uint64_t nth)
{
    // An empty action means pull the plug.
    OnCommand(letters, nth, {});
}

// Called from dispatch with mutex held. With nth 2 and letters "de", a 'd' brings left to 1 and a
// later 'e' fires the hook, which is then removed.
bool DeviceEmulator::runHooks(char letter)
{
    bool pull = false;
    for (auto hook = hooks.begin(); hook != hooks.end();) {
        if (hook->letters.find(letter) == std::string::npos || --hook->left > 0) {
            ++hook;
            continue;
        }
        if (hook->action)
            hook->action();
        else
            pull = true;
        hook = hooks.erase(hook);
    }
    // While pulled, dispatch drops every command until start clears the flag; the command that
    // fired the hook is neither recorded nor answered.
    if (pull) {
        pulled = true;
        // The emulator's own thread cannot pull its plug: a helper does, at once.
        if (plugPuller.joinable())
            plugPuller.join();
        // Unplug joins the loop thread through stop, which the loop thread cannot do to itself.
        plugPuller = std::thread([this] { Unplug(); });
    }
    return pull;
}

void DeviceEmulator::SendRaw(const std::vector<uint8_t>& bytes)
{
    {
        std::lock_guard lock(mutex);
        outgoing.insert(outgoing.end(), bytes.begin(), bytes.end());
    }
    wakeUp();
}

void DeviceEmulator::Flood(bool on)
{
    {
        std::lock_guard lock(mutex);
        flooding = on;
    }
    wakeUp();
}

// The poll wakes at least every second. It also wakes for the earliest due answer, the next normal
// line, a stalled frame (1 ms past the silence limit so the check finds it over), a flood with
// nothing queued and the receiver's schedule. The deadline is never earlier than now.
DeviceEmulator::Clock::time_point DeviceEmulator::nextDeadline(Clock::time_point now) const
{
    Clock::time_point deadline = now + 1s;
    if (!pending.empty())
        deadline = std::min(deadline, pending.front().due);
    if (options.family == Family::Pelkor && !state.commandMode)
        deadline = std::min(deadline, nextNormalLine);
    if (pelkorParser.InFrame() || vigilnavParser.InFrame())
        deadline = std::min(deadline, lastByte + FrameSilence + 1ms);
    if (flooding && outgoing.empty())
        deadline = now;
    // PassThroughNextDue takes a non-const state, hence the cast in this const method.
    if (receiverOnLine)
        deadline = std::min(deadline, PassThroughNextDue(const_cast<DeviceState&>(state), now));
    return std::max(deadline, now);
}

void DeviceEmulator::run()
{
    const int master = pty->Master();
    uint64_t lastLooks = 0;
    while (!stopping) {
        short events = POLLIN;
        int timeoutMs = 0;
        {
            std::lock_guard lock(mutex);
            if (!outgoing.empty())
                events |= POLLOUT;
            const auto now = Clock::now();
            // Rounding up keeps the poll from waking just before the deadline and spinning; 0.4 ms
            // becomes 1 ms.
            timeoutMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(nextDeadline(now) - now).count());
        }
        pollfd fds[2] = {{master, events, 0}, {wake, POLLIN, 0}};
        // Any poll error other than EINTR ends the loop.
        if (::poll(fds, 2, timeoutMs) < 0 && errno != EINTR)
            break;
        // Reading the eventfd resets its counter, so the next poll blocks again.
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(wake, &count, sizeof count);
        }
        // Read before taking mutex, because lookRequests takes cycleMutex.
        const uint64_t looks = lookRequests();
        std::lock_guard lock(mutex);
        const auto now = Clock::now();
        // A look asked for reads the line even when the poll saw nothing: what the program wrote
        // just before may still be on its way, and reading brings it over.
        if ((fds[0].revents & POLLIN) || looks != lastLooks) {
            uint8_t buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                receive(buffer, static_cast<size_t>(n), now);
        }
        forgetStalledFrame(now);
        produce(now);
        flush();
        PowerCycle& cycle = state.Ext<PowerCycle>();
        // The restart waits until every queued answer has gone out, and counts once per restart.
        if (cycle.due && outgoing.empty() && pending.empty()) {
            cycle.due = false;
            ++cycle.restarts;
            startPowerCycle(cycle.plan);
        }
        // Reports the looks read at the top of this pass, so a look requested mid-pass is answered
        // by the next one.
        notePass(looks);
        lastLooks = looks;
    }
}

// More than a second since the last byte drops any half-read frame in both parsers.
void DeviceEmulator::forgetStalledFrame(Clock::time_point now)
{
    if (now - lastByte > FrameSilence) {
        pelkorParser.Reset();
        vigilnavParser.Reset();
    }
}

void DeviceEmulator::receive(const uint8_t* bytes, size_t count, Clock::time_point now)
{
    // Checked before lastByte moves, so a byte arriving after long silence starts a fresh frame.
    forgetStalledFrame(now);
    lastByte = now;
    // The line speed is sampled on every read; dispatch compares it with listenSpeed.
    state.lineSpeed = pty->LineSpeed();
    // While the receiver has the line, bytes go to it and never reach the parsers.
    if (Receiver(state).passThrough) {
        PassThroughReceive(state, bytes, count, state.lineSpeed);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        // commandBegan marks the first byte of each frame.
        if (!pelkorParser.InFrame() && !vigilnavParser.InFrame())
            state.commandBegan = now;
        const std::optional<ReceivedCommand> command = options.family == Family::Pelkor
            ? pelkorParser.Feed(bytes[i], table)
            : vigilnavParser.Feed(bytes[i]);
        if (command)
            dispatch(*command, now);
    }
}

void DeviceEmulator::dispatch(const ReceivedCommand& command, Clock::time_point now)
{
    const bool pelkor = options.family == Family::Pelkor;
    // Outside command mode a Pelkor listens for nothing but "*a".
    if (pelkor && !state.commandMode && command.args.letter != 'a')
        return;
    // A command at the wrong speed is ignored without a trace; a listenSpeed of 0 accepts any
    // speed.
    if (state.listenSpeed != 0 && state.lineSpeed != state.listenSpeed)
        return;
    // After a pulled plug or a firing hook, the command is dropped unrecorded and unanswered.
    if (pulled || runHooks(command.args.letter))
        return;

    // Records the letter followed by its argument bytes; the 1-based count is what planned faults
    // match.
    std::vector<uint8_t> record{static_cast<uint8_t>(command.args.letter)};
    record.insert(record.end(), command.args.bytes.begin(), command.args.bytes.end());
    state.received.push_back(std::move(record));
    const uint64_t number = state.received.size();

    // Only a "*b" right after "*k" hands the line to the receiver.
    if (pelkor && command.args.letter != 'b')
        Receiver(state).divisorAsked = false;

    Answer answer;
    // An unknown command gets a NAK from a Pelkor and nothing at all from a Vigilnav.
    const CommandSpec* spec = command.known ? table.Find(options.family, command.args.letter) : nullptr;
    if (spec != nullptr)
        answer = spec->handler(state, command.args);
    else if (pelkor)
        answer = Answer::Nak();

    // Faults act on the bytes as they go on the wire, after Vigilnav hex encoding, and every fault
    // planned for this command applies in planned order.
    std::vector<uint8_t> wire = pelkor ? std::move(answer.bytes) : EncodeVigilnavAnswer(answer.bytes);
    for (auto fault = faults.begin(); fault != faults.end();) {
        if (fault->onCommand == number) {
            ApplyFault(*fault, state, wire);
            fault = faults.erase(fault);
        } else {
            ++fault;
        }
    }
    // An answer that a fault emptied sends nothing. The due time adds the handler's delay and the
    // state's answerDelay.
    if (!wire.empty())
        pending.push_back(Pending{now + answer.delay + state.answerDelay, std::move(wire)});
}

// Pending answers leave strictly in arrival order: a later answer with a shorter delay waits
// behind an earlier one.
void DeviceEmulator::produce(Clock::time_point now)
{
    while (!pending.empty() && pending.front().due <= now) {
        outgoing.insert(outgoing.end(), pending.front().bytes.begin(), pending.front().bytes.end());
        pending.pop_front();
    }
    // A receiver on the line replaces all other unasked output; the flag is read again because the
    // receiver may end pass-through.
    receiverOnLine = Receiver(state).passThrough;
    if (receiverOnLine) {
        state.lineSpeed = pty->LineSpeed();
        PassThroughProduce(state, now, state.lineSpeed, outgoing);
        receiverOnLine = Receiver(state).passThrough;
        return;
    }
    if (options.family == Family::Pelkor && !state.commandMode && now >= nextNormalLine) {
        nextNormalLine = now + options.normalLineInterval;
        const std::string line = NormalOutputLine(normalLineCount++);
        // A line that would push outgoing past 384 bytes is dropped whole, but the line counter
        // still advances.
        if (outgoing.size() + line.size() <= AdapterBuffer)
            outgoing.insert(outgoing.end(), line.begin(), line.end());
    }
    // Noise comes from an xorshift step (shifts 13, 17, 5) on floodSeed, keeping the low byte of
    // each state.
    if (flooding && outgoing.size() < AdapterBuffer) {
        for (size_t i = 0; i < FloodChunk; ++i) {
            floodSeed ^= floodSeed << 13;
            floodSeed ^= floodSeed >> 17;
            floodSeed ^= floodSeed << 5;
            outgoing.push_back(static_cast<uint8_t>(floodSeed));
        }
    }
}

// Keeps whatever the line did not take for the next pass. Returns false only on a write error
// other than EAGAIN or EINTR.
bool DeviceEmulator::flush()
{
    if (outgoing.empty())
        return true;
    const ssize_t n = ::write(pty->Master(), outgoing.data(), outgoing.size());
    if (n > 0)
        outgoing.erase(outgoing.begin(), outgoing.begin() + n);
    return n >= 0 || errno == EAGAIN || errno == EINTR;
}

} // namespace devicesim
