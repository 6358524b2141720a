/*
 * Checks the permission model behind the connection checks. MayReadWrite decides read and write
 * access to a node owned by uid 0 and group 20 from the caller's ids, the mode and any POSIX ACL,
 * and ParsePosixAcl reads the ACL's binary extended-attribute form. It also checks the parsers for
 * a process's status, udev records, brltty rules and device numbers.
 */
#include "doctor/PosixAcl.h"
#include "doctor/SystemText.h"

#include <gtest/gtest.h>

namespace {

// Builds the binary attribute: a four-byte header holding 2, then eight bytes per entry, with tag
// and permission as 16-bit and id as 32-bit little-endian values.
QByteArray AclBytes(const std::vector<AclEntry>& entries)
{
    QByteArray bytes("\x02\x00\x00\x00", 4);
    for (const AclEntry& e : entries) {
        const char entry[8] = {char(e.tag & 0xff), char(e.tag >> 8), char(e.perm & 0xff), char(e.perm >> 8),
                               char(e.id & 0xff), char((e.id >> 8) & 0xff), char((e.id >> 16) & 0xff), char(e.id >> 24)};
        bytes.append(entry, 8);
    }
    return bytes;
}

// A node root:dialout (20) 0660 with the ACL a logind session gives user 1000.
const std::vector<AclEntry> SessionAcl = {{AclEntry::UserObj, 6, 0},  {AclEntry::User, 6, 1000}, {AclEntry::GroupObj, 6, 0},
                                          {AclEntry::Mask, 6, 0},     {AclEntry::Other, 0, 0}};

struct AccessCase {
    const char* what;
    Credentials who;
    uint32_t mode;
    std::vector<AclEntry> acl;
    bool allowed;
};

} // namespace

TEST(NodeAccess, FollowsOwnerGroupAclAndMask)
{
    // Credentials are uid, gid and extra groups. Reading and writing need 6 in the class that
    // applies: a group member gets the group bits even where the other bits would allow it, as the
    // 0606 case shows.
    const AccessCase cases[] = {
        {"root may always", {0, 0, {}}, 0000, {}, true},
        {"the owner", {0, 0, {}}, 0600, {}, true},
        {"a stranger", {1000, 1000, {1000}}, 0660, {}, false},
        {"in the group", {1000, 1000, {1000, 20}}, 0660, {}, true},
        {"primary group", {1000, 20, {}}, 0660, {}, true},
        {"group may only read", {1000, 1000, {20}}, 0640, {}, false},
        {"others may, the group may not: a group member may not", {1000, 1000, {20}}, 0606, {}, false},
        {"others may", {1001, 1001, {}}, 0666, {}, true},
        {"the session's ACL", {1000, 1000, {}}, 0660, SessionAcl, true},
        {"another user than the ACL's", {1001, 1001, {}}, 0660, SessionAcl, false},
    };
    for (const AccessCase& c : cases)
        EXPECT_EQ(MayReadWrite(c.who, 0, 20, c.mode, c.acl), c.allowed) << c.what;

    // A mask that leaves out writing takes it from the named user too.
    std::vector<AclEntry> masked = SessionAcl;
    // Mask 4 allows reading only, so the named user's 6 is cut to 4.
    masked[3].perm = 4;
    EXPECT_FALSE(MayReadWrite({1000, 1000, {}}, 0, 20, 0640, masked));
    // A named group entry counts like the owning group.
    const std::vector<AclEntry> namedGroup = {{AclEntry::UserObj, 6, 0}, {AclEntry::GroupObj, 0, 0}, {AclEntry::Group, 6, 27},
                                              {AclEntry::Mask, 6, 0},    {AclEntry::Other, 0, 0}};
    EXPECT_TRUE(MayReadWrite({1000, 1000, {27}}, 0, 20, 0660, namedGroup));
}

TEST(NodeAccess, ReadsTheKernelsAclAttribute)
{
    const std::vector<AclEntry> parsed = ParsePosixAcl(AclBytes(SessionAcl));
    ASSERT_EQ(parsed.size(), SessionAcl.size());
    EXPECT_EQ(parsed[1].tag, AclEntry::User);
    EXPECT_EQ(parsed[1].id, 1000u);
    EXPECT_EQ(parsed[1].perm, 6);
    // An empty attribute, a header of version 1 and a truncated entry each give no entries.
    for (const QByteArray& bad : {QByteArray(), QByteArray("\x01\x00\x00\x00", 4), AclBytes(SessionAcl).chopped(1)})
        EXPECT_TRUE(ParsePosixAcl(bad).empty());
}

TEST(SystemText, ReadsCredentialsUdevRecordsAndBrlttyRules)
{
    const auto who = ParseProcStatus("Name:\tbash\nUid:\t1000\t1000\t1000\t1001\nGid:\t100\t100\t100\t101\nGroups:\t20 27 100 \n");
    ASSERT_TRUE(who);
    EXPECT_EQ(who->uid, 1001u); // the file-system ids decide access
    EXPECT_EQ(who->gid, 101u);
    EXPECT_EQ(who->groups, (std::vector<uint32_t>{20, 27, 100}));
    // A Uid line with a single field is refused; an empty Groups line gives no groups.
    EXPECT_FALSE(ParseProcStatus("Uid:\t1000\nGid:\t100\t100\t100\t100\n"));
    EXPECT_TRUE(ParseProcStatus("Uid:\t0\t0\t0\t0\nGid:\t0\t0\t0\t0\nGroups:\n")->groups.empty());

    // Both G: and Q: lines become tags; E: lines are kept whole as KEY=value.
    const UdevRecord record = ParseUdevRecord("S:serial/by-id/usb-x\nE:ID_MM_DEVICE_IGNORE=1\nG:uaccess\nQ:seat\n");
    EXPECT_TRUE(record.tags.contains(QStringLiteral("uaccess")));
    EXPECT_TRUE(record.tags.contains(QStringLiteral("seat")));
    EXPECT_TRUE(record.properties.contains(QStringLiteral("ID_MM_DEVICE_IGNORE=1")));

    const QByteArray rules = "# Device: 0403:6001\n"
                             "ENV{PRODUCT}==\"403/6001/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"ht\", GOTO=\"brltty_usb_run\"\n"
                             "#ENV{PRODUCT}==\"4d8/ff16/*\", GOTO=\"brltty_usb_run\"\n"
                             "SUBSYSTEM==\"usb\", ATTRS{idVendor}==\"1A86\", ATTRS{idProduct}==\"7523\", GOTO=\"x\"\n";
    // Both ENV{PRODUCT} with unpadded lowercase hex and ATTRS with uppercase ids match; a product
    // the rules do not name does not.
    EXPECT_TRUE(RulesClaimDevice(rules, 0x0403, 0x6001));
    EXPECT_FALSE(RulesClaimDevice(rules, 0x04d8, 0xff16)); // only in a comment
    EXPECT_TRUE(RulesClaimDevice(rules, 0x1a86, 0x7523));
    EXPECT_FALSE(RulesClaimDevice(rules, 0x0403, 0x6010));

    // A major:minor pair is returned without its newline; a path-like text gives an empty string.
    EXPECT_EQ(DeviceNumber("188:0\n"), QStringLiteral("188:0"));
    EXPECT_EQ(DeviceNumber("../etc\n"), QString());
}
