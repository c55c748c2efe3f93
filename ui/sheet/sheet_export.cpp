#include "ui/sheet/sheet_export.h"

#include <QDate>
#include <QGuiApplication>

#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>

#include "commands/exit_code.h"
#include "commands/sheet_format.h"
#include "support/atomic_file.h"
#include "ui/sheet/sheet_content.h"
#include "ui/sheet/sheet_module.h"
#include "ui/sheet/sheet_tools.h"

namespace {

// Why ExportSheet failed, and whether the file or the program is to blame.
struct ExportFailure {
    std::string Message;
    bool ProgramFault = false;
};

std::optional<ExportFailure> Export(const std::string& path, const SheetContent& content) {
    const std::optional<SheetFormat> format = SheetFormatOfPath(path);
    if (!format) return ExportFailure{path + ": " + UnknownSheetFormatReason()};
    if (std::filesystem::path(path).filename().empty()) {
        return ExportFailure{path + ": names a folder; give a file name"};
    }
    std::string problem;
    SheetTools* tools = SheetModule::Tools(problem);
    if (tools == nullptr) return ExportFailure{problem, true};
    const QByteArray bytes = tools->Render(content, *format);
    if (bytes.isEmpty()) return ExportFailure{path + ": the picture could not be drawn", true};
    if (const int error = WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        error != 0) {
        return ExportFailure{path + ": cannot be written: " + std::strerror(error)};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ExportSheet(const std::string& path, const SheetContent& content) {
    std::optional<ExportFailure> failure = Export(path, content);
    if (!failure) return std::nullopt;
    return failure->Message;
}

int ExportSheetCommand(const SheetExportRequest& request, std::ostream& err) {
    // The command draws without a display: the program picks the offscreen
    // platform itself, over whatever QT_QPA_PLATFORM says.
    std::unique_ptr<QGuiApplication> app;
    int argc = 3;
    char program[] = "quillo";
    char platform_option[] = "-platform";
    char platform[] = "offscreen";
    char* argv[] = {program, platform_option, platform, nullptr};
    if (QCoreApplication::instance() == nullptr) app = std::make_unique<QGuiApplication>(argc, argv);

    const SheetContent content = MakeSheetContent(request.Size, request.Editor, QString::fromStdString(request.MapLabel),
                                                  QDate::currentDate());
    const std::optional<ExportFailure> failure = Export(request.OutputPath, content);
    if (!failure) return ExitSuccess;
    err << "quillo: " << failure->Message << (failure->ProgramFault ? "\n" : "\nChoose another folder or file name and try again.\n")
        << "Nothing was written.\n";
    return failure->ProgramFault ? ExitNoDisplay : ExitBadFile;
}
