#include "ui/sheet/sheet_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QGuiApplication>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <system_error>

#include "cli/sheet_format.h"
#include "support/atomic_file.h"
#include "support/exit_code.h"
#include "support/utf8.h"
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
    const std::string shown = PathForMessage(path);
    const std::optional<SheetFormat> format = SheetFormatOfPath(path);
    if (!format) return ExportFailure{shown + ": " + UnknownSheetFormatReason()};
    if (std::filesystem::path(path).filename().empty()) {
        return ExportFailure{shown + ": names a folder; give a file name"};
    }
    if (std::optional<std::string> refused = ReplaceRefusal(path)) return ExportFailure{shown + ": " + *refused};
    std::string problem;
    SheetTools* tools = SheetModule::Tools(problem);
    if (tools == nullptr) return ExportFailure{problem, true};
    const QByteArray bytes = tools->Render(content, *format);
    if (bytes.isEmpty()) return ExportFailure{shown + ": the picture could not be drawn", true};
    if (const int error =
            WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        error != 0) {
        return ExportFailure{shown + ": cannot be written: " + std::strerror(error)};
    }
    return std::nullopt;
}

// Qt's offscreen platform asks for the runtime folder: without a usable
// XDG_RUNTIME_DIR Qt warns on stderr and makes TMPDIR's runtime-USER, which
// outlives the command. The command lends it a private folder (mkdtemp makes
// it 0700) for as long as it draws, and removes it afterwards.
class LentRuntimeFolder {
public:
    LentRuntimeFolder() {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        struct stat folder {};
        if (runtime != nullptr && *runtime == '/' && stat(runtime, &folder) == 0 && S_ISDIR(folder.st_mode)) return;
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern =
            std::string(temporary != nullptr && *temporary == '/' ? temporary : "/tmp") + "/quillo-export-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;  // Qt then finds a folder of its own, as before
        m_Folder = pattern;
        setenv("XDG_RUNTIME_DIR", m_Folder.c_str(), 1);
    }
    ~LentRuntimeFolder() {
        if (m_Folder.empty()) return;
        unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
    LentRuntimeFolder(const LentRuntimeFolder&) = delete;
    LentRuntimeFolder& operator=(const LentRuntimeFolder&) = delete;

private:
    std::string m_Folder;
};

}  // namespace

std::optional<std::string> ExportSheet(const std::string& path, const SheetContent& content) {
    std::optional<ExportFailure> failure = Export(path, content);
    if (!failure) return std::nullopt;
    return failure->Message;
}

int ExportSheetCommand(const SheetExportRequest& request, std::ostream& err) {
    // The command draws without a display: the program picks the offscreen
    // platform itself, over whatever QT_QPA_PLATFORM says.
    std::optional<LentRuntimeFolder> runtime;
    std::unique_ptr<QGuiApplication> app;
    int argc = 3;
    char program[] = "quillo";
    char platform_option[] = "-platform";
    char platform[] = "offscreen";
    char* argv[] = {program, platform_option, platform, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        runtime.emplace();
        app = std::make_unique<QGuiApplication>(argc, argv);
    }

    const SheetContent content =
        MakeSheetContent(request.Size, request.Editor, QString::fromStdString(request.MapLabel), QDate::currentDate());
    const std::optional<ExportFailure> failure = Export(request.OutputPath, content);
    if (!failure) return ExitSuccess;
    err << "quillo: " << failure->Message
        << (failure->ProgramFault ? "\n" : "\nChoose another folder or file name and try again.\n")
        << "Nothing was written.\n";
    return failure->ProgramFault ? ExitNoDisplay : ExitBadFile;
}
