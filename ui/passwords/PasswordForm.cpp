/*
 * Edits one password entry, new or existing, and saves it through the entries notifier. The
 * constructor builds the fields, fills them from the edited entry and then decrypts its secret.
 * The secret has two widgets, a one-line field and a text box for certificates; _applyType() shows
 * one of them and secretText() reads that one. save() validates a snapshot from _values(), builds
 * the entry with the master key and waits for the notifier, with the buttons busy meanwhile. The
 * chosen group lives in _chosenGroup, not in the combo box, because the box is emptied and
 * refilled whenever the groups change.
 */
#include "ui/passwords/PasswordForm.h"

#include "ui/passwords/PasswordHistoryPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/QmError.h"
#include "core/security/PasswordGenerator.h"
#include "state/passwords/GroupRules.h"
#include "state/passwords/PasswordEntriesNotifier.h"
#include "state/passwords/PasswordEntryForm.h"
#include "state/passwords/PasswordGroupsNotifier.h"
#include "state/passwords/PasswordSecrets.h"
#include "state/registry/ServiceProviders.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/Mounted.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/foundation/PlainText.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/FieldIcon.h"
#include "ui/widgets/LabeledField.h"
#include "ui/widgets/ScrollingContent.h"
#include "ui/widgets/SecretAccessible.h"

namespace qm {

namespace {

// The dynamic property gives style sheets something to match these labels by.
QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setProperty("fieldLabel", true);
    return label;
}

void addLeadingIcon(QLineEdit* edit, const QString& icon) {
    addDecorativeIcon(edit, Icons::icon(icon, AppTheme::current().colors.onSurfaceVariant, 20));
}

// Lines of a plain text edit at its current font, plus its frame.
int linesHeight(const QPlainTextEdit* edit, int lines) {
    // With a line spacing of 16, the 8 certificate lines give 150 pixels and the 3 lines of notes
    // give 70.
    return edit->fontMetrics().lineSpacing() * lines + 22;
}

}  // namespace

