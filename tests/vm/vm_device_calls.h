#pragma once

#include <functional>
#include <string>

#include "model/key_matrix.h"

// Everything the VM client asks of the device link sits behind these two calls,
// so the client itself does not care how the link is built.

// Called once the keyboard is open for writing, with the path that was opened,
// before any report is written.
using AfterWriteOpen = std::function<void(const std::string& path)>;

// Searches for the keyboard and writes `table` as the upload command does;
// yields the name of the outcome ("success", "not-found", ...), followed by
// " errno=<name>" of the first failed feature report if one failed.
std::string UploadTable(const KeyCodeTable& table, const AfterWriteOpen& after_write_open);

// Serial number of the first interface listed with the keyboard's ids; empty if none.
std::string FirstListedSerial();
