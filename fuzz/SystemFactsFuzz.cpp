// What the connection checks read from /proc, udev's database and rules, sysfs and a node's ACL:
// each parser on the same bytes, and the access decision on whatever ACL came out.

#include "doctor/PosixAcl.h"
#include "doctor/SystemText.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<AclEntry> acl = ParsePosixAcl(bytes);
    const Credentials who = ParseProcStatus(bytes).value_or(Credentials{1000, 1000, {20}});
    (void)MayReadWrite(who, 0, 20, 0660, acl);
    (void)ParseUdevRecord(bytes);
    (void)RulesClaimDevice(bytes, 0x0403, 0x6001);
    (void)DeviceNumber(bytes);
    return 0;
}
