#pragma once

#include "serial/SerialAdapters.h"

#include <QString>

namespace devicesim {

// The part of a sysfs and /dev tree under root that makes one USB serial adapter visible:
//   <root>/sys/devices/.../usb1/1-<tty>/{idVendor,idProduct,manufacturer,product}
//   <root>/sys/devices/.../usb1/1-<tty>/1-<tty>:1.0/tty/<tty>           (maker's interface)
//   <root>/sys/devices/.../usb1/1-<tty>/1-<tty>:1.0/<tty>/tty/<tty>     (FTDI)
//   <root>/sys/devices/.../usb1/1-<tty>/1-<tty>:1.0/<tty>/latency_timer (FTDI, "16", writable)
//   the FTDI tty's "device" link -> its usb-serial port folder above
//   <root>/sys/bus/usb/devices/1-<tty> -> the USB device above
//   the interface's "driver" link -> <root>/sys/bus/usb/drivers/<cdc_acm or ftdi_sio>
//   <root>/sys/class/tty/<tty> -> the tty directory above
//   <root>/dev/<tty> -> the pseudo-terminal slave
// plus a non-USB ttyS0 beside it, as every machine has.
class SysfsLayout {
public:
    SysfsLayout(const QString& root, const QString& ttyName, AdapterKind kind);

    QString SysfsRoot() const { return root + QStringLiteral("/sys"); }
    QString DevRoot() const { return root + QStringLiteral("/dev"); }
    QString Node() const { return DevRoot() + QLatin1Char('/') + ttyName; }
    // The FTDI adapter's latency timer as the program finds it (through the class link).
    QString LatencyTimer() const;

    // Plugs the adapter in with its node pointing at target; false when the tree cannot be made.
    bool Create(const QString& target);
    // Unplugs: removes the adapter's device tree, class link and node.
    void Remove();
    // Leaves the USB device with no driver: the interface's driver link, the tty, its class link
    // and the node go.
    void Unbind() const;
    // The tty's major and minor number, as its "dev" file and udev's record name it.
    QString DeviceNumber() const;

private:
    QString root;
    QString ttyName;
    AdapterKind kind;

    QString usbDevice() const;
    QString interfaceFolder() const;
    QString ttyFolder() const;
};

} // namespace devicesim
