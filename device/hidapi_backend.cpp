#include "device/hidapi_backend.h"

#include <fcntl.h>
#include <hidapi.h>
#include <libudev.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string_view>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "device/device_place.h"
#include "device/report_descriptor.h"
#include "support/small_file.h"
#include "support/utf8.h"

namespace {

// The sysfs folder of a hidraw node's HID device
// (/sys/class/hidraw/hidrawN/device); nothing when the node is no /dev/hidrawN.
std::optional<std::string> HidDeviceFolder(const std::string& node) {
    constexpr std::string_view Prefix = "/dev/";
    if (!node.starts_with(Prefix)) return std::nullopt;
    const std::string name = node.substr(Prefix.size());
    if (!name.starts_with("hidraw") || name.find('/') != std::string::npos) return std::nullopt;
    return "/sys/class/hidraw/" + name + "/device";
}

// The report descriptor of a HID device, as the kernel gives it in sysfs;
// hidapi 0.13 has no call for it.
std::optional<std::vector<std::uint8_t>> ReportDescriptorIn(const std::string& folder) {
    const SmallFile file = ReadSmallFile(folder + "/report_descriptor", MaxReportDescriptorSize);
    if (file.State != SmallFile::Kind::Read || file.Text.empty() || file.Text.size() > MaxReportDescriptorSize) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(file.Text.begin(), file.Text.end());
}

// Where the HID device in folder is plugged (device/device_place.h).
std::string PlaceOf(const std::string& folder) {
    std::array<char, PATH_MAX> resolved{};
    if (realpath(folder.c_str(), resolved.data()) == nullptr) return {};
    std::string phys;
    constexpr std::size_t MaxUeventBytes = 4096;
    if (const SmallFile uevent = ReadSmallFile(folder + "/uevent", MaxUeventBytes); uevent.State == SmallFile::Kind::Read) {
        const std::string_view text(uevent.Text);
        constexpr std::string_view Key = "HID_PHYS=";
        std::size_t at = text.starts_with(Key) ? 0 : text.find(std::string("\n").append(Key));
        if (at != std::string_view::npos) {
            at += text[at] == '\n' ? Key.size() + 1 : Key.size();
            phys = text.substr(at, text.find('\n', at) - at);
        }
    }
    return DevicePlace(resolved.data(), phys);
}

// hidapi explains failures in wide text; wchar_t is UTF-32 on Linux.
std::string Utf8(const wchar_t* text) {
    std::string out;
    if (text == nullptr) return out;
    for (; *text != L'\0'; ++text) AppendUtf8(out, static_cast<std::uint32_t>(*text));
    return out;
}

// hidapi does not promise errno after its own bookkeeping; never report
// success for a failure.
int FailureCode(int saved_errno) { return saved_errno != 0 ? saved_errno : EIO; }

// hidapi 0.13 may close its half-open device after registering the error,
// which leaves "Success" behind; the errno still tells what went wrong.
HidError Failure(int saved_errno, std::string text) {
    const int code = FailureCode(saved_errno);
    if (text.empty() || text == "Success") text = std::strerror(code);
    return {code, std::move(text)};
}

// hidapi 0.13 frees an unset pointer when the node it opened answers no
// hidraw ioctl, so only hidraw nodes (or nodes it cannot tell) reach it.
// A node that cannot be opened or examined is left to hidapi, whose open(2)
// fails safely and keeps the cause.
bool KnownNotHidraw(const std::string& path) {
    if (access(path.c_str(), R_OK | W_OK) != 0) return false;
    struct stat node {};
    if (stat(path.c_str(), &node) != 0) return false;
    if (!S_ISCHR(node.st_mode)) return true;
    const std::string link = "/sys/dev/char/" + std::to_string(major(node.st_rdev)) + ":" +
                             std::to_string(minor(node.st_rdev)) + "/subsystem";
    std::array<char, PATH_MAX> target{};
    const ssize_t length = readlink(link.c_str(), target.data(), target.size() - 1);
    if (length <= 0) return false;
    const std::string_view subsystem(target.data(), static_cast<std::size_t>(length));
    return !subsystem.ends_with("/hidraw");
}

}  // namespace

