/*
 * Marks menu actions as dangerous and draws them in the theme's error colour. addDangerAction puts
 * a dynamic property on the action; when the menu paints, its own proxy style looks up the action
 * behind each item and asks isDanger about it. Items without the mark go through the Fusion base
 * style unchanged.
 */
#include "ui/widgets/ActionMenu.h"

#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Icons.h"

namespace qm {

namespace {

const char* const dangerProperty = "qmDanger";

class DangerItemStyle : public QProxyStyle {
public:
    DangerItemStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const auto* menu = qobject_cast<const QMenu*>(widget);
        // The style option carries no QAction, so the centre of the item's rectangle leads back to
        // it. actionAt gives null where no action lies, which isDanger answers with false.
        if (element == CE_MenuItem && item != nullptr && menu != nullptr &&
            ActionMenu::isDanger(menu->actionAt(option->rect.center()))) {
            // The option is const, so a copy is recoloured. Four roles are set, so the colour
            // holds whether the base style takes the normal or the highlighted text role.
            QStyleOptionMenuItem danger(*item);
            const QColor error = AppTheme::current().colors.error;
            for (QPalette::ColorRole role :
                 {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::HighlightedText}) {
                danger.palette.setColor(role, error);
            }
            QProxyStyle::drawControl(element, &danger, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

}  // namespace

ActionMenu::ActionMenu(QWidget* parent) : QMenu(parent) {
    auto* style = new DangerItemStyle;
    // setStyle takes no ownership; as a child of the menu the style is deleted with it.
    style->setParent(this);
    setStyle(style);
}

QAction* ActionMenu::addDangerAction(const QString& iconName, const QString& text) {
    // The icon's colour is fixed here, while the text colour is read again at each paint.
    QAction* action = addAction(Icons::icon(iconName, AppTheme::current().colors.error, 18), text);
    action->setProperty(dangerProperty, true);
    return action;
}

bool ActionMenu::isDanger(const QAction* action) {
    return action != nullptr && action->property(dangerProperty).toBool();
}

}  // namespace qm
