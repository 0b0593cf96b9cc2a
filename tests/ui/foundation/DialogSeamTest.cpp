#include "ui/foundation/DialogSeam.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <memory>

namespace qm::test {
namespace {

// The veils over a window: visible ones covering it whole.
int veilsOver(QWidget* window) {
    int count = 0;
    for (QWidget* child :
         window->findChildren<QWidget*>(QStringLiteral("qmDialogScrim"), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && child->geometry() == window->rect()) {
            ++count;
        }
    }
    return count;
}

QDialog* dialogOver(QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->resize(300, 200);
    return dialog;
}

// A second dialog asked for over the main window while one is up stacks on
// that one and is modal to it; each dialog dims what lies below it, and the
// veil goes with the dialog. The veil follows the window's size.
TEST(DialogSeamTest, DialogsStackOneOverTheOtherAndDimWhatIsBelow) {
    auto window = std::make_unique<QWidget>();
    window->resize(700, 500);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    QPointer<QDialog> first = dialogOver(window.get());
    DialogSeam::present(first);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    EXPECT_EQ(veilsOver(window.get()), 1);

    QPointer<QDialog> second = dialogOver(window.get());
    DialogSeam::present(second);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    EXPECT_EQ(second->parentWidget(), first.data());
    EXPECT_EQ(second->windowModality(), Qt::WindowModal);
    EXPECT_EQ(QApplication::activeModalWidget(), second.data());
    EXPECT_EQ(veilsOver(first), 1);
    EXPECT_EQ(veilsOver(window.get()), 1);  // not dimmed twice

    window->resize(760, 540);
    QCoreApplication::processEvents();
    EXPECT_EQ(veilsOver(window.get()), 1);

    second->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(veilsOver(first), 0);
    EXPECT_EQ(veilsOver(window.get()), 1);
    first->hide();  // gone without a result
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(veilsOver(window.get()), 0);
}

}  // namespace
}  // namespace qm::test
