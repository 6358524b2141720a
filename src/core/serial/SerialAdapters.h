#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The two USB serial adapters a device can sit behind.
enum class AdapterKind {
    None,  // any other serial port
    Maker, // the maker's own USB interface, 04d8:ff16
    Ftdi,  // an FTDI FT232 adapter, 0403:6001
};

AdapterKind AdapterKindOf(uint16_t vendor, uint16_t product);
// "tillverkarens USB-gränssnitt", "FTDI FT232", or empty for None.
QString AdapterKindName(AdapterKind kind);

// One serial port as sysfs describes it. Vendor and product are 0 when no USB ancestor carries
// them or their text is not a hexadecimal number.
struct SerialPortEntry {
    QString TtyName;
    uint16_t Vendor = 0;
    uint16_t Product = 0;
    QString Node; // <devRoot>/<TtyName>
    AdapterKind Kind() const { return AdapterKindOf(Vendor, Product); }
};

// A sysfs id file holds four hexadecimal digits and a line end; anything else counts as 0.
uint16_t ReadUsbId(const QString& path);
// The nearest folder from resolved up to root (a canonical path) that carries an idVendor or
// idProduct file: the USB device; empty when there is none.
QString UsbDeviceFolder(const QString& resolved, const QString& root);

// Every <sysfsRoot>/class/tty/<name>, ordered by name. Each entry is resolved and its ancestors
// (up to sysfsRoot) are searched for idVendor/idProduct, nearest first.
std::vector<SerialPortEntry> ListSerialPorts(const QString& sysfsRoot, const QString& devRoot);

// Only the ports behind one of the two known adapters, in the same order.
std::vector<SerialPortEntry> ListDeviceAdapters(const QString& sysfsRoot, const QString& devRoot);

// The host name as reported to the server: everything from the first ".local" on is cut off.
QString ComputerNameFromHostName(const QString& hostName);
