/*
 * Checks the name DevicePlace gives to the spot where a device is attached. A USB device in the
 * sysfs path gives controller and port; without one the HID physical path counts, less its
 * interface part, and if that is empty too, the last part of the sysfs path.
 */
#include <gtest/gtest.h>

#include "device/device_place.h"

namespace {

TEST(DevicePlace, UsbPortPathsAsUdevNamesThemOtherDevicesByTheirPhysicalPath) {
    struct Case {
        const char* Name;
        const char* SysfsPath;
        const char* HidPhys;
        const char* Place;
    };
    // For example, 3-1.4.2 below 0000:03:00.0 yields usb-0:1.4.2 behind that controller: the ports
    // 1.4.2 stay, while the bus number 3 goes, as Linux hands out bus numbers in the order it
    // finds the controllers.
    const Case cases[] = {
        {"a port of a PCI controller",
         "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:0C45:7908.0001", "usb-0000:00:14.0-2/input0",
         "pci-0000:00:14.0-usb-0:2"},
        // Every interface of one keyboard has one place.
        {"its second interface",
         "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:0C45:7908.0002", "usb-0000:00:14.0-2/input1",
         "pci-0000:00:14.0-usb-0:2"},
        {"behind hubs, the controller behind a bridge",
         "/sys/devices/pci0000:00/0000:00:1c.0/0000:03:00.0/usb3/3-1/3-1.4/3-1.4.2/3-1.4.2:1.0/0003:0C45:7908.0007",
         "usb-0000:03:00.0-1.4.2/input0", "pci-0000:03:00.0-usb-0:1.4.2"},
        {"a platform controller",
         "/sys/devices/platform/dummy_hcd.0/usb1/1-1/1-1:1.0/0003:0C45:7908.0003", "dummy_hcd.0-1/input0",
         "platform-dummy_hcd.0-usb-0:1"},
        {"uhid: the physical path less its interface part", "/sys/devices/virtual/misc/uhid/0003:0C45:7908.0004",
         "quillo-vm/0/input1", "quillo-vm/0"},
        {"uhid without an interface part", "/sys/devices/virtual/misc/uhid/0003:0C45:7908.0005", "quillo-vm",
         "quillo-vm"},
        {"nothing physical: the HID device's own name", "/sys/devices/virtual/misc/uhid/0003:0C45:7908.0006", "",
         "0003:0C45:7908.0006"},
        {"a bus-like name that is no USB device", "/sys/devices/virtual/misc/uhid/1-x/0003:0C45:7908.0008", "",
         "0003:0C45:7908.0008"},
        {"nothing at all", "", "", ""},
    };
    for (const Case& c : cases) {
        // A failed EXPECT does not end the loop, so the trace is what ties a failure to its row.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(DevicePlace(c.SysfsPath, c.HidPhys), c.Place);
    }
}

}  // namespace
