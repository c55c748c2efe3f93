#include "ui/page_writes.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>

#include <utility>

#include "ui/layout_page.h"
#include "ui/message_prompter.h"
#include "ui/page_model.h"
#include "ui/qt_values.h"
#include "ui/translations.h"

namespace {

// The page's messages from the core are shown in the window's language;
// the prompter behind (a message box, or a test's recorder) gets them so.
class TranslatingPrompter : public Prompter {
public:
    explicit TranslatingPrompter(Prompter& shown) : m_Shown(shown) {}
    void ShowMessage(std::string_view text, PromptIcon icon) override {
        m_Shown.ShowMessage(CoreText("DeviceMessages", text).toStdString(), icon);
    }
    void Confirm(std::string_view question, std::string_view proceed, std::function<void(bool)> answered) override {
        m_Shown.Confirm(CoreText("DeviceMessages", question).toStdString(),
                        CoreText("DeviceMessages", proceed).toStdString(), std::move(answered));
    }
    bool Asking() const override { return m_Shown.Asking(); }

private:
    Prompter& m_Shown;
};

}  // namespace

// One of the hidden id edits, as the device link sees it. The text is kept
// here until the edit is made (nothing shows it; a search reads it).
class PageWrites::IdEdit : public IdField {
public:
    explicit IdEdit(std::function<QLineEdit*()> make_edit) : m_MakeEdit(std::move(make_edit)) {}
    void Attach(QLineEdit* edit) {
        m_Edit = edit;
        m_Edit->setText(ToQString(m_Text));
    }
    std::string Text() const override { return m_Edit != nullptr ? m_Edit->text().toStdString() : m_Text; }
    void SetText(std::string_view text) override {
        m_Text = std::string(text);
        if (m_Edit != nullptr) m_Edit->setText(ToQString(text));
    }
    void FocusAndSelectAll() override {
        QLineEdit* edit = m_MakeEdit();
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }

private:
    std::function<QLineEdit*()> m_MakeEdit;
    std::string m_Text;
    QLineEdit* m_Edit = nullptr;
};

// The status log lives in the hidden multi-line edit. The exact text, CR LF
// line ends included, is kept here, since the edit itself keeps only lines.
class PageWrites::LogSink : public StatusSink {
public:
    // Lines may come before the page is built (a record ignored at start):
    // the edit gets them when it is made.
    void Attach(QPlainTextEdit* edit) {
        m_Edit = edit;
        if (m_Content.empty()) return;
        SetText(m_Content);
        ScrollToEnd();
    }
    std::string Text() const override { return m_Content; }
    void SetText(std::string text) override {
        m_Content = std::move(text);
        if (m_Edit != nullptr) m_Edit->setPlainText(QString::fromStdString(m_Content));
    }
    void ScrollToEnd() override {
        if (m_Edit != nullptr) m_Edit->verticalScrollBar()->setValue(m_Edit->verticalScrollBar()->maximum());
    }
    const std::string& Content() const { return m_Content; }

private:
    std::string m_Content;
    QPlainTextEdit* m_Edit = nullptr;
};

PageWrites::PageWrites(LayoutSize size, PageModel& model, HidPlatform& platform, Prompter* prompter, QWidget* owner,
                       PageSide page)
    : m_Size(size),
      m_Model(model),
      m_Page(std::move(page)),
      m_Platform(platform),
      m_OwnPrompter(prompter ? nullptr : std::make_unique<MessageBoxPrompter>(owner)),
      m_Prompt(prompter ? *prompter : *m_OwnPrompter),
      m_CorePrompt(std::make_unique<TranslatingPrompter>(m_Prompt)),
      m_VendorField(std::make_unique<IdEdit>(m_Page.VendorEdit)),
      m_ProductField(std::make_unique<IdEdit>(m_Page.ProductEdit)),
      m_Ids(std::make_unique<IdFieldSource>(*m_VendorField, *m_ProductField)),
      m_Sink(std::make_unique<LogSink>()),
      m_Log(*m_Sink, LocalTimeOfDay, CoreTranslator("DeviceMessages")) {
    ResetIds();
}

PageWrites::~PageWrites() = default;

void PageWrites::AttachHiddenControls(QPlainTextEdit* log_edit, QLineEdit* vendor_edit, QLineEdit* product_edit) {
    m_Sink->Attach(log_edit);
    m_VendorField->Attach(vendor_edit);
    m_ProductField->Attach(product_edit);
}

void PageWrites::ResetIds() {
    m_VendorField->SetText(DefaultVendorIdText);
    m_ProductField->SetText(DefaultProductIdText);
}

const std::string& PageWrites::StatusLogText() const { return m_Sink->Content(); }

DeviceContext PageWrites::Context() {
    m_Page.Build();
    return DeviceContext{m_Platform, m_Link, *m_Ids, m_Log, *m_CorePrompt};
}

WriteRecordPlace PageWrites::RecordPlace() const {
    return WriteRecordPlace{m_Records, std::string(SizeCaption(m_Size)), false, WriteSource::Window};
}

