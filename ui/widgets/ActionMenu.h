#pragma once

#include <QMenu>

namespace qm {

// A pop-up menu whose destructive actions are drawn in the theme's error
// colour. Style sheets cannot address one item of a menu, and the theme's
// text colour overrides an item's own palette, so the menu draws through a
// style of its own that recolours those items only.
class ActionMenu : public QMenu {
    Q_OBJECT
public:
    explicit ActionMenu(QWidget* parent = nullptr);

    // Adds an action drawn in the error colour, with its icon in that colour.
    QAction* addDangerAction(const QString& iconName, const QString& text);
    static bool isDanger(const QAction* action);
};

}  // namespace qm
