#include "ui/widgets/SecretAccessible.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qm {

namespace {

const char* secretProperty = "qmSecretText";

// The text of the label that names the field, when it has one.
QString labelText(QWidget* field) {
    if (!field->accessibleName().isEmpty()) {
        return field->accessibleName();
    }
    if (QWidget* parent = field->parentWidget()) {
        for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (label->buddy() == field) {
                return label->text().remove(QLatin1Char('&'));
            }
        }
    }
    return {};
}

int typedLength(QObject* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        return static_cast<int>(line->text().size());
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        return static_cast<int>(plain->document()->characterCount()) - 1;
    }
    return 0;
}

class SecretFieldAccessible : public QAccessibleWidget {
public:
    explicit SecretFieldAccessible(QWidget* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
            case QAccessible::Name:
                return labelText(widget());
            case QAccessible::Value:
                // How much was typed, never what.
                return QString(typedLength(widget()), QChar(0x2022));
            case QAccessible::Description:
            case QAccessible::Help:
                return widget()->accessibleDescription();
            default:
                return {};
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.passwordEdit = true;
        s.editable = true;
        s.focusable = true;
        return s;
    }
};

QAccessibleInterface* secretFactory(const QString&, QObject* object) {
    if (object != nullptr && object->isWidgetType() && object->property(secretProperty).toBool()) {
        return new SecretFieldAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

}  // namespace

void markSecretForAccessibility(QWidget* field) {
    static const bool installed = [] {
        QAccessible::installFactory(secretFactory);
        return true;
    }();
    (void)installed;
    field->setProperty(secretProperty, true);
}

bool isSecretForAccessibility(const QWidget* field) {
    return field->property(secretProperty).toBool();
}

}  // namespace qm
