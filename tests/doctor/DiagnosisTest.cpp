#include "doctor/ConnectionDiagnosis.h"

#include <gtest/gtest.h>

namespace {

// A user (1000) who may not open a maker's adapter node owned by root.
ConnectionFacts Denied(uint32_t group, uint32_t mode, bool ruleInstalled, bool ruleApplied, bool listedInGroup)
{
    ConnectionFacts facts;
    facts.User = {1000, 1000, {1000}};
    facts.UserName = QStringLiteral("anna");
    facts.RuleInstalled = ruleInstalled;
    AdapterFacts adapter;
    adapter.Vendor = 0x04d8;
    adapter.Product = 0xff16;
    adapter.TtyName = QStringLiteral("ttyACM0");
    adapter.Node = QStringLiteral("/dev/ttyACM0");
    adapter.NodeState = {true, 0, group, mode, {}, QStringLiteral("root"), QStringLiteral("dialout"), {}, listedInGroup};
    if (ruleApplied)
        adapter.Udev = UdevRecord{{QStringLiteral("uaccess")}, {QStringLiteral("ID_MM_DEVICE_IGNORE=1")}};
    facts.Adapters.push_back(adapter);
    return facts;
}

} // namespace

// The fix offered for a node the user may not open follows what would actually open it: a group
// is suggested only where its bits allow reading and writing, never the root group.
TEST(ConnectionDiagnosis, APermissionFindingOffersTheFixThatWouldWork)
{
    const struct {
        const char* what;
        ConnectionFacts facts;
        AccessFix fix;
    } cases[] = {
        {"group may, rule missing", Denied(20, 0660, false, false, false), AccessFix::JoinGroup},
        {"group may, rule applied (a remote login)", Denied(20, 0660, true, true, false), AccessFix::JoinGroup},
        {"listed in the group already", Denied(20, 0660, false, false, true), AccessFix::LogInAgain},
        {"rule installed, not applied", Denied(20, 0660, true, false, false), AccessFix::ApplyRule},
        {"no group would help, rule missing", Denied(0, 0600, false, false, false), AccessFix::InstallRule},
        {"no group would help, rule applied", Denied(0, 0600, true, true, false), AccessFix::LogInLocally},
        {"the root group is never suggested", Denied(0, 0660, false, false, false), AccessFix::InstallRule},
    };
    for (const auto& c : cases) {
        const std::vector<Finding> findings = DiagnoseConnection(c.facts);
        ASSERT_EQ(findings.size(), 1u) << c.what;
        EXPECT_EQ(findings[0].Kind, FindingKind::PermissionDenied) << c.what;
        EXPECT_EQ(findings[0].Access, c.fix) << c.what;
        EXPECT_TRUE(AnyBlocks(findings));
    }
}

TEST(ConnectionDiagnosis, NothingPluggedInIsItsOwnFinding)
{
    const std::vector<Finding> findings = DiagnoseConnection(ConnectionFacts{});
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].Kind, FindingKind::NoAdapter);
    EXPECT_TRUE(findings[0].Blocks);
}