void PageWrites::WriteAskingAboutRecord(WriteRequest request, std::function<void(const WriteResult&)> finish,
                                        std::string file) {
    WriteRecordPlace place = RecordPlace();
    place.File = std::move(file);
    DeviceContext context = Context();
    WriteResult result = WriteToKeyboard(context, request, place);
    if (result.Outcome != UploadOutcome::RecordNotMarked) {
        finish(result);
        return;
    }
    // Nothing was sent. Written anyway, the old record would still name the
    // map before: only when the user says so.
    const QString question =
        CoreText("DeviceMessages", RecordNotMarkedQuestion).arg(ToQString(result.RecordProblem.value_or("")));
    m_Prompt.Confirm(question.toStdString(), CoreText("DeviceMessages", WriteAnywayButton).toStdString(),
                     [writes = QPointer<PageWrites>(this), request = std::move(request), place, result,
                      finish = std::move(finish)](bool write_anyway) mutable {
                         if (writes.isNull()) return;
                         if (!write_anyway) {
                             // Called off: the question said it all, the status log keeps the outcome.
                             writes->m_Log.AppendStatus(UploadOutcomeMessage(result.Outcome));
                             finish(result);
                             return;
                         }
                         place.WriteAnyway = true;
                         DeviceContext again = writes->Context();
                         finish(WriteToKeyboard(again, request, place));
                     });
}

bool PageWrites::MayStartWrite() {
    if (!m_Prompt.Asking()) return true;
    m_Page.Notice(LayoutPage::tr("一个问题还在等待回答，键盘没有写入。请先回答问题。"));
    return false;
}

void PageWrites::MarkWritten(Layer layer) {
    m_Model.MarkSafe(layer);
    m_Page.Written(layer);
}

void PageWrites::ActivateNewMap(Layer layer) {
    if (!MayStartWrite()) return;
    // The table of the press, whenever the question before it is answered.
    WriteAskingAboutRecord(LayerWrite(m_Model.Editor(), layer), [this, layer](const WriteResult& result) {
        if (result.Outcome != UploadOutcome::NewMapActivated) {
            emit WriteAttempted();
            ShowOutcome(result.Outcome);
            return;
        }
        MarkWritten(layer);
        emit WriteAttempted();
        ShowActivated(layer);
    });
}

void PageWrites::ShowActivated(Layer layer) {
    // The box says which layer went in: the other keeps what it had.
    const QString text =
        layer == Layer::Std ? LayoutPage::tr("启用新布局成功!\n标准层。") : LayoutPage::tr("启用新布局成功!\nFn 层。");
    m_Prompt.ShowMessage(text.toStdString(), UploadOutcomeIcon(UploadOutcome::NewMapActivated));
}

void PageWrites::RestoreStandardMap() {
    RestoreFactoryLayer(Layer::Std, LayoutPage::tr("Restore Standard Map (the keyboard keeps the standard map)"));
}

void PageWrites::RestoreFactoryFnLayer() {
    RestoreFactoryLayer(Layer::Fn,
                        LayoutPage::tr("Restore Factory Fn Layer (the keyboard keeps the factory Fn layer)"));
}

void PageWrites::RestoreFactoryLayer(Layer layer, const QString& step_text) {
    if (!MayStartWrite()) return;
    // The page side is an undo step like any edit; undoing it brings the
    // edits back on screen but cannot take the factory layer out of the keyboard.
    WriteRequest request = FactoryRestore(layer, [this, layer, step_text] {
        RemapEditor reset(m_Model.Editor());
        if (layer == Layer::Fn) {
            reset.ResetFnLayer();
        } else {
            reset.ResetStandardLayer();
        }
        m_Model.PushEdits(reset.Edits(), step_text);
    });
    const UploadOutcome success = request.Success;
    WriteAskingAboutRecord(std::move(request), [this, layer, success](const WriteResult& result) {
        if (result.Outcome == success) MarkWritten(layer);
        emit WriteAttempted();
        ShowOutcome(result.Outcome);
    });
}

void PageWrites::ShowOutcome(UploadOutcome outcome) {
    // A write the user called off after the question needs no second box.
    if (outcome == UploadOutcome::RecordNotMarked) return;
    m_CorePrompt->ShowMessage(UploadOutcomeMessage(outcome), UploadOutcomeIcon(outcome));
}

void PageWrites::FindKeyboardOnly() {
    DeviceContext context = Context();
    FindKeyboard(context);
}

void PageWrites::WriteAgain(const HistoryRecord& record, std::function<void(bool)> written) {
    if (!MayStartWrite()) return;
    const Layer layer = record.Entry.FnLayer ? Layer::Fn : Layer::Std;
    WriteAskingAboutRecord(
        HistoryWrite(record),
        [this, layer, written = std::move(written)](const WriteResult& result) {
            emit WriteAttempted();
            const bool whole = result.Outcome == UploadOutcome::NewMapActivated;
            if (whole) {
                ShowActivated(layer);
            } else {
                ShowOutcome(result.Outcome);
            }
            if (written) written(whole);
        },
        record.Entry.File);
}