PasswordForm::PasswordForm(Registry& registry, std::optional<PasswordEntry> editing, QWidget* parent)
    : QWidget(parent), _registry(registry), _editing(std::move(editing)) {
    setObjectName(isEdit() ? QStringLiteral("qmEditPasswordForm") : QStringLiteral("qmAddPasswordForm"));
    const ThemeColors& colors = AppTheme::current().colors;
    // The fields scroll; the save buttons stay in sight below them at any
    // window height.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new ScrollingContent(this);
    _fieldsScroll = scroll;
    _fieldsScroll->setObjectName(QStringLiteral("qmFormFields"));
    scroll->verticalOnly();
    QWidget* fields = scroll->content();
    fields->setObjectName(QStringLiteral("qmFormFieldsBody"));
    auto* layout = new QVBoxLayout(fields);
    layout->setContentsMargins(20, 8, 20, 8);
    layout->setSpacing(12);
    _fieldsScroll->viewport()->setAutoFillBackground(false);
    fields->setAutoFillBackground(false);
    outer->addWidget(_fieldsScroll, 1);
    auto* actions = new QVBoxLayout;
    actions->setContentsMargins(20, 8, 20, 20);

    // No value means no group. An edited entry starts with its stored group, even before the
    // groups are loaded.
    _chosenGroup = _editing ? std::optional<QString>(_editing->groupId) : std::nullopt;
    auto* groupLabel = fieldLabel(tr("分组"), this);
    _group = new QComboBox(this);
    _group->setObjectName(QStringLiteral("qmGroupChoice"));
    _group->setMinimumHeight(44);
    groupLabel->setBuddy(_group);
    _group->setAccessibleName(tr("分组"));
    layout->addWidget(groupLabel);
    // Adding to this layout moves the widget from the form into the scrolled body, since the
    // layout belongs to that body.
    layout->addWidget(_group);

    auto* typeLabel = fieldLabel(tr("密钥类型"), this);
    _type = new QComboBox(this);
    _type->setObjectName(QStringLiteral("qmTypeChoice"));
    _type->setMinimumHeight(44);
    _type->setAccessibleName(tr("密钥类型"));
    // The type is stored as item data, which chosenType() reads back instead of the index.
    for (PasswordEntryType type : passwordEntryType::all()) {
        _type->addItem(Icons::icon(passwordEntryType::iconName(type), colors.primary, 20),
                       passwordEntryType::displayName(type), static_cast<int>(type));
    }
    // Every type in sight when the list opens, "其他" last.
    _type->setMaxVisibleItems(_type->count());
    typeLabel->setBuddy(_type);
    layout->addWidget(typeLabel);
    layout->addWidget(_type);

    _title = new LabeledField(tr("标题"), this);
    _title->setPlaceholder(tr("例如：Google 账号"));
    addLeadingIcon(_title->edit(), QStringLiteral("title"));
    _address = new LabeledField(QString(), this);
    addLeadingIcon(_address->edit(), QStringLiteral("language"));
    _username = new LabeledField(QString(), this);
    _username->setObjectName(QStringLiteral("qmUsernameField"));
    _secret = new LabeledField(QString(), this);
    _secret->setSecret(true, true);
    addLeadingIcon(_secret->edit(), QStringLiteral("lock"));
    _generate = _secret->edit()->addAction(
        Icons::icon(QStringLiteral("refresh"), colors.onSurfaceVariant, 20), QLineEdit::TrailingPosition);
    _generate->setObjectName(QStringLiteral("qmGeneratePassword"));
    _generate->setText(tr("生成密码"));
    _generate->setToolTip(tr("生成密码"));
    connect(_generate, &QAction::triggered, this, [this] {
        _secret->edit()->setText(PasswordGenerator::generate());
        // A word count left by an earlier passphrase does not describe the new password.
        _secret->setHelperText(QString());
    });
    // Words are easier to type on another device; the strength is shown under the field.
    _generatePassphrase = _secret->edit()->addAction(
        Icons::icon(QStringLiteral("key"), colors.onSurfaceVariant, 20), QLineEdit::TrailingPosition);
    _generatePassphrase->setObjectName(QStringLiteral("qmGeneratePassphrase"));
    _generatePassphrase->setText(tr("生成口令"));
    _generatePassphrase->setToolTip(tr("生成口令"));
    connect(_generatePassphrase, &QAction::triggered, this, [this] {
        // The same word count goes into the generator and both numbers of the helper text, so the
        // strength shown fits what was generated.
        _secret->edit()->setText(PassphraseGenerator::generate(passphraseWords, QStringLiteral("-")));
        _secret->setHelperText(tr("口令：%1 个单词，约 %2 位")
                                   .arg(passphraseWords)
                                   .arg(PassphraseGenerator::entropyBits(passphraseWords), 0, 'f', 1));
    });
    layout->addWidget(_title);
    layout->addWidget(_address);
    layout->addWidget(_username);
    layout->addWidget(_secret);

    _certificateBox = new QWidget(this);
    auto* certificateLayout = new QVBoxLayout(_certificateBox);
    certificateLayout->setContentsMargins(0, 0, 0, 0);
    certificateLayout->setSpacing(6);
    _certificateLabel = fieldLabel(QString(), _certificateBox);
    _certificate = new QPlainTextEdit(_certificateBox);
    _certificate->setObjectName(QStringLiteral("qmCertificateText"));
    // Tab moves to the next field instead of being typed into the text.
    _certificate->setTabChangesFocus(true);
    // Asks input methods not to store, predict or capitalise: a changed letter would corrupt the
    // certificate.
    _certificate->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                      Qt::ImhNoAutoUppercase);
    _certificate->setFixedHeight(linesHeight(_certificate, 8));
    markSecretForAccessibility(_certificate);
    _certificateLabel->setBuddy(_certificate);
    _certificateError = new PlainLabel(_certificateBox);
    _certificateError->setProperty("fieldError", true);
    _certificateError->hide();
    certificateLayout->addWidget(_certificateLabel);
    certificateLayout->addWidget(_certificate);
    certificateLayout->addWidget(_certificateError);
    layout->addWidget(_certificateBox);

    auto* notesLabel = fieldLabel(tr("备注（可选）"), this);
    _notes = new QPlainTextEdit(this);
    _notes->setObjectName(QStringLiteral("qmNotes"));
    _notes->setTabChangesFocus(true);
    _notes->setFixedHeight(linesHeight(_notes, 3));
    _notes->setAccessibleName(tr("备注（可选）"));
    notesLabel->setBuddy(_notes);
    layout->addWidget(notesLabel);
    layout->addWidget(_notes);

    _sync = new QCheckBox(tr("启用同步"), this);
    // New entries sync unless the user turns it off; an edited entry keeps its setting.
    _sync->setChecked(_editing ? _editing->syncEnabled : true);
    auto* syncNote = new QLabel(tr("关闭后此密码仅保存在本地，不会同步到云端"), this);
    syncNote->setProperty("muted", true);
    syncNote->setWordWrap(true);
    _sync->setAccessibleDescription(syncNote->text());
    layout->addWidget(_sync);
    layout->addWidget(syncNote);
    layout->addSpacing(8);
    // A new entry has no id yet, and so no history to show.
    if (_editing) {
        _history = new PasswordHistoryPanel(
            _editing->id, _registry.read(passwordEntriesProvider)->history(_editing->id), this);
        layout->addWidget(_history);
    }

    // Only an edit form gets a cancel button, so _setBusy() and keyPressEvent() test _cancel for
    // null before using it.
    if (isEdit()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        _cancel = new QPushButton(tr("取消"), this);
        _cancel->setMinimumHeight(44);
        _save = new BusyButton(tr("保存修改"), this);
        _save->setProperty("variant", "filled");
        _save->setMinimumHeight(44);
        row->addWidget(_cancel, 1);
        row->addWidget(_save, 1);
        actions->addLayout(row);
        connect(_cancel, &QPushButton::clicked, this, &PasswordForm::cancelled);
    } else {
        _save = new BusyButton(tr("保存密码"), this);
        _save->setProperty("variant", "filled");
        _save->setMinimumHeight(44);
        actions->addWidget(_save);
    }
    // Takes up spare height below the last field, so the fields stay together at the top.
    layout->addStretch(1);
    outer->addLayout(actions);
    // The task returned by save() is dropped here, so no caller sees its exceptions; save() turns
    // failures into notices itself.
    connect(_save, &QPushButton::clicked, this, [this] { save(); });

    if (_editing) {
        _title->edit()->setText(_editing->title);
        _address->edit()->setText(_editing->website);
        _username->edit()->setText(_editing->username);
        _notes->setPlainText(_editing->notes.value_or(QString()));
        // Selects by enum value, so passwordEntryType::all() must list the types in the order of
        // their values. The change signal is connected only afterwards, and the direct
        // _applyType() call below sets up the fields once, for new entries too.
        _type->setCurrentIndex(static_cast<int>(_editing->type));
    }
    connect(_type, &QComboBox::currentIndexChanged, this, [this] { _applyType(); });
    _applyType();

    auto groups = _registry.read(passwordGroupsProvider);
    // The listener refills the box on later states; the direct call after it covers the state as
    // it is now.
    groups->listen(this, [this](const PasswordGroupsState&) { _fillGroups(); });
    _fillGroups();
    // activated fires only when the user picks an item, not when _fillGroups() clears the box or
    // sets its index, so a refill cannot change _chosenGroup. Picking "无分组" has empty item data
    // and resets the group to no value.
    connect(_group, &QComboBox::activated, this, [this](int index) {
        const QString id = _group->itemData(index).toString();
        _chosenGroup = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    });

    if (_editing) {
        // Only into the field: the form keeps no other copy of the secret.
        const SecretOutcome outcome = decryptEntrySecret(*_registry.read(authServiceProvider), *_editing);
        // Both widgets get the secret, so it is there whichever one the type shows. On failure
        // both stay empty and the form still opens.
        if (outcome.secret) {
            _secret->edit()->setText(*outcome.secret);
            _certificate->setPlainText(*outcome.secret);
        } else if (outcome.failure.startsWith(tr("解密失败"))) {
            qWarning().noquote() << outcome.failure;
        }
    }
}

