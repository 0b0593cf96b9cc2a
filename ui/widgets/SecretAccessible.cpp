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

// The field shows its text: an eye button switched it to clear text, or it
// is a multi-line field, which has no hidden mode.
bool shownInClear(QObject* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        return line->echoMode() == QLineEdit::Normal;
    }
    return qobject_cast<QPlainTextEdit*>(field) != nullptr;
}

QString shownText(QObject* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        return line->text();
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        return plain->toPlainText();
    }
    return {};
}

int typedLength(QObject* field) {
    auto* line = qobject_cast<QLineEdit*>(field);
    return line != nullptr ? static_cast<int>(line->text().size()) : 0;
}

class SecretFieldAccessible : public QAccessibleWidget {
public:
    explicit SecretFieldAccessible(QWidget* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
            case QAccessible::Name:
                return labelText(widget());
            case QAccessible::Value:
                // What the screen shows: the text once it is shown in clear,
                // otherwise how much was typed, never what.
                return shownInClear(widget()) ? shownText(widget())
                                              : QString(typedLength(widget()), QChar(0x2022));
            case QAccessible::Description:
            case QAccessible::Help:
                return widget()->accessibleDescription();
            default:
                return {};
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.passwordEdit = !shownInClear(widget());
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
