/*
 * Gives marked widgets an accessible interface that lists a filtered set of children. Marking sets
 * a property on the widget and installs one factory for the whole process; the factory answers for
 * widgets that carry the property and returns null for others, which leaves them to Qt's usual
 * interfaces. Count, lookup and index all go through one filter, so they agree with each other.
 */
#include "ui/shown_children_accessible.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

#include <mutex>

#include "ui/page_builder.h"

namespace {

constexpr char ShownChildrenOnly[] = "quillo_shown_children_only";

class ShownChildrenAccessible : public QAccessibleWidget {
public:
    explicit ShownChildrenAccessible(QWidget* widget) : QAccessibleWidget(widget) {}

    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override {
        const QWidgetList children = Children();
        if (index < 0 || index >= children.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr || !child->object() || !child->object()->isWidgetType()) return -1;
        return static_cast<int>(Children().indexOf(static_cast<QWidget*>(child->object())));
    }

private:
    // Built afresh on each call, so a child shown or hidden since the last query is taken into
    // account. isHidden is the child's own state: hiding a parent does not drop the children here.
    QWidgetList Children() const {
        QWidgetList shown;
        for (QObject* object : widget()->children()) {
            if (!object->isWidgetType()) continue;
            auto* child = static_cast<QWidget*>(object);
            if (child->isWindow() || child->isHidden() || child->property(NotForScreenReaders).toBool()) continue;
            shown.append(child);
        }
        return shown;
    }
};

QAccessibleInterface* MakeShownChildrenAccessible(const QString& /*class_name*/, QObject* object) {
    if (object == nullptr || !object->isWidgetType() || !object->property(ShownChildrenOnly).toBool()) return nullptr;
    return new ShownChildrenAccessible(static_cast<QWidget*>(object));
}

}  // namespace

void ShowOnlyShownChildrenToScreenReaders(QWidget& widget) {
    static std::once_flag factory;
    std::call_once(factory, [] { QAccessible::installFactory(MakeShownChildrenAccessible); });
    // Qt keeps an interface once it is made, so mark the widget before its interface is first
    // asked for.
    widget.setProperty(ShownChildrenOnly, true);
}