PasswordEntryType PasswordForm::chosenType() const {
    return static_cast<PasswordEntryType>(_type->currentData().toInt());
}

// Turns "no value" into the id that the group rules use for no group.
QString PasswordForm::chosenGroupId() const {
    return _chosenGroup.value_or(QString::fromLatin1(groupRules::noGroupId));
}

// Reads only the widget that belongs to the type; the hidden one may still hold older text.
QString PasswordForm::secretText() const {
    return chosenType() == PasswordEntryType::certificate ? _certificate->toPlainText() : _secret->text();
}

// Adapts labels, icon and the visible secret widget to the chosen type. The text must be carried
// over before the visibility changes further down, because the old visibility is what tells which
// widget was in use.
void PasswordForm::_applyType() {
    const PasswordEntryType type = chosenType();
    const passwordEntryForm::Labels labels = passwordEntryForm::labelsFor(type);
    const bool certificate = type == PasswordEntryType::certificate;
    // What was typed stays when the type changes.
    if (certificate && _secret->isVisibleTo(this)) {
        _certificate->setPlainText(_secret->text());
    } else if (!certificate && _certificateBox->isVisibleTo(this)) {
        _secret->edit()->setText(_certificate->toPlainText());
    }
    _address->setLabel(labels.address);
    _address->setPlaceholder(type == PasswordEntryType::website ? tr("例如：https://www.google.com")
                                                                : tr("根据需要填写"));
    _username->setLabel(labels.username);
    _secret->setLabel(labels.secret);
    _certificateLabel->setText(labels.secret);
    _certificate->setAccessibleName(labels.secret);
    const QString userIcon =
        type == PasswordEntryType::wifi ? QStringLiteral("wifi") : QStringLiteral("person");
    addLeadingIcon(_username->edit(), userIcon);
    _secret->setVisible(!certificate);
    _certificateBox->setVisible(certificate);
    // Messages of the earlier type's rules no longer apply.
    _address->setError(QString());
    _username->setError(QString());
    _secret->setError(QString());
    _certificateError->hide();
}

