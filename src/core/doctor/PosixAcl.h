#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// A POSIX access ACL as the kernel hands it out in the "system.posix_acl_access" attribute:
// a version word (2) followed by entries of tag, permission bits and id, all little-endian.
struct AclEntry {
    enum Tag : uint16_t { UserObj = 0x01, User = 0x02, GroupObj = 0x04, Group = 0x08, Mask = 0x10, Other = 0x20 };
    uint16_t tag = 0;
    uint16_t perm = 0; // 4 read, 2 write, 1 execute
    uint32_t id = 0;   // the user or group for User and Group entries
};

// The entries of an attribute's bytes; empty when they are not an ACL of version 2.
std::vector<AclEntry> ParsePosixAcl(const QByteArray& bytes);

// Who asks: the file-system user and group of a process and its supplementary groups.
struct Credentials {
    uint32_t uid = 0;
    uint32_t gid = 0;
    std::vector<uint32_t> groups;
};

// Whether those credentials may open a file for reading and writing, as the kernel decides it
// from the owner, group, mode bits and access ACL (root may always).
bool MayReadWrite(const Credentials& who, uint32_t owner, uint32_t group, uint32_t mode, const std::vector<AclEntry>& acl);
