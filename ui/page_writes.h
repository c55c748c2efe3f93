#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "layouts/layout_size.h"
#include "session/device_context.h"
#include "session/status_log.h"
#include "session/write_session.h"

class HidPlatform;
class PageModel;
class Prompter;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// What one page writes into the keyboard, and all it needs for that: the
// device link and the keyboard wanted, the hidden id fields as a search reads
// them, the status log, the message boxes and questions, and where the writes
// are recorded. The page's view only shows; its commands come here. Every
// write is one call of WriteToKeyboard (session/write_session.h).
class PageWrites : public QObject {
    Q_OBJECT
public:
    // What a write asks of the page that shows it.
    struct PageSide {
        // A command may reach a page that was never shown: it is built first,
        // as the page the command speaks of.
        std::function<void()> Build;
        // The hidden id edits, made when first asked for.
        std::function<QLineEdit*()> VendorEdit;
        std::function<QLineEdit*()> ProductEdit;
        // A few seconds' line on the page's hint line.
        std::function<void(const QString&)> Notice;
        // The layer as it is now is in the keyboard.
        std::function<void(Layer)> Written;
    };

    // prompter: where message boxes go; nullptr shows real message boxes
    // owned by owner.
    PageWrites(LayoutSize size, PageModel& model, HidPlatform& platform, Prompter* prompter, QWidget* owner,
               PageSide page);
    ~PageWrites() override;

    // Where the page records what it writes into the keyboard; nullptr: nowhere.
    void SetWriteRecords(LastWrittenStore* records) { m_Records = records; }
    // Which of several keyboards Activate and Restore write (a KeyboardName);
    // empty for the only one.
    void SetWantedKeyboard(std::string name) { m_Link.Wanted = std::move(name); }

    // The hidden controls, once the page made them: the log edit gets the
    // lines said before, the id edits the ids kept meanwhile.
    void AttachHiddenControls(QPlainTextEdit* log_edit, QLineEdit* vendor_edit, QLineEdit* product_edit);
    // Both id fields back to the keyboard's own ids.
    void ResetIds();
    void AppendStatus(std::string_view line, std::initializer_list<std::string_view> args = {}) {
        m_Log.AppendStatus(line, args);
    }
    const std::string& StatusLogText() const;

    // The page's commands: "Activate New Map" writes layer as the page has
    // it; "Restore Standard Map" and Keyboard > "Restore Factory Fn Layer"
    // write the factory table, the page's edits of that layer reset as one
    // undo step; the hidden command only looks for the keyboard.
    void ActivateNewMap(Layer layer);
    void RestoreStandardMap();
    void RestoreFactoryFnLayer();
    void FindKeyboardOnly();
    // Writes an entry of the history again: exactly its table, into its
    // layer, recorded as a new entry; the page keeps its edits. Says how it
    // went as Activate does; written gets whether the whole table went in
    // (nothing is written, and written not called, while a question is open).
    void WriteAgain(const HistoryRecord& record, std::function<void(bool)> written);

signals:
    // A command wrote (or tried to write) a table into the keyboard.
    void WriteAttempted();

private:
    class IdEdit;
    class LogSink;

    DeviceContext Context();
    // Where the page records what it writes.
    WriteRecordPlace RecordPlace() const;
    // Runs request at the page's record place; when the old record cannot be
    // marked, asks whether to write anyway and writes again if so. finish
    // gets the outcome: at once, or once the question was answered (never
    // when the page went first). file: the key map's file name for the
    // history, when there is one.
    void WriteAskingAboutRecord(WriteRequest request, std::function<void(const WriteResult&)> finish,
                                std::string file = {});
    // While a question is open, a second command must not write: a screen
    // reader's action reaches a button the box's modality holds off. Says
    // so on the hint line; true when the command may go ahead.
    bool MayStartWrite();
    // The outcome's message box.
    void ShowOutcome(UploadOutcome outcome);
    void ShowActivated(Layer layer);
    // Both restores: the layer's factory table written, the page's edits of
    // that layer reset as one undo step called step_text.
    void RestoreFactoryLayer(Layer layer, const QString& step_text);
    // The layer went in: it is safe, and no longer marked unwritten.
    void MarkWritten(Layer layer);

    LayoutSize m_Size;
    PageModel& m_Model;
    PageSide m_Page;
    LastWrittenStore* m_Records = nullptr;

    HidPlatform& m_Platform;
    std::unique_ptr<Prompter> m_OwnPrompter;
    Prompter& m_Prompt;
    std::unique_ptr<Prompter> m_CorePrompt;  // m_Prompt, in the window's language
    std::unique_ptr<IdEdit> m_VendorField;
    std::unique_ptr<IdEdit> m_ProductField;
    std::unique_ptr<IdFieldSource> m_Ids;  // both edits, as a search reads them
    std::unique_ptr<LogSink> m_Sink;
    StatusLog m_Log;
    DeviceLink m_Link;
};
