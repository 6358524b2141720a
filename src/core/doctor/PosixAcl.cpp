/*
 * Decodes the binary access ACL that the kernel keeps in the "system.posix_acl_access" attribute.
 * It then decides from the owner, group, mode bits and those entries whether given credentials may
 * open a file for both reading and writing. The helpers read little-endian fields, test the
 * read-write bits, check group membership and look up entries by tag.
 */
#include "doctor/PosixAcl.h"

#include <algorithm>
#include <optional>

namespace {

constexpr uint32_t AclVersion = 2;
constexpr size_t HeaderBytes = 4;
constexpr size_t EntryBytes = 8;
constexpr uint16_t ReadWrite = 06;

// Builds the value from the highest byte down, so bytes 02 00 00 00 give 2. The caller keeps at +
// width within the array.
uint32_t LittleEndian(const QByteArray& bytes, qsizetype at, int width)
{
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes.at(at + i));
    return value;
}

// Both read (4) and write (2) are needed: 6 and 7 grant, 4 alone does not.
bool Grants(uint16_t perm)
{
    return (perm & ReadWrite) == ReadWrite;
}

bool InGroups(const Credentials& who, uint32_t group)
{
    return who.gid == group || std::find(who.groups.begin(), who.groups.end(), group) != who.groups.end();
}

std::optional<uint16_t> Find(const std::vector<AclEntry>& acl, uint16_t tag)
{
    for (const AclEntry& entry : acl) {
        if (entry.tag == tag)
            return entry.perm;
    }
    return std::nullopt;
}

} // namespace

// Rejects input shorter than the header, input with a partial trailing entry, and any version
// other than 2. A bare 4-byte header gives no entries.
std::vector<AclEntry> ParsePosixAcl(const QByteArray& bytes)
{
    if (bytes.size() < qsizetype(HeaderBytes) || (bytes.size() - HeaderBytes) % EntryBytes != 0
        || LittleEndian(bytes, 0, 4) != AclVersion)
        return {};
    std::vector<AclEntry> entries;
    for (qsizetype at = HeaderBytes; at < bytes.size(); at += EntryBytes) {
        entries.push_back({static_cast<uint16_t>(LittleEndian(bytes, at, 2)),
                           static_cast<uint16_t>(LittleEndian(bytes, at + 2, 2)), LittleEndian(bytes, at + 4, 4)});
    }
    return entries;
}

// Checks in the kernel's order: root, then the owner by the mode's owner bits, then named users,
// then groups, then other. The first class that matches decides.
bool MayReadWrite(const Credentials& who, uint32_t owner, uint32_t group, uint32_t mode, const std::vector<AclEntry>& acl)
{
    if (who.uid == 0)
        return true;
    const auto ownerPerm = static_cast<uint16_t>((mode >> 6) & 07);
    const auto groupBits = static_cast<uint16_t>((mode >> 3) & 07);
    const auto otherPerm = static_cast<uint16_t>(mode & 07);
    if (who.uid == owner)
        return Grants(ownerPerm);
    // With an ACL the mode's group bits are its mask, which limits every named entry and the
    // owning group's own entry.
    const uint16_t mask = Find(acl, AclEntry::Mask).value_or(07);
    for (const AclEntry& entry : acl) {
        if (entry.tag == AclEntry::User && entry.id == who.uid)
            return Grants(entry.perm & mask);
    }
    bool groupMatched = false;
    // With an ACL the owning group's own entry holds its permissions, because the mode's group
    // bits are then the mask.
    const uint16_t owningGroup = acl.empty() ? groupBits : Find(acl, AclEntry::GroupObj).value_or(groupBits);
    if (InGroups(who, group)) {
        groupMatched = true;
        if (Grants(owningGroup & mask))
            return true;
    }
    for (const AclEntry& entry : acl) {
        if (entry.tag == AclEntry::Group && InGroups(who, entry.id)) {
            groupMatched = true;
            if (Grants(entry.perm & mask))
                return true;
        }
    }
    // A matching group that lacks read-write still denies. For example, mode 0606 refuses a member
    // of the node's group while granting everyone else.
    return !groupMatched && Grants(otherPerm);
}
