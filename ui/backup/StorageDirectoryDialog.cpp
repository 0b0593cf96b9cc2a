/*
 * Lets the user type a new data directory and moves the vault there. Both the button and Enter in
 * the field start _changeDirectory(), a coroutine that inspects the target, asks before replacing
 * an earlier copy, moves the data and reports the result. The busy flag is shared by these two
 * triggers and keeps Enter from starting a second move. The dialog can be closed while the move
 * runs, so the coroutine works on locals and touches the dialog only through a guarded pointer.
 */
#include "ui/backup/StorageDirectoryDialog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/QmError.h"
#include "state/registry/ServiceProviders.h"
#include "state/settings/DataDirectoryMove.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/foundation/PlainText.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/CaptionedValue.h"
#include "ui/widgets/DialogHeader.h"
#include "ui/widgets/FieldIcon.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/LabeledField.h"

namespace qm {

StorageDirectoryDialog::StorageDirectoryDialog(Registry& registry, QString currentDirectory, QWidget* parent)
    : ScrollingDialog(parent), _registry(registry) {
    setObjectName(QStringLiteral("qmStorageDirectoryDialog"));
    setWindowTitle(tr("数据存储目录"));
    setMaximumWidth(600);
    setMinimumWidth(520);
    const ThemeColors& c = AppTheme::current().colors;

    QWidget* content = ScrollingDialog::content();

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);

    auto* header = new DialogHeader(QStringLiteral("folder"), tr("数据存储目录"), this);
    _close = header->closeButton();
    layout->addWidget(header);

    auto* note = new QLabel(
        tr("更改存储目录会将所有现有数据迁移到新位置。请确保选择的目录有足够的磁盘空间。"), content);
    note->setWordWrap(true);
    note->setProperty("helper", true);
    layout->addWidget(note);

    auto* box = new QFrame(content);
    box->setObjectName(QStringLiteral("qmCurrentDirectoryBox"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(14, 12, 14, 12);
    boxLayout->setSpacing(6);
    auto* boxHeader = new QHBoxLayout;
    boxHeader->setSpacing(8);
    // This icon gets a function that reads the theme when called, while the folder icon in the
    // field below is made once with the colour of the moment.
    boxHeader->addWidget(new IconLabel(
        QStringLiteral("info"), 18, [] { return AppTheme::current().colors.primary; }, box));
    auto* boxTitle = new QLabel(tr("当前目录"), box);
    boxTitle->setProperty("textStyle", "strong");
    boxHeader->addWidget(boxTitle, 1);
    boxLayout->addLayout(boxHeader);
    _current = new PlainLabel(currentDirectory, box);
    _current->setObjectName(QStringLiteral("qmCurrentDirectory"));
    _current->setWordWrap(true);
    _current->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _current->setFocusPolicy(Qt::StrongFocus);
    markCaptionedValue(_current, tr("当前目录"));
    _current->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    boxLayout->addWidget(_current);
    layout->addWidget(box);

    _field = new LabeledField(tr("新存储目录"), content);
    _field->setHelperText(tr("请输入绝对路径，留空则使用默认目录"));
    _field->setPlaceholder(QStringLiteral("C:\\Users\\YourName\\QuillmereData"));
    // Starts from the current directory, so a small change needs no retyping; clearing the field
    // selects the default.
    _field->edit()->setText(currentDirectory);
    addDecorativeIcon(_field->edit(), Icons::icon(QStringLiteral("folder_open"), c.onSurfaceVariant, 20));
    layout->addWidget(_field);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    _cancel = new QPushButton(tr("取消"), content);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the field
    // would then click one of them on top of the field's own submitted signal.
    _cancel->setAutoDefault(false);
    _change = new BusyButton(tr("更改目录"), content);
    _change->setObjectName(QStringLiteral("qmChangeDirectory"));
    _change->setProperty("variant", "filled");
    _change->setAutoDefault(false);
    buttons->addWidget(_cancel, 1);
    buttons->addWidget(_change, 1);
    layout->addLayout(buttons);

    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_change, &QPushButton::clicked, this, [this] { _changeDirectory(); });
    connect(_field, &LabeledField::submitted, this, [this] {
        // Enter in the field does not pass through the button, so its busy state offers no
        // protection here.
        if (!_busy) {
            _changeDirectory();
        }
    });
    _field->edit()->setFocus();
}

// Changes the flag and the button together, so the Enter check and the visible state agree.
void StorageDirectoryDialog::_setBusy(bool busy) {
    _busy = busy;
    _change->setBusy(busy);
}

QCoro::Task<> StorageDirectoryDialog::_changeDirectory() {
    QPointer<StorageDirectoryDialog> self(this);
    // Input of only spaces becomes empty and so means the default directory.
    const QString path = _field->text().trimmed();
    // The shared pointer keeps the storage service alive across the waits, even if the dialog goes
    // away.
    const std::shared_ptr<StorageService> storage = _registry.read(storageServiceProvider);
    // Copied out of the member because the dialog may be gone by the time the move needs it.
    Registry& registry = _registry;
    _setBusy(true);
    std::optional<QString> failure;
    try {
        QCoro::Task<MoveTarget> inspecting = storage->inspectMoveTarget(path);
        const MoveTarget found = co_await inspecting;
        // Becomes true only through the user's consent. If the dialog is already gone there is
        // nobody to ask, and the move runs with false.
        bool replace = false;
        if (found == MoveTarget::earlierCopy && self) {
            QCoro::Task<bool> confirming = DialogSeam::confirm(
                self, tr("替换旧副本"), tr("目标目录中有此密码库的旧副本。要用当前数据替换它吗？"),
                tr("替换"), tr("取消"), false, true);
            replace = co_await confirming;
            // Declining leaves the data where it is and the dialog open for another path.
            if (!replace) {
                if (self) {
                    self->_setBusy(false);
                }
                co_return;
            }
        }
        // Finishes and is remembered even when the dialog was closed meanwhile:
        // a vault that moved but was not remembered would seem lost at the
        // next start.
        QCoro::Task<QString> moving = moveDataDirectory(registry, path, replace);
        co_await moving;
    } catch (const std::exception& error) {
        // Only recorded here; the dialog may no longer exist, so reporting waits for the check
        // below. tr() is static and needs no living object.
        failure = tr("更改失败: ") + errorDisplayText(error);
    }
    // A dialog that was closed but not yet deleted still has a valid pointer, hence the extra
    // visibility test.
    if (!self || !self->isVisible()) {
        co_return;
    }
    // Notices belong to the window the dialog was opened over.
    QWidget* context = self->parentWidget() != nullptr ? self->parentWidget() : self.data();
    if (failure) {
        NoticeOverlay::show(context, *failure, NoticeKind::failure);
        // The dialog stays open after a failure, with the typed path kept for another try.
        self->_setBusy(false);
        co_return;
    }
    NoticeOverlay::show(context,
                        path.isEmpty() ? tr("存储目录已更改为默认位置") : tr("存储目录已更改，数据已迁移"));
    self->_setBusy(false);
    self->accept();
}

}  // namespace qm
