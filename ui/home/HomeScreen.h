#pragma once

#include <QList>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace qm {

class Registry;
class NavigationMenu;
class IconLabel;
class ClipboardCountdown;

// The unlocked vault: a side bar with five sections and the page of the
// selected one. Section pages are rebuilt each time they are selected.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget*(Registry&)>;
    static constexpr int collapsedWidth = 72;
    static constexpr int expandedWidth = 170;

    explicit HomeScreen(Registry& registry, QWidget* parent = nullptr);

    // Installs the page of one section (0 passwords .. 4 settings); sections
    // without one show their title only.
    static void setSectionPage(int index, PageFactory factory);
    static QString sectionLabel(int index);

    int selectedIndex() const { return _selected; }
    bool isCollapsed() const { return _collapsed; }
    void selectSection(int index);
    void toggleCollapsed();
    // Locks the vault now (the side bar's lock button, Ctrl+L).
    void lockNow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _buildPage(int index);
    // Puts the keyboard into the page unless a control of this screen has it:
    // right after unlocking nothing visible does.
    void _focusPageUnlessFocused();
    void _applyCollapsed(bool animate);

    Registry& _registry;
    int _selected = 0;
    bool _collapsed = true;
    QFrame* _sideBar;
    QWidget* _header;
    QLabel* _productName;
    QList<NavigationMenu*> _items;
    QToolButton* _toggle;
    QToolButton* _lock;
    QWidget* _host;
    QVBoxLayout* _hostLayout;
    QPointer<QWidget> _page;
    ClipboardCountdown* _clipboardCountdown;
    QVariantAnimation _widthAnimation;
};

}  // namespace qm