// Rebuilds the choices and selects the one that matches _chosenGroup, which is read but not
// changed here.
void PasswordForm::_fillGroups() {
    const PasswordGroupsState& state = _registry.read(passwordGroupsProvider)->state();
    _group->clear();
    if (state.isLoading()) {
        return;  // no choices while loading
    }
    _group->addItem(Icons::icon(QStringLiteral("folder"), AppTheme::current().colors.onSurfaceVariant, 18),
                    QCoreApplication::translate("GroupRules", groupRules::noGroupName), QString());
    // Index 0 is "无分组", and it stays selected when nothing matches.
    int shown = 0;
    if (const PasswordGroupList* groups = state.dataOrNull()) {
        for (const PasswordGroup& group : *groups) {
            _group->addItem(Icons::icon(QStringLiteral("folder"), AppTheme::current().colors.primary, 18),
                            group.name, group.id);
            if (_chosenGroup && *_chosenGroup == group.id) {
                // The item just added is the last one: for the second group the box holds 3 items,
                // so the index is 2.
                shown = _group->count() - 1;
            }
        }
    }
    // A group id that no longer exists shows as "无分组" but is kept.
    _group->setCurrentIndex(shown);
}

// Writes a message to each checked field, empty when it has no problem, so a new attempt also
// removes the messages of the last one. The secret's message goes to the visible widget only;
// _applyType() clears both when the type changes.
bool PasswordForm::_validate() {
    const passwordEntryForm::Problems errors = passwordEntryForm::validate(_values());
    _title->setError(errors.title);
    _address->setError(errors.website);
    _username->setError(errors.username);
    if (chosenType() == PasswordEntryType::certificate) {
        _certificateError->setText(errors.secret);
        _certificateError->setVisible(!errors.secret.isEmpty());
    } else {
        _secret->setError(errors.secret);
    }
    return errors.ok();
}

