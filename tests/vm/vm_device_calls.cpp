// Interim: plain hidapi calls until the device link lands; same outcomes.
#include "tests/vm/vm_device_calls.h"

#include <hidapi.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "device/remap_report.h"

namespace {
constexpr unsigned short KeyboardVendorId = 0x0C45;
constexpr unsigned short KeyboardProductId = 0x7908;
}  // namespace

std::string UploadTable(const KeyCodeTable& table, const AfterWriteOpen& after_write_open) {
  hid_device_info* list = hid_enumerate(KeyboardVendorId, KeyboardProductId);
  if (list == nullptr) return "not-found";
  const std::string path = list->path;
  hid_free_enumeration(list);
  errno = 0;
  hid_device* device = hid_open_path(path.c_str());
  if (device == nullptr) return errno == EACCES ? "permission" : "open-failed";
  if (after_write_open) after_write_open(path);
  bool all_written = true;
  for (int chunk = 0; chunk < ChunkCount; ++chunk) {
    const RemapReport report = BuildRemapReport(table, chunk);
    all_written = hid_send_feature_report(device, report.data(), report.size()) ==
                      static_cast<int>(report.size()) && all_written;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  hid_close(device);
  return all_written ? "success" : "write-failed";
}

std::string FirstListedSerial() {
  hid_device_info* list = hid_enumerate(KeyboardVendorId, KeyboardProductId);
  std::string serial;
  if (list != nullptr && list->serial_number != nullptr) {
    for (const wchar_t* c = list->serial_number; *c != 0; ++c) serial += static_cast<char>(*c);
  }
  hid_free_enumeration(list);
  return serial;
}
