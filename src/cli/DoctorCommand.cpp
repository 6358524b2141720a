// pelkorloader-cli doctor: why a device is not found. It reads what the system shows about each
// adapter of a known pair (sysfs, the node, the process table, udev) and says, for each matter,
// what stands in the way and the one command that deals with it. It opens no port.

#include "CliCommand.h"
#include "JsonOutput.h"

#include "doctor/ConnectionDiagnosis.h"
#include "flows/DoctorWords.h"

#include <QJsonArray>

#include <cstdio>
#include <QCoreApplication>

namespace {

const QString Usage = QStringLiteral("doctor [--json]");

// Four zero-padded lower-case hex digits: 0x1a becomes "001a".
QString UsbId(uint16_t id)
{
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

QString AccessName(AccessFix fix)
{
    // The names for the JSON "access" field; a value not listed here yields an empty string.
    switch (fix) {
    case AccessFix::JoinGroup:
        return QStringLiteral("joinGroup");
    case AccessFix::LogInAgain:
        return QStringLiteral("logInAgain");
    case AccessFix::InstallRule:
        return QStringLiteral("installRule");
    case AccessFix::ApplyRule:
        return QStringLiteral("applyRule");
    case AccessFix::LogInLocally:
        return QStringLiteral("logInLocally");
    }
    return {};
}

QJsonValue AdapterJson(const AdapterFacts& a)
{
    // When there is no adapter, the field is JSON null rather than an object.
    if (a.Kind() == AdapterKind::None)
        return QJsonValue::Null;
    // Empty strings become JSON null, so a script can test for absence instead of comparing with
    // "".
    const auto text = [](const QString& value) { return value.isEmpty() ? QJsonValue() : QJsonValue(value); };
    // "maker" covers every kind other than Ftdi; None already returned null above.
    return QJsonObject{{QStringLiteral("usbDevice"), a.UsbName},
                       {QStringLiteral("vendorId"), UsbId(a.Vendor)},
                       {QStringLiteral("productId"), UsbId(a.Product)},
                       {QStringLiteral("kind"), a.Kind() == AdapterKind::Ftdi ? QStringLiteral("ftdi") : QStringLiteral("maker")},
                       {QStringLiteral("driver"), text(a.Driver)},
                       {QStringLiteral("tty"), text(a.TtyName)},
                       {QStringLiteral("node"), text(a.Node)}};
}

QJsonObject FindingJson(const Finding& f)
{
    const FindingWords words = WordsFor(f);
    QJsonObject json{{QStringLiteral("kind"), FindingKindName(f.Kind)},
                     {QStringLiteral("blocks"), f.Blocks},
                     {QStringLiteral("text"), words.Sentence},
                     {QStringLiteral("fix"), words.Fix.isEmpty() ? QJsonValue() : QJsonValue(words.Fix)},
                     {QStringLiteral("adapter"), AdapterJson(f.Adapter)}};
    // Each kind adds its own fields; the kinds listed last add none.
    switch (f.Kind) {
    case FindingKind::PermissionDenied: {
        const NodeFacts& node = f.Adapter.NodeState;
        json.insert(QStringLiteral("owner"), node.OwnerName);
        json.insert(QStringLiteral("group"), node.GroupName);
        // The mode as four octal digits, so a mode of 0660 prints as "0660".
        json.insert(QStringLiteral("mode"), QStringLiteral("%1").arg(node.Mode, 4, 8, QLatin1Char('0')));
        json.insert(QStringLiteral("aclUsers"), QJsonArray::fromStringList(node.AclUserNames));
        json.insert(QStringLiteral("userInGroup"), node.UserListedInGroup);
        json.insert(QStringLiteral("ruleInstalled"), f.RuleInstalled);
        json.insert(QStringLiteral("access"), AccessName(f.Access));
        break;
    }
    case FindingKind::HeldByProcess:
    case FindingKind::ClaimedByBrltty:
        // A zero pid gives null instead of a process object.
        json.insert(QStringLiteral("process"), f.Holder.Pid == 0 ? QJsonValue()
                                                                 : QJsonObject{{QStringLiteral("pid"), f.Holder.Pid},
                                                                               {QStringLiteral("name"), f.Holder.Name}});
        break;
    case FindingKind::DriverUnbound:
        json.insert(QStringLiteral("expectedDriver"), f.ExpectedDriver);
        break;
    case FindingKind::LatencyHigh:
        // A latency timer that was not read is reported as 0.
        json.insert(QStringLiteral("latencyTimerMs"), f.Adapter.LatencyTimerMs.value_or(0));
        break;
    case FindingKind::NoAdapter:
    case FindingKind::Usable:
    case FindingKind::NodeMissing:
    case FindingKind::ModemManagerProbes:
        break;
    }
    return json;
}

// Exit 0 when every adapter found can be used (advice, such as a slow latency timer, may stand),
// 1 when something stands in the way or no adapter is there.
int doctor(CliContext& context)
{
    // A copy, so that TakeJsonOption can remove --json without changing the context.
    QStringList args = context.args;
    const bool json = TakeJsonOption(args);
    // Anything left after --json is an unknown argument.
    if (!args.isEmpty())
        return UsageError(QStringLiteral("doctor"), QCoreApplication::translate("DoctorCommand", "okänt argument %1").arg(args.first()));
    // The facts are gathered once, and the same findings drive both the JSON and the text output.
    const ConnectionFacts facts = GatherConnectionFacts(DoctorRootsOf(context.installation));
    const std::vector<Finding> findings = DiagnoseConnection(facts);
    if (json) {
        QJsonArray listed;
        for (const Finding& finding : findings)
            listed.append(FindingJson(finding));
        // "usable" is the same test that decides the exit status below, so the document and the
        // status always agree.
        PrintJson({{QStringLiteral("usable"), !AnyBlocks(findings)},
                   {QStringLiteral("user"), facts.UserName},
                   {QStringLiteral("findings"), listed}});
    } else {
        for (const Finding& finding : findings) {
            for (const QString& line : FindingLines(finding))
                std::printf("%s\n", line.toUtf8().constData());
        }
    }
    // A finding that does not block, such as a slow latency timer, does not change the status.
    return AnyBlocks(findings) ? 1 : 0;
}

// Registers the command under this usage text, which the help and the completion both read.
const CliCommandRegistration registration(QStringLiteral("doctor"), Usage, doctor);

} // namespace
