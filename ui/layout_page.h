#pragma once

#include <QHash>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

#include "device/device_link.h"
#include "device/status_log.h"
#include "layouts/layout_size.h"
#include "model/remap_editor.h"

class CButtonST;
class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class HidPlatform;
class Prompter;

// One keyboard size: the upper keyboard ("Key Before Remap") to drag from, the
// lower one ("Key After Remap") to drop onto, the layer radios, the two
// commands that write into the keyboard, and the hidden device controls.
class LayoutPage : public QWidget, private RemapObserver {
    Q_OBJECT
public:
    // prompter: where message boxes go; nullptr shows real message boxes.
    LayoutPage(LayoutSize size, HidPlatform& platform, Prompter* prompter, QWidget* parent = nullptr);
    ~LayoutPage() override;

    LayoutSize Size() const { return PageSize; }
    RemapEditor& Editor() { return Remap; }
    const RemapEditor& Editor() const { return Remap; }

    // The page's widgets are made when it is first shown or first asked for,
    // so that start-up builds only the page the user sees.
    void EnsureBuilt();
    bool IsBuilt() const { return Built; }

    CButtonST* BeforeKey(int index);
    CButtonST* AfterKey(int index);
    QAbstractButton* Control(int id);  // any control of the page by its number
    QLineEdit* VendorIdEdit();
    QLineEdit* ProductIdEdit();
    QPlainTextEdit* StatusLogEdit();
    const std::string& StatusLogText() const;

    // The page's commands (buttons 1211, 1212 and the hidden 1219).
    void ActivateNewMap();
    void RestoreStandardMap();
    void FindKeyboardOnly();
    // The hidden "61 Key" / "104 Key" radios: hide or show the 43 key pairs.
    void ShowCompactKeySet(bool compact);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class IdEdit;
    class LogSink;

    void BuildControls();
    void TagControl(QWidget* widget, int id);
    void AfterKeyChanged(int index) override;
    void ResetIdEdits();
    int BeforeIndexOf(const QObject* object) const;
    void PressAt(const QObject* watched);
    void ReleaseAt(QPoint global_point);
    void CancelDrag();
    void EndDragCursor();
    DeviceContext Context();

    LayoutSize PageSize;
    RemapEditor Remap;
    std::array<CButtonST*, RemapKeyCount> BeforeKeys{};
    std::array<CButtonST*, RemapKeyCount> AfterKeys{};
    QLineEdit* VendorEdit = nullptr;
    QLineEdit* ProductEdit = nullptr;
    QPlainTextEdit* LogEdit = nullptr;
    bool DragCursorShown = false;
    bool Built = false;
    QHash<int, QAbstractButton*> ButtonsById;

    HidPlatform& Platform;
    std::unique_ptr<Prompter> OwnPrompter;
    Prompter& Prompt;
    std::unique_ptr<IdEdit> VendorField;
    std::unique_ptr<IdEdit> ProductField;
    std::unique_ptr<LogSink> Sink;
    StatusLog Log;
    DeviceLink Link;
};
