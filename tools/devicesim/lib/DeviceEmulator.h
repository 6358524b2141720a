#pragma once

#include "CommandTable.h"
#include "DeviceState.h"
#include "Faults.h"
#include "HostLayout.h"
#include "FrameParser.h"
#include "PowerCycle.h"
#include "PseudoTerminal.h"
#include "SysfsLayout.h"

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devicesim {

struct EmulatorOptions {
    Family family = Family::Pelkor;
    AdapterKind adapter = AdapterKind::Maker;
    // The folder that gets sys/ and dev/; empty: a fresh temporary folder, removed at the end.
    QString root{};
    // Empty: ttyACM0 behind the maker's interface, ttyUSB0 behind an FTDI adapter.
    QString ttyName{};
    // How often a Pelkor outside command mode sends one line of its normal output.
    std::chrono::milliseconds normalLineInterval{100};
    // What the machine shows beside the adapter, for the connection checks.
    Hitch hitch = Hitch::None;
};

// An emulated Pelkor or Vigilnav device: the master side of a pseudo-terminal served from its
// own thread, made visible to the program's adapter search through a sysfs tree under a root.
// Commands come from the table (StandardCommands() plus SetCommand); all public calls are
// thread-safe.
class DeviceEmulator {
public:
    explicit DeviceEmulator(EmulatorOptions options = {}); // plugged in and running
    ~DeviceEmulator();
    DeviceEmulator(const DeviceEmulator&) = delete;
    DeviceEmulator& operator=(const DeviceEmulator&) = delete;

    QString Root() const { return root; }
    QString SysfsRoot() const { return layout->SysfsRoot(); }
    QString DevRoot() const { return layout->DevRoot(); }
    // The process table and the root of udev's rules and database the connection checks read.
    QString ProcRoot() const { return root + QStringLiteral("/proc"); }
    QString NodePath() const { return layout->Node(); }
    QString TtyName() const { return ttyName; }
    // The FTDI adapter's latency_timer attribute (writable; "16" when plugged in).
    QString LatencyTimerPath() const { return layout->LatencyTimer(); }
    // The installation settings that point the program at this root.
    QString InstallationIni() const;
    // Writes InstallationIni() to <root>/installation.ini and returns the path.
    QString WriteInstallationFile() const;

    // Unplug closes the pseudo-terminal (the program sees the line end) and removes the node and
    // the sysfs entries; Replug makes a new pseudo-terminal, recreates both and restarts the
    // device in its normal mode, booting from its flash (a staged firmware image is taken over).
    // The device's memory (state) survives.
    void Unplug();
    void Replug();
    bool Plugged() const;

    // What the device does when told to restart ("*h"; a Vigilnav leaving command mode with a
    // staged image): by default it drops off the bus once its answer has left and comes back on
    // the same port after the plan's time off.
    void SetRestartPlan(const RestartPlan& plan);
    // How many restarts the device has gone through.
    uint64_t Restarts();
    // For a program that pauses to give this device time: returns as soon as nothing more can
    // happen that the program would see, after limit at the latest. That is when the device has
    // read everything sent to it (at the line speed of the moment), has looked at the line since
    // the call, and has no answer, half-received frame or restart still under way, and, for a
    // program listening on the line, is not talking on its own (a Pelkor's normal output, the
    // receiver's fixes); or when the adapter has been plugged in or out; or at once when it is
    // unplugged for good.
    void AwaitQuiet(std::chrono::milliseconds limit, bool listening);

    // Gives this device a command of its own (or replaces a standard one).
    void SetCommand(char letter, ArgLayout args, CommandHandler handler);

    // Runs f on the device state under the emulator's lock.
    template <class F>
    auto WithState(F&& f)
    {
        std::lock_guard lock(mutex);
        return f(state);
    }

    // Fault injection; nth counts the commands received from now on (1 = the next one).
    void NakCommand(uint64_t nth, uint8_t flags);
    void DropAnswer(uint64_t nth);
    void CorruptAnswer(uint64_t nth, size_t index, uint8_t value);
    void TruncateAnswer(uint64_t nth, size_t keep);
    // Sends bytes now, unasked.
    void SendRaw(const std::vector<uint8_t>& bytes);

    // Phases of a program's work, met exactly: the nth command (counted from now on, 1 = the next)
    // whose letter is one of `letters` ("dG": a flash block of either family, "ft": a Pelkor
    // settings write, "h": the restart). OnCommand runs action on the emulator's thread just
    // before that command is carried out and answered (a test sets a cancel flag there; the action
    // must not call back into the emulator). UnplugOnCommand pulls the plug instead: that command
    // is neither carried out nor answered, and the device is gone until Replug.
    void OnCommand(const std::string& letters, uint64_t nth, std::function<void()> action);
    void UnplugOnCommand(const std::string& letters, uint64_t nth);
    // While on, the device sends random bytes as fast as the line takes them.
    void Flood(bool on);

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        Clock::time_point due;
        std::vector<uint8_t> bytes;
    };

    EmulatorOptions options;
    std::unique_ptr<QTemporaryDir> ownedRoot;
    QString root;
    QString ttyName;
    std::unique_ptr<SysfsLayout> layout;

    mutable std::mutex mutex;
    DeviceState state;
    CommandTable table;
    std::vector<AnswerFault> faults;
    std::deque<Pending> pending;
    std::vector<uint8_t> outgoing;
    bool flooding = false;
    PelkorFrameParser pelkorParser;
    VigilnavFrameParser vigilnavParser;
    Clock::time_point lastByte;
    Clock::time_point nextNormalLine;
    uint64_t normalLineCount = 0;
    uint32_t floodSeed = 0x2545F491u;
    // The device has handed its line to the GNSS receiver.
    bool receiverOnLine = false;

    std::unique_ptr<PseudoTerminal> pty;
    std::thread thread;
    std::atomic<bool> stopping{false};
    int wake = -1;

    // A restart runs on its own thread: the emulator's thread cannot pull its own plug.
    std::thread powerCycler;
    std::mutex cycleMutex;
    std::condition_variable cycleWake;
    bool closing = false;
    // For AwaitQuiet, also guarded by cycleMutex: a restart has begun and not yet ended; the
    // adapter's state and how often it came or went; the looks at the line asked for and the
    // latest one a pass of the device's loop has made, whether that pass left something to do and
    // whether the device was talking of its own accord.
    std::condition_variable paceWake;
    bool cycling = false;
    bool pluggedIn = false;
    uint64_t plugChanges = 0;
    uint64_t requestedLooks = 0;
    uint64_t servedLooks = 0;
    bool lastPassBusy = false;
    bool lastPassTalking = false;
    int pacedWaiters = 0;

    void start();
    void stop();
    void wakeUp();
    void run();
    void forgetStalledFrame(Clock::time_point now);
    void receive(const uint8_t* bytes, size_t count, Clock::time_point now);
    void dispatch(const ReceivedCommand& command, Clock::time_point now);
    void produce(Clock::time_point now);
    bool flush();
    Clock::time_point nextDeadline(Clock::time_point now) const;
    void planFault(AnswerFault fault, uint64_t nth);
    struct CommandHook {
        std::string letters;
        uint64_t left;
        std::function<void()> action; // empty: pull the plug
    };
    std::vector<CommandHook> hooks;
    // Set from the moment a hook pulls the plug until the device is plugged in again: nothing
    // more is heard or said.
    bool pulled = false;
    std::thread plugPuller;
    // True when the command is the one a hook pulls the plug at.
    bool runHooks(char letter);
    void startPowerCycle(const RestartPlan& plan);
    void powerCycle(const RestartPlan& plan);
    void powerCycleSteps(const RestartPlan& plan);
    void notePlugChange(bool plugged);
    // Called by the device's loop before each pass, and after it, under its lock.
    uint64_t lookRequests();
    void notePass(uint64_t looksServed);
    // Something sent to the device or owed by it is not yet through; the device sends output of
    // its own accord.
    bool working();
    bool talking();
    // Waits, unless the emulator is being destroyed; false then.
    bool pause(std::chrono::milliseconds time);
};

} // namespace devicesim
