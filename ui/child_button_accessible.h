#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPointer>
#include <QWidget>
#include <QWindow>

// A button drawn inside a widget of ours (a key of a keyboard view, an inert
// button), as screen readers see it: a push button without children, a child
// of its widget's own accessible, that lives as long as the widget. A
// subclass tells what the button is called, where it is, its state and what
// its actions do; this keeps the rest of the accessible tree's rules.
class ChildButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ChildButtonAccessible(QWidget* owner, int index) : m_Owner(owner), m_Index(index) {}

    bool isValid() const override { return !m_Owner.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_Owner ? m_Owner->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return m_Owner ? QAccessible::queryAccessibleInterface(m_Owner.data()) : nullptr;
    }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
    QAccessible::Role role() const override { return QAccessible::Button; }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList keyBindingsForAction(const QString& /*action_name*/) const override { return {}; }

protected:
    int Index() const { return m_Index; }
    // The button's place on the owner, on the screen.
    QRect OnScreen(const QRect& on_owner) const {
        return m_Owner ? QRect(m_Owner->mapToGlobal(on_owner.topLeft()), on_owner.size()) : QRect();
    }

private:
    QPointer<QWidget> m_Owner;
    int m_Index;
};