HidError FeatureReportResult(int written, std::size_t size, int saved_errno, const std::string& hidapi_text) {
    if (written >= 0 && static_cast<std::size_t>(written) == size) return {};
    if (written < 0) return Failure(saved_errno, hidapi_text);
    // The kernel took part of the report: the keyboard did not get a chunk.
    return {EIO, "short feature report: " + std::to_string(written) + " of " + std::to_string(size) + " bytes"};
}

// A device open for writing.
struct HidapiPlatform::Device {
    hid_device* Handle = nullptr;
};

HidapiPlatform::HidapiPlatform() {
    if (hid_init() == 0) {
        m_Initialised = true;
    } else {
        m_InitError = Failure(errno, Utf8(hid_error(nullptr)));
    }
}

// libudev's monitor of the hidraw subsystem. With udevd running it listens
// to udevd's events, which come after the rules ran, so a node's permissions
// are final when the status looks at them (a rule reload that grants access
// is a "change" event). Without udevd (a VM, a minimal container) it listens
// to the kernel's own uevents, which are all there is then.
struct HidapiPlatform::Watch {
    udev* Context = nullptr;
    udev_monitor* Monitor = nullptr;

    ~Watch() {
        if (Monitor != nullptr) udev_monitor_unref(Monitor);
        if (Context != nullptr) udev_unref(Context);
    }
};

HidapiPlatform::~HidapiPlatform() {
    for (auto& [id, device] : m_Devices) hid_close(device->Handle);
    if (m_Initialised) hid_exit();
}

HidResult<std::vector<HidInterface>> HidapiPlatform::Enumerate(HidIds ids) {
    if (!m_Initialised) return {{}, m_InitError};
    errno = 0;
    // hidapi filters by 16-bit ids; callers ask for the low half of a wider one.
    hid_device_info* head =
        hid_enumerate(static_cast<unsigned short>(ids.VendorId), static_cast<unsigned short>(ids.ProductId));
    const int saved_errno = errno;
    // NULL is an empty list as well as a failed one (no udev); either way
    // there is nothing to search, unless hidapi ran out of room.
    if (head == nullptr && saved_errno == ENOMEM) return {{}, Failure(ENOMEM, Utf8(hid_error(nullptr)))};
    HidResult<std::vector<HidInterface>> listed;
    try {
        for (const hid_device_info* entry = head; entry != nullptr; entry = entry->next) {
            // An interface without a device node cannot be opened.
            if (entry->path == nullptr) continue;
            HidInterface interface{entry->path, {entry->vendor_id, entry->product_id}, entry->usage_page};
            if (const std::optional<std::string> folder = HidDeviceFolder(entry->path)) {
                interface.ReportDescriptor = ReportDescriptorIn(*folder);
                interface.Place = PlaceOf(*folder);
            }
            interface.Serial = Utf8(entry->serial_number);
            listed.Value.push_back(std::move(interface));
        }
    } catch (const std::bad_alloc&) {
        listed = {{}, {ENOMEM, std::strerror(ENOMEM)}};
    }
    hid_free_enumeration(head);
    return listed;
}

HidResult<HidHandle> HidapiPlatform::Open(const std::string& path) {
    if (!m_Initialised) return {{}, m_InitError};
    if (KnownNotHidraw(path)) return {{}, {ENOTTY, "not a hidraw device node: " + path}};
    errno = 0;
    hid_device* handle = hid_open_path(path.c_str());
    const int saved_errno = errno;
    if (handle == nullptr) {
        HidError error = Failure(saved_errno, Utf8(hid_error(nullptr)));
        // hidapi formats its message after open(2) failed, which may change
        // errno; ask the kernel again so a missing permission is told apart.
        if (access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES) error.Code = EACCES;
        return {{}, error};
    }
    auto device = std::make_unique<Device>();
    device->Handle = handle;
    const std::uint64_t id = m_NextId++;
    m_Devices[id] = std::move(device);
    return {static_cast<HidHandle>(id), {}};
}

