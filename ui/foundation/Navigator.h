#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <functional>

class QWidget;

namespace qm {

// Page stack of the main window. Pages are full-window widgets on a
// QStackedWidget; only the top one is visible. Removed pages are marked
// unmounted at once and deleted later, so running coroutines see them gone.
class Navigator : public QObject {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget*()>;

    explicit Navigator(QStackedWidget* stack, QObject* parent = nullptr);

    void registerRoute(const QString& name, PageFactory factory);
    bool hasRoute(const QString& name) const { return _routes.contains(name); }

    // Replaces the top page with the named route.
    void pushReplacementNamed(const QString& name);
    // Replaces the top page with a page that has no route name.
    void pushReplacement(QWidget* page);
    // Pushes a full page with a title bar and a back arrow above the current one;
    // the page's own actions (if any) go to the right end of the bar.
    void push(QWidget* page, const QString& title, QWidget* actions = nullptr);
    // Pushes a page as is (it brings its own way back).
    void pushPlain(QWidget* page, const QString& routeName = {});
    // Takes the top page off; the page below shows again. No-op on the last page.
    void pop();
    // Closes every open dialog of the window, removes every page and shows the named route.
    void removeAllAndShowNamed(const QString& name);
    void removeAllAndShow(QWidget* page);

    QWidget* currentPage() const;
    QString currentRouteName() const;
    int depth() const;
    QStackedWidget* stack() const { return _stack; }

    // The navigator of the window that holds this widget (or nullptr).
    static Navigator* of(const QWidget* widget);
    // Rejects every visible dialog that belongs to the navigator's window.
    void closeDialogs();

signals:
    void currentChanged(const QString& routeName);

private:
    QWidget* _build(const QString& name);
    void _addPage(QWidget* page, const QString& routeName);
    void _removePage(QWidget* page);

    QPointer<QStackedWidget> _stack;
    QHash<QString, PageFactory> _routes;
};

}  // namespace qm
