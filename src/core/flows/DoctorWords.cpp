/*
 * Turns connection findings into the doctor's translatable sentences, each optionally paired with
 * a fix command or instruction, and gives finding kinds fixed ASCII names. WordsFor picks a
 * sentence for each FindingKind and hands permission problems to PermissionWords, which also
 * describes the node's owner, group, mode and ACL. FindingLines puts the fix on a second line
 * after "Åtgärd:". ReasonsNoDeviceWasFound runs the whole diagnosis and keeps only the blocking
 * findings, for the attach frame to log when no device answered.
 */
#include "flows/DoctorWords.h"

#include "common/Words.h"
#include "config/InstallationSettings.h"

namespace {

constexpr const char* Context = "ConnectionDoctor";

// Every doctor string is looked up in the one ConnectionDoctor context, matching the
// QT_TRANSLATE_NOOP markers around each source text.
QString Say(const char* source)
{
    return Words(Context, source);
}

// Four lowercase hex digits, zero-padded: 0x403 becomes "0403".
QString UsbId(uint16_t id)
{
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

// "ttyUSB0 (FTDI FT232, 0403:6001)", or the USB device's name when no tty came of it.
QString AdapterName(const AdapterFacts& adapter)
{
    // The tty name comes first; an adapter whose driver made no tty is still named by its USB
    // device.
    const QString name = adapter.TtyName.isEmpty() ? adapter.UsbName : adapter.TtyName;
    return QStringLiteral("%1 (%2, %3:%4)")
        .arg(name, AdapterKindName(adapter.Kind()), UsbId(adapter.Vendor), UsbId(adapter.Product));
}

// "crw-rw----" for a character device's mode bits.
QString ModeText(uint32_t mode)
{
    QString text = QStringLiteral("c");
    // Shifts of 6, 3 and 0 pick the owner, group and other triplets, so mode 0660 gives
    // "crw-rw----". The leading c is written whatever the file type bits say.
    for (int shift = 6; shift >= 0; shift -= 3) {
        text += (mode >> shift) & 4 ? QLatin1Char('r') : QLatin1Char('-');
        text += (mode >> shift) & 2 ? QLatin1Char('w') : QLatin1Char('-');
        text += (mode >> shift) & 1 ? QLatin1Char('x') : QLatin1Char('-');
    }
    return text;
}

// Reloads the udev rules and re-triggers devices, so that an installed rule reaches an adapter
// that is already plugged in.
const QString ApplyRuleCommand = QStringLiteral("sudo udevadm control --reload && sudo udevadm trigger");

// Builds the permission sentence from the node's ownership and mode, then appends the part and the
// fix that AccessFix selects.
FindingWords PermissionWords(const Finding& f)
{
    const NodeFacts& node = f.Adapter.NodeState;
    QString sentence = Say(QT_TRANSLATE_NOOP("ConnectionDoctor",
                                             "%1 kan inte öppnas av %2: noden %3 ägs av %4 och gruppen %5 (%6)"))
                           .arg(AdapterName(f.Adapter), f.UserName, f.Adapter.Node, node.OwnerName, node.GroupName,
                                ModeText(node.Mode));
    // The ACL clause is added only when ACL user names were gathered, and it comes before the
    // closing period.
    if (!node.AclUserNames.isEmpty())
        sentence += Say(QT_TRANSLATE_NOOP("ConnectionDoctor", ", och dess ACL ger även %1 åtkomst"))
                        .arg(node.AclUserNames.join(QStringLiteral(", ")));
    sentence += QStringLiteral(". ");
    // usermod -aG appends the group without dropping the user's other groups; the command is built
    // up front but used only by JoinGroup.
    const QString joinGroup = QStringLiteral("sudo usermod -aG %1 %2").arg(node.GroupName, f.UserName);
    switch (f.Access) {
    case AccessFix::JoinGroup:
        // JoinGroup first says why the rule did not already help, depending on RuleInstalled, then
        // names the missing group membership.
        sentence += (f.RuleInstalled
                         ? Say(QT_TRANSLATE_NOOP("ConnectionDoctor",
                                                 "Programmets udev-regel är tillämpad, men den ger bara den som är "
                                                 "inloggad vid datorn åtkomst, inte en fjärrinloggning."))
                         : Say(QT_TRANSLATE_NOOP("ConnectionDoctor",
                                                 "Programmets udev-regel (%1) är inte installerad."))
                               .arg(ProgramRuleFile))
            + QLatin1Char(' ')
            + Say(QT_TRANSLATE_NOOP("ConnectionDoctor",
                                    "%1 är inte med i gruppen %2; gå med i den och logga sedan ut och in igen."))
                  .arg(f.UserName, node.GroupName);
        return {sentence, joinGroup};
    case AccessFix::LogInAgain:
        sentence += Say(QT_TRANSLATE_NOOP("ConnectionDoctor",
                                          "%1 är med i gruppen %2, men inloggningen började innan och har den inte "
                                          "ännu."))
                        .arg(f.UserName, node.GroupName);
        // A group change reaches only a new login, so the fix is an instruction rather than a
        // command.
        return {sentence, Say(QT_TRANSLATE_NOOP("ConnectionDoctor", "logga ut och in igen"))};
    case AccessFix::InstallRule:
        sentence += Say(QT_TRANSLATE_NOOP("ConnectionDoctor",
                                          "Programmets udev-regel (%1), som ger den som är inloggad vid datorn "
                                          "åtkomst, är inte installerad."))
                        .arg(ProgramRuleFile);
        // Copies the rule file into the system rules directory and then applies it, all on one
        // command line.
        return {sentence, QStringLiteral("sudo cp %1 /etc/udev/rules.d/ && %2").arg(ProgramRuleFile, ApplyRuleCommand)};
    case AccessFix::ApplyRule:
        sentence += Say(QT_TRANSLATE_NOOP("ConnectionDoctor",
                                          "Programmets udev-regel är installerad men har ännu inte tillämpats på "
                                          "adaptern."));
        return {sentence, ApplyRuleCommand};
    case AccessFix::LogInLocally:
        sentence += Say(QT_TRANSLATE_NOOP("ConnectionDoctor",
                                          "Programmets udev-regel är tillämpad, men den ger bara den som är inloggad "
                                          "vid datorn åtkomst, inte en fjärrinloggning."));
        return {sentence, Say(QT_TRANSLATE_NOOP("ConnectionDoctor", "logga in vid datorn i stället för över nätverket"))};
    }
    // An AccessFix outside the switch still yields the ownership sentence, with an empty fix.
    return {sentence, {}};
}

} // namespace

// Each case returns a sentence and a fix; an empty fix means there is nothing to run, and
// FindingLines then shows the sentence alone.
FindingWords WordsFor(const Finding& f)
{
    const QString adapter = AdapterName(f.Adapter);
    switch (f.Kind) {
    case FindingKind::NoAdapter:
        return {Say(QT_TRANSLATE_NOOP("ConnectionDoctor",
                                      "Ingen adapter för Pelkor eller Vigilnav (04d8:ff16 eller 0403:6001) är "
                                      "ansluten. Kontrollera USB-kabeln och att enheten är påslagen.")),
                {}};
    case FindingKind::Usable:
        return {Say(QT_TRANSLATE_NOOP("ConnectionDoctor", "%1 på %2 kan öppnas och används inte av något annat program."))
                    .arg(adapter, f.Adapter.Node),
                {}};
    case FindingKind::DriverUnbound:
        return {Say(QT_TRANSLATE_NOOP("ConnectionDoctor",
                                      "%1 är ansluten, men drivrutinen %2 har inte tagit den, så ingen serieport "
                                      "finns."))
                    .arg(adapter, f.ExpectedDriver),
                QStringLiteral("sudo modprobe %1").arg(f.ExpectedDriver)};
    case FindingKind::NodeMissing:
        return {Say(QT_TRANSLATE_NOOP("ConnectionDoctor",
                                      "%1 finns i systemet, men noden %2 saknas här: i en Flatpak eller container "
                                      "måste enheten göras tillgänglig för programmet."))
                    .arg(adapter, f.Adapter.Node),
                QStringLiteral("flatpak override --user --device=all se.pelkorloader.PelkorLoader")};
    case FindingKind::ClaimedByBrltty: {
        // With a known process id the sentence names that process and the node it holds open; with
        // Pid 0 it blames brltty's udev rule instead.
        QString sentence = f.Holder.Pid != 0
            ? Say(QT_TRANSLATE_NOOP("ConnectionDoctor",
                                    "brltty (stödet för punktskriftsskärmar, process %1) håller %2 öppen och tar "
                                    "adaptern %3."))
                  .arg(f.Holder.Pid)
                  .arg(f.Adapter.Node, adapter)
            : Say(QT_TRANSLATE_NOOP("ConnectionDoctor",
                                    "brltty (stödet för punktskriftsskärmar) tar adaptern %1 genom sin udev-regel."))
                  .arg(adapter);
        sentence += QLatin1Char(' ')
            + Say(QT_TRANSLATE_NOOP("ConnectionDoctor",
                                    "Används ingen punktskriftsskärm på datorn kan brltty tas bort; koppla sedan in "
                                    "enheten igen."));
        return {sentence, QStringLiteral("sudo apt remove brltty")};
    }
    case FindingKind::PermissionDenied:
        return PermissionWords(f);
    case FindingKind::HeldByProcess:
        // A holder without a name is shown as "?", and the fix ends the holder by its pid.
        return {Say(QT_TRANSLATE_NOOP("ConnectionDoctor",
                                      "%1 används redan av %2 (process %3), så programmet kan inte öppna den. "
                                      "Avsluta det programmet."))
                    .arg(f.Adapter.Node, f.Holder.Name.isEmpty() ? QStringLiteral("?") : f.Holder.Name)
                    .arg(f.Holder.Pid),
                QStringLiteral("kill %1").arg(f.Holder.Pid)};
    case FindingKind::ModemManagerProbes:
        // With the program's rule installed, applying it again sets the ignore flag; otherwise
        // ModemManager is stopped.
        return {Say(QT_TRANSLATE_NOOP("ConnectionDoctor",
                                      "ModemManager körs och kan skicka modemkommandon till %1, eftersom adaptern "
                                      "saknar flaggan ID_MM_DEVICE_IGNORE som programmets udev-regel sätter."))
                    .arg(f.Adapter.Node),
                f.RuleInstalled ? ApplyRuleCommand : QStringLiteral("sudo systemctl stop ModemManager")};
    case FindingKind::LatencyHigh:
        // A latency that could not be read is printed as 0 ms. With the rule installed the fix
        // applies it again; otherwise 1 is written straight into the adapter's latency timer file
        // through sudo tee.
        return {Say(QT_TRANSLATE_NOOP("ConnectionDoctor",
                                      "FTDI-adapterns fördröjning (latency_timer) för %1 är %2 ms. Programmet "
                                      "sänker den till 1 ms när det får; annars väntar varje svar från enheten så "
                                      "länge och överföringen går långsammare."))
                    .arg(f.Adapter.TtyName)
                    .arg(f.Adapter.LatencyTimerMs.value_or(0)),
                f.RuleInstalled ? ApplyRuleCommand
                                : QStringLiteral("echo 1 | sudo tee %1").arg(f.Adapter.LatencyTimerFile)};
    }
    // A kind outside the switch gives an empty sentence and an empty fix.
    return {};
}

QStringList FindingLines(const Finding& finding)
{
    const FindingWords words = WordsFor(finding);
    QStringList lines{words.Sentence};
    // The fix line appears only when WordsFor gave a fix, so usable and no-adapter findings yield
    // a single line.
    if (!words.Fix.isEmpty())
        lines << Say(QT_TRANSLATE_NOOP("ConnectionDoctor", "Åtgärd: %1")).arg(words.Fix);
    return lines;
}

// Untranslated camelCase names that stay the same in every locale, unlike the sentences.
QString FindingKindName(FindingKind kind)
{
    switch (kind) {
    case FindingKind::NoAdapter:
        return QStringLiteral("noAdapter");
    case FindingKind::Usable:
        return QStringLiteral("usable");
    case FindingKind::DriverUnbound:
        return QStringLiteral("driverUnbound");
    case FindingKind::NodeMissing:
        return QStringLiteral("nodeMissing");
    case FindingKind::ClaimedByBrltty:
        return QStringLiteral("claimedByBrltty");
    case FindingKind::PermissionDenied:
        return QStringLiteral("permissionDenied");
    case FindingKind::HeldByProcess:
        return QStringLiteral("heldByProcess");
    case FindingKind::ModemManagerProbes:
        return QStringLiteral("modemManagerProbes");
    case FindingKind::LatencyHigh:
        return QStringLiteral("latencyHigh");
    }
    return {};
}

QStringList ReasonsNoDeviceWasFound(const InstallationSettings& installation)
{
    QStringList lines;
    // Gathers facts under the installation's doctor roots, diagnoses them, and walks the findings
    // in order.
    for (const Finding& finding : DiagnoseConnection(GatherConnectionFacts(DoctorRootsOf(installation)))) {
        // Only findings marked Blocks are kept, and NoAdapter is dropped because the caller falls
        // back to its generic not-found line when the list is empty.
        if (finding.Blocks && finding.Kind != FindingKind::NoAdapter)
            lines << FindingLines(finding);
    }
    return lines;
}
