/*
 * Places a passive icon label inside a line edit and widens the left text margin to make room for
 * it. An event filter owned by the field keeps the icon vertically centred.
 */
#include "ui/widgets/FieldIcon.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>

namespace qm {

namespace {

constexpr int leftInset = 10;
constexpr int gap = 6;

// Keeps the icon centred at the field's start as the field changes size.
class IconPlacer : public QObject {
public:
    IconPlacer(QLineEdit* edit, QLabel* icon) : QObject(edit), _edit(edit), _icon(icon) {
        edit->installEventFilter(this);
        _place();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            _place();
        }
        // The event is only observed; returning true would keep it from the field.
        return false;
    }

private:
    void _place() {
        const QSize size = _icon->size();
        // A field 40 high with an icon of 20 puts the icon at y = (40 - 20) / 2 = 10.
        _icon->move(leftInset, (_edit->height() - size.height()) / 2);
    }

    QLineEdit* _edit;
    QLabel* _icon;
};

}  // namespace

void addDecorativeIcon(QLineEdit* edit, const QIcon& icon, int size) {
    // On a repeated call only the picture changes. Going on would widen the margin again and add a
    // second label and filter.
    if (auto* shown = edit->findChild<QLabel*>(QStringLiteral("qmFieldIcon"), Qt::FindDirectChildrenOnly)) {
        shown->setPixmap(icon.pixmap(size, size));
        return;
    }
    auto* label = new QLabel(edit);
    label->setObjectName(QStringLiteral("qmFieldIcon"));
    label->setPixmap(icon.pixmap(size, size));
    // Must come before the placer is made, as its constructor already reads the label's size.
    label->setFixedSize(size, size);
    label->setFocusPolicy(Qt::NoFocus);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QMargins margins = edit->textMargins();
    edit->setTextMargins(margins.left() + size + gap, margins.top(), margins.right(), margins.bottom());
    new IconPlacer(edit, label);
}

}  // namespace qm
