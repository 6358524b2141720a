/*
 * Turns facts gathered about USB serial adapters into a list of findings, judging each adapter in
 * order: no serial port, missing device node, or node checks for brltty, permissions, other
 * holders and ModemManager. An adapter with no problem findings gets a non-blocking Usable
 * finding, and an FTDI adapter with a latency timer above 1 ms also gets LatencyHigh. With no
 * adapters the list holds a single default-constructed finding that carries only the user name and
 * rule state. AnyBlocks then reports whether anything blocks.
 */
#include "doctor/ConnectionDiagnosis.h"

#include <algorithm>

namespace {

const QString Brltty = QStringLiteral("brltty");
const QString Uaccess = QStringLiteral("uaccess");
const QString ModemManagerIgnore = QStringLiteral("ID_MM_DEVICE_IGNORE=1");

// Fills the fields every finding shares; only Usable and LatencyHigh are made with blocks false.
Finding Make(FindingKind kind, const AdapterFacts& adapter, const ConnectionFacts& facts, bool blocks = true)
{
    Finding finding;
    finding.Kind = kind;
    finding.Blocks = blocks;
    finding.Adapter = adapter;
    finding.RuleInstalled = facts.RuleInstalled;
    finding.UserName = facts.UserName;
    finding.ExpectedDriver = ExpectedDriver(adapter.Kind());
    return finding;
}

// The rule counts as applied only when the adapter has a udev record tagged uaccess.
bool RuleApplied(const AdapterFacts& adapter)
{
    return adapter.Udev && adapter.Udev->tags.contains(Uaccess);
}

// Whether joining the node's group would let the user open it (never the root group).
bool GroupWouldHelp(const NodeFacts& node)
{
    // Access is checked for credentials whose only group is the node's group, against owner 0, so
    // it passes only through the group or ACL bits.
    return node.Group != 0 && MayReadWrite(Credentials{1, 1, {node.Group}}, 0, node.Group, node.Mode, node.Acl);
}

// Fixes are tried in order: already listed in a helpful group means the membership is not yet
// active, so log in again; an installed but unapplied rule means apply it; then join the group;
// otherwise log in locally if the rule exists, or install it.
AccessFix AccessFixFor(const AdapterFacts& adapter, const ConnectionFacts& facts)
{
    const bool groupHelps = GroupWouldHelp(adapter.NodeState);
    if (groupHelps && adapter.NodeState.UserListedInGroup)
        return AccessFix::LogInAgain;
    if (facts.RuleInstalled && !RuleApplied(adapter))
        return AccessFix::ApplyRule;
    if (groupHelps)
        return AccessFix::JoinGroup;
    return facts.RuleInstalled ? AccessFix::LogInLocally : AccessFix::InstallRule;
}

// Findings for an adapter whose driver gave it no serial port.
void JudgeUnbound(const AdapterFacts& adapter, const ConnectionFacts& facts, std::vector<Finding>& out)
{
    // brltty takes an adapter it wants by claiming its interface from user space (usbfs).
    if (adapter.BrlttyRuleClaims || (facts.BrlttyRunning && adapter.Driver == QStringLiteral("usbfs"))) {
        // Returning here keeps a DriverUnbound finding from also being reported.
        out.push_back(Make(FindingKind::ClaimedByBrltty, adapter, facts));
        return;
    }
    out.push_back(Make(FindingKind::DriverUnbound, adapter, facts));
}

void JudgeNode(const AdapterFacts& adapter, const ConnectionFacts& facts, std::vector<Finding>& out)
{
    const auto brltty = std::find_if(adapter.Holders.begin(), adapter.Holders.end(),
                                     [](const NodeHolder& h) { return h.Name == Brltty; });
    // A brltty rule claim alone is enough; Holder is filled only when a brltty process holds the
    // node.
    if (adapter.BrlttyRuleClaims || brltty != adapter.Holders.end()) {
        Finding finding = Make(FindingKind::ClaimedByBrltty, adapter, facts);
        if (brltty != adapter.Holders.end())
            finding.Holder = *brltty;
        out.push_back(finding);
    }
    const NodeFacts& node = adapter.NodeState;
    // Unlike GroupWouldHelp, this checks the real user's credentials.
    if (!MayReadWrite(facts.User, node.Owner, node.Group, node.Mode, node.Acl)) {
        Finding finding = Make(FindingKind::PermissionDenied, adapter, facts);
        finding.Access = AccessFixFor(adapter, facts);
        out.push_back(finding);
    }
    for (const NodeHolder& holder : adapter.Holders) {
        // A brltty holder was already reported above.
        if (holder.Name == Brltty)
            continue;
        Finding finding = Make(FindingKind::HeldByProcess, adapter, facts);
        finding.Holder = holder;
        out.push_back(finding);
    }
    // A missing udev record counts as lacking the ignore property, and this finding blocks.
    if (facts.ModemManagerRunning && !(adapter.Udev && adapter.Udev->properties.contains(ModemManagerIgnore)))
        out.push_back(Make(FindingKind::ModemManagerProbes, adapter, facts));
}

} // namespace

QString ExpectedDriver(AdapterKind kind)
{
    switch (kind) {
    case AdapterKind::Maker:
        return QStringLiteral("cdc_acm");
    case AdapterKind::Ftdi:
        return QStringLiteral("ftdi_sio");
    case AdapterKind::None:
        break;
    }
    // AdapterKind::None yields an empty driver name.
    return {};
}

std::vector<Finding> DiagnoseConnection(const ConnectionFacts& facts)
{
    std::vector<Finding> findings;
    if (facts.Adapters.empty()) {
        Finding none;
        none.UserName = facts.UserName;
        none.RuleInstalled = facts.RuleInstalled;
        findings.push_back(none);
        return findings;
    }
    for (const AdapterFacts& adapter : facts.Adapters) {
        // The count from before judging tells whether this adapter produced any finding.
        const size_t before = findings.size();
        if (adapter.TtyName.isEmpty())
            JudgeUnbound(adapter, facts, findings);
        else if (!adapter.NodeState.Exists)
            findings.push_back(Make(FindingKind::NodeMissing, adapter, facts));
        else
            JudgeNode(adapter, facts, findings);
        if (findings.size() == before)
            findings.push_back(Make(FindingKind::Usable, adapter, facts, false));
        // A latency of 16 ms gives LatencyHigh even beside other findings; an unknown value is
        // skipped.
        if (adapter.Kind() == AdapterKind::Ftdi && adapter.LatencyTimerMs && *adapter.LatencyTimerMs > 1)
            findings.push_back(Make(FindingKind::LatencyHigh, adapter, facts, false));
    }
    return findings;
}

bool AnyBlocks(const std::vector<Finding>& findings)
{
    // An empty list blocks nothing.
    return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.Blocks; });
}