// save() must pair each call with true with one with false, on failure too, or the buttons stay
// blocked.
void PasswordForm::_setBusy(bool busy) {
    _save->setBusy(busy);
    if (_cancel != nullptr) {
        _cancel->setEnabled(!busy);
    }
}

// One snapshot of the fields, used both for validation and for building the entry. Texts are
// passed on as typed, without trimming.
passwordEntryForm::Values PasswordForm::_values() const {
    passwordEntryForm::Values values;
    values.title = _title->text();
    values.website = _address->text();
    values.username = _username->text();
    values.secret = secretText();
    values.notes = _notes->toPlainText();
    values.groupId = _chosenGroup;
    values.type = chosenType();
    values.syncEnabled = _sync->isChecked();
    return values;
}

// Empties both secret widgets, as the hidden one can hold a copy too. Group, type and sync keep
// their values for the next entry.
void PasswordForm::_clearTexts() {
    _title->edit()->clear();
    _address->edit()->clear();
    _username->edit()->clear();
    _secret->edit()->clear();
    _certificate->clear();
    _notes->clear();
}

}  // namespace qm

namespace qm {

// Only keys that the focused child did not take arrive here.
void PasswordForm::keyPressEvent(QKeyEvent* event) {
    // Enter saves from every one-line field, list and switch and from the save
    // button (the notes keep it for new lines); on "取消" it cancels.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (_cancel != nullptr && _cancel->hasFocus()) {
            _cancel->click();
        } else if (!_save->isBusy()) {
            save();
        }
        // Enter is used up even during a running save, so it neither starts a second one nor
        // travels on to the parent widget.
        return;
    }
    QWidget::keyPressEvent(event);
}

// Runs up to the co_await in the caller's turn and resumes later from the event loop if the save
// has to wait. An invalid form returns before anything is marked busy.
QCoro::Task<> PasswordForm::save() {
    if (!_validate()) {
        co_return;
    }
    // The form can be closed and destroyed during the wait; the pointer then becomes null and the
    // code below leaves the widgets alone.
    QPointer<PasswordForm> self(this);
    _setBusy(true);
    QString failure;
    try {
        const auto key = _registry.read(authServiceProvider)->masterKeyCopy();
        // Built before the wait, so typing during the save does not change what is stored. An
        // exception from the encryption or the key is caught below like a failed save.
        const PasswordEntry entry = isEdit() ? passwordEntryForm::buildEdited(*_editing, _values(), key)
                                             : passwordEntryForm::buildNew(_values(), key);
        auto entries = _registry.read(passwordEntriesProvider);
        // The list is reloaded either way; a failed save raises here and the
        // form keeps everything typed.
        QCoro::Task<> saving = isEdit() ? entries->updateEntry(entry) : entries->addEntry(entry);
        // A failed save throws here and skips both the saved signal and the clearing of the
        // fields.
        co_await saving;
        if (self) {
            emit self->saved(entry.id);
            NoticeOverlay::show(self, isEdit() ? tr("密码已更新") : tr("密码已保存"), NoticeKind::success);
            // An add form is emptied for the next entry, while an edit form keeps its texts.
            if (!self->isEdit()) {
                self->_clearTexts();
            }
        }
    } catch (const QmError& error) {
        // Handlers are tried in order, so a QmError is shown with its own display text.
        failure = tr("错误: ") + error.displayText();
    } catch (const std::exception& error) {
        failure = tr("错误: ") + QString::fromUtf8(error.what());
    }
    // Success and failure meet here, so the buttons are released on both paths.
    if (self) {
        if (!failure.isEmpty()) {
            NoticeOverlay::show(self, failure, NoticeKind::failure);
        }
        self->_setBusy(false);
    }
}

}  // namespace qm
