#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>

namespace qm {

// Every dialog of the program is shown through here: window-modal, awaited.
// Tests queue hooks that act on the next dialogs as soon as they appear (type
// into them, press their buttons), so flows run without a person.
class DialogSeam {
public:
    using Hook = std::function<void(QDialog*)>;

    // Runs the hook (from the event loop) on the next dialog presented.
    static void onNextDialog(Hook hook);
    // Answers the next dialog by closing it with the result code.
    static void answerNext(int result);
    static void clearHooks();
    static int pendingHooks();

    // Shows the dialog window-modal and returns its result code once it
    // finished. The dialog is deleted later.
    static QCoro::Task<int> exec(QDialog* dialog);
    // Shows the dialog window-modal without waiting.
    static void present(QDialog* dialog);

    // Yes/no confirmation with the given button texts. destructive paints the
    // confirming button red, caution orange.
    static QCoro::Task<bool> confirm(QWidget* parent, QString title, QString message, QString confirmText,
                                     QString cancelText, bool destructive = false, bool caution = false);
    // The confirmation before anything is deleted: the message, a red confirming
    // button ("删除" unless named) and "取消"; titled "确认删除" unless named.
    static QCoro::Task<bool> confirmDelete(QWidget* parent, QString message, QString title = {},
                                           QString confirmText = {});

    // The dialogs currently shown (tests use it to find them).
    static QList<QDialog*> visibleDialogs();
};

}  // namespace qm
