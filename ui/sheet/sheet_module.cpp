#include "ui/sheet/sheet_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include "ui/sheet/sheet_tools.h"

SheetTools* SheetModule::Tools(std::string& error) {
    static SheetTools* tools = nullptr;
    if (tools != nullptr) return tools;
    // A path fixed at build time relative to the program, the same in the
    // build tree and an installation; nothing from outside changes it.
    const QString path = QDir::cleanPath(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(QUILLO_SHEET_MODULE_RELATIVE)));
    static QLibrary library;
    library.setFileName(path);
    if (!library.load()) {
        error =
            "the picture module could not be loaded (" + library.errorString().toStdString() + "). Reinstall Quillo.";
        return nullptr;
    }
    const auto entry = reinterpret_cast<SheetToolsEntryFunction>(library.resolve(SheetToolsEntry));
    if (entry == nullptr) {
        error = "the picture module " + path.toStdString() + " is not the one of this Quillo. Reinstall Quillo.";
        return nullptr;
    }
    tools = entry();
    return tools;
}