HidResult<HidIds> HidapiPlatform::ReadIds(HidHandle handle) {
    const auto found = m_Devices.find(static_cast<std::uint64_t>(handle));
    if (found == m_Devices.end()) return {{}, {EBADF, "handle not open"}};
    hid_device* device = found->second->Handle;
    // An open device answers for itself: hidapi reads the ids of the node
    // that was opened, not of the one that was listed.
    errno = 0;
    const hid_device_info* info = hid_get_device_info(device);
    const int saved_errno = errno;
    if (info == nullptr) return {{}, Failure(saved_errno, Utf8(hid_error(device)))};
    return {{info->vendor_id, info->product_id}, {}};
}

HidError HidapiPlatform::SetFeatureReport(HidHandle handle, std::span<const std::uint8_t> report) {
    const auto found = m_Devices.find(static_cast<std::uint64_t>(handle));
    if (found == m_Devices.end()) return {EBADF, "not open for writing"};
    hid_device* device = found->second->Handle;
    errno = 0;
    const int written = hid_send_feature_report(device, report.data(), report.size());
    const int saved_errno = errno;
    return FeatureReportResult(written, report.size(), saved_errno, Utf8(hid_error(device)));
}

void HidapiPlatform::Close(HidHandle handle) {
    const auto found = m_Devices.find(static_cast<std::uint64_t>(handle));
    if (found == m_Devices.end()) return;
    hid_close(found->second->Handle);
    m_Devices.erase(found);
}

void HidapiPlatform::Pause(std::chrono::steady_clock::time_point since, std::chrono::milliseconds duration) {
    std::this_thread::sleep_until(since + duration);
}

HidError HidapiPlatform::ProbeWriteAccess(const std::string& path) {
    // hid_open_path opens read-write, so both rights are needed.
    if (access(path.c_str(), R_OK | W_OK) == 0) return {};
    const int saved_errno = errno;
    return {FailureCode(saved_errno), std::strerror(saved_errno)};
}

int HidapiPlatform::ChangeDescriptor() {
    if (!m_WatchTried) {
        m_WatchTried = true;
        auto watch = std::make_unique<Watch>();
        watch->Context = udev_new();
        const bool udevd_running = access("/run/udev/control", F_OK) == 0;
        if (watch->Context != nullptr) {
            watch->Monitor = udev_monitor_new_from_netlink(watch->Context, udevd_running ? "udev" : "kernel");
        }
        if (watch->Monitor != nullptr &&
            udev_monitor_filter_add_match_subsystem_devtype(watch->Monitor, "hidraw", nullptr) >= 0 &&
            udev_monitor_enable_receiving(watch->Monitor) >= 0) {
            m_Watch = std::move(watch);
        }
    }
    return m_Watch != nullptr ? udev_monitor_get_fd(m_Watch->Monitor) : -1;
}

std::optional<HidChange> ChangeOfEvent(const char* action, const char* node, const char* devname) {
    HidChange change;
    if (node != nullptr) {
        change.Path = node;
    } else if (devname != nullptr && *devname != '\0') {
        change.Path = devname[0] == '/' ? devname : std::string("/dev/") + devname;
    } else {
        return std::nullopt;
    }
    const std::string_view what(action != nullptr ? action : "");
    if (what == "add") change.Action = HidChange::Kind::Added;
    if (what == "remove") change.Action = HidChange::Kind::Removed;
    return change;
}

std::vector<HidChange> HidapiPlatform::TakeChanges() {
    std::vector<HidChange> changes;
    if (m_Watch == nullptr) return changes;
    // The monitor's socket does not block: this reads what is there.
    while (udev_device* device = udev_monitor_receive_device(m_Watch->Monitor)) {
        if (std::optional<HidChange> change =
                ChangeOfEvent(udev_device_get_action(device), udev_device_get_devnode(device),
                              udev_device_get_property_value(device, "DEVNAME"))) {
            changes.push_back(std::move(*change));
        }
        udev_device_unref(device);
    }
    return changes;
}
