#pragma once

#include <string>
#include <string_view>

// Where a HID device is plugged, from the sysfs path of its HID device
// (/sys/devices/.../0003:0C45:7908.0001) and the kernel's HID_PHYS of it.
//
// A USB device is named by its port path in the form of udev's ID_PATH for
// the device (its interface part left out), so that every interface of one
// keyboard has one name and the name stays with the port across plugs and
// reboots: the host controller ("pci-0000:00:14.0", or "platform-NAME" for
// a platform device) and the chain of ports ("usb-0:2.1"). Any other device
// (uhid, Bluetooth) is named by its HID_PHYS less the interface part after
// its last "/" ("usb-0000:00:14.0-2/input1" -> "usb-0000:00:14.0-2"), and
// one without HID_PHYS by the HID device's own name, which is its alone.
std::string DevicePlace(std::string_view sysfs_path, std::string_view hid_phys);
