/*
 * Makes a value label report its caption as accessible name and its shown text as accessible
 * value. markCaptionedValue stores the caption as a property on the label; the accessibility
 * factory recognises marked labels by it and builds the special interface for them.
 */
#include "ui/widgets/CaptionedValue.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace qm {

namespace {

const char* captionProperty = "qmValueCaption";

class CaptionedValueAccessible : public QAccessibleWidget {
public:
    explicit CaptionedValueAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        auto* label = static_cast<QLabel*>(widget());
        switch (kind) {
            case QAccessible::Name:
                return label->property(captionProperty).toString();
            case QAccessible::Value:
                return label->text();
            case QAccessible::Description:
            case QAccessible::Help:
                return label->accessibleDescription();
            default:
                return {};
        }
    }
};

QAccessibleInterface* captionedFactory(const QString&, QObject* object) {
    auto* label = qobject_cast<QLabel*>(object);
    // An unset property is invalid, while an empty caption is still a valid one and counts as a
    // mark. For other objects the null result lets Qt try its remaining factories.
    if (label != nullptr && label->property(captionProperty).isValid()) {
        return new CaptionedValueAccessible(label);
    }
    return nullptr;
}

}  // namespace

void markCaptionedValue(QLabel* value, const QString& caption) {
    // The static initialiser runs once per process, so repeated calls do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(captionedFactory);
        return true;
    }();
    (void)installed;
    // Has to come before the query below, which may run the factory.
    value->setProperty(captionProperty, caption);
    // An interface made before the mark (a change announced while the label
    // was being set up) would keep hiding the value: drop it.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(value);
    // An interface of the right type can stay: it reads caption and text from the label at each
    // request.
    if (made != nullptr && dynamic_cast<CaptionedValueAccessible*>(made) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

}  // namespace qm
