/*
 * Adds authenticator entries in three ways, one per tab: a QR code from a picture file or the
 * clipboard, typed fields, or a pasted link. Both picture sources end in _decodeBytes, which
 * decodes on a worker thread and then, like addLink, sends the text to the notifier as a migration
 * import or a single otpauth link. The QR tab takes its view from _decoding, _qrMessage and
 * _pickedImage through _updateQrArea. Waiting coroutines hold the dialog through a QPointer, and
 * _decodeRun tells a current decoding from one that was cancelled or outlived by closing.
 */
#include "ui/totp/AddTotpDialog.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/async/WorkerTask.h"
#include "core/totp/OtpMigrationLink.h"
#include "core/totp/TotpService.h"
#include "state/registry/PlatformProviders.h"
#include "state/totp/TotpEntriesNotifier.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/foundation/PlainText.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/FieldIcon.h"
#include "ui/widgets/FilePicker.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/LabeledField.h"
#include "ui/widgets/ProgressRing.h"

namespace qm {

namespace {

// The values are indexes into _qrArea, so they must follow the order in which _buildQrTab adds the
// pages.
enum QrAreaPage { decodingPage, messagePage, previewPage, hintPage };

// Covers links for a single entry. Migration links are recognised by OtpMigrationLink before this
// prefix is tested.
const QString otpauthPrefix = QStringLiteral("otpauth://");
// Limits how much of an unusable QR text is quoted: of 60 characters the first 50 are shown,
// followed by three dots.
constexpr int shownContentLength = 50;

// Same check as the notifier's rule, before anything is sent there.
bool base32Letter(QChar ch) {
    return (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) ||
           (ch >= QLatin1Char('2') && ch <= QLatin1Char('7'));
}

QPushButton* iconButton(const QString& text, const QString& icon, QWidget* parent) {
    auto* button = new QPushButton(Icons::icon(icon, AppTheme::current().colors.primary, 18), text, parent);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// Returns the message for the first rule broken, or an empty string for an acceptable secret. The
// length counts only Base32 letters, so spaces and padding do not help a short secret: "JBSW Y3DP"
// counts as 8, not 9. A wrong character is not counted either, so a secret that is both short and
// misspelt gets the length message.
QString AddTotpDialog::secretError(const QString& secret) {
    if (secret.isEmpty()) {
        return tr("请输入密钥");
    }
    const QString upper = secret.toUpper();
    const auto valid = std::count_if(upper.begin(), upper.end(), base32Letter);
    if (valid < minimumSecretLength) {
        return tr("密钥长度不足（至少16个字符）");
    }
    if (!TotpService::isAcceptableSecret(secret)) {
        return tr("密钥只能包含 A-Z 和 2-7（空格和 = 除外）");
    }
    return {};
}

AddTotpDialog::AddTotpDialog(Registry& registry, QWidget* parent)
    : QDialog(parent),
      _notifier(registry.read(totpEntriesProvider)),
      _clipboard(registry.read(clipboardProvider)),
      _decoder(registry.read(qrDecoderProvider)) {
    setObjectName(QStringLiteral("qmAddTotpDialog"));
    setWindowTitle(tr("添加验证器"));
    setMinimumWidth(480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 16, 24);
    layout->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(tr("添加验证器"), this);
    title->setProperty("title", true);
    titleRow->addWidget(title, 1);
    _close = new QToolButton(this);
    _close->setIcon(Icons::icon(QStringLiteral("close"), AppTheme::current().colors.onSurfaceVariant, 20));
    _close->setIconSize(QSize(20, 20));
    _close->setToolTip(tr("关闭"));
    _close->setAccessibleName(tr("关闭"));
    // reject() ends in done(), like Escape and a successful add, so done() is the one place that
    // turns a running decoding stale.
    connect(_close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(_close);
    layout->addLayout(titleRow);

    _tabs = new QTabWidget(this);
    _tabs->setDocumentMode(true);
    const QColor iconColor = AppTheme::current().colors.primary;
    // The tabs have to be added in the order of the tab constants, as qrTab is used as an index
    // just below.
    _tabs->addTab(_buildQrTab(), Icons::icon(QStringLiteral("qr_code"), iconColor, 18), tr("二维码"));
    _tabs->addTab(_buildManualTab(), Icons::icon(QStringLiteral("edit"), iconColor, 18), tr("手动输入"));
    _tabs->addTab(_buildLinkTab(), Icons::icon(QStringLiteral("link"), iconColor, 18), tr("粘贴链接"));
    _tabs->setCurrentIndex(qrTab);
    layout->addWidget(_tabs);
    layout->addStretch(1);
    // Needed for the first display: a stacked widget starts on the page added first, which is the
    // decoding page, while nothing is being decoded yet.
    _updateQrArea();
    // Opens on its first control; closing comes last in the Tab order. Enter
    // belongs to the tab shown (a field adds), never to a dialog-wide default.
    setTabOrder(_linkAdd, _close);
    // Buttons inside a QDialog are auto-default from the start. The loop has to come after the
    // three tabs are built, or it would miss their buttons.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
    }
    _upload->setFocus(Qt::OtherFocusReason);
}

QWidget* AddTotpDialog::_buildQrTab() {
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(8, 16, 8, 0);
    layout->setSpacing(12);
    auto* buttons = new QHBoxLayout;
    _upload = iconButton(tr("上传图片"), QStringLiteral("upload"), tab);
    _pasteImage = iconButton(tr("粘贴截图"), QStringLiteral("paste"), tab);
    connect(_upload, &QPushButton::clicked, this, [this] { uploadImage(); });
    connect(_pasteImage, &QPushButton::clicked, this, [this] { pasteScreenshot(); });
    buttons->addWidget(_upload);
    buttons->addWidget(_pasteImage);
    layout->addLayout(buttons);

    _qrArea = new QStackedWidget(tab);
    _qrArea->setObjectName(QStringLiteral("qmQrArea"));
    // A fixed height keeps the dialog from jumping as the pages change; the preview, at most 170
    // pixels high, fits in.
    _qrArea->setFixedHeight(180);
    auto* decoding = new QWidget(_qrArea);
    auto* decodingLayout = new QVBoxLayout(decoding);
    decodingLayout->addStretch(1);
    decodingLayout->addWidget(new ProgressRing(36, decoding), 0, Qt::AlignHCenter);
    auto* decodingText = new QLabel(tr("正在识别二维码…"), decoding);
    decodingText->setProperty("muted", true);
    decodingLayout->addWidget(decodingText, 0, Qt::AlignHCenter);
    // The cancel button is part of the decoding page, so it is in view only while a decoding runs.
    _cancelDecoding = new QPushButton(tr("取消"), decoding);
    _cancelDecoding->setObjectName(QStringLiteral("qmCancelDecoding"));
    _cancelDecoding->setAccessibleName(tr("取消识别"));
    connect(_cancelDecoding, &QPushButton::clicked, this, &AddTotpDialog::cancelDecoding);
    decodingLayout->addWidget(_cancelDecoding, 0, Qt::AlignHCenter);
    decodingLayout->addStretch(1);
    _qrArea->addWidget(decoding);

    auto* message = new QWidget(_qrArea);
    auto* messageLayout = new QVBoxLayout(message);
    messageLayout->addStretch(1);
    messageLayout->addWidget(
        new IconLabel(
            QStringLiteral("error"), 36, [] { return AppTheme::current().colors.error; }, message),
        0, Qt::AlignHCenter);
    _qrMessageLabel = new PlainLabel(message);
    _qrMessageLabel->setObjectName(QStringLiteral("qmQrMessage"));
    _qrMessageLabel->setAlignment(Qt::AlignCenter);
    _qrMessageLabel->setWordWrap(true);
    _qrMessageLabel->setProperty("tone", "error");
    messageLayout->addWidget(_qrMessageLabel);
    messageLayout->addStretch(1);
    _qrArea->addWidget(message);

    // Holds a scaled copy of the picked file, set in _updateQrArea. A pasted screenshot has no
    // path and therefore no preview.
    _preview = new QLabel(_qrArea);
    _preview->setAlignment(Qt::AlignCenter);
    _preview->setAccessibleName(tr("图片预览"));
    _qrArea->addWidget(_preview);

    auto* hint = new QWidget(_qrArea);
    auto* hintLayout = new QVBoxLayout(hint);
    hintLayout->addStretch(1);
    hintLayout->addWidget(
        new IconLabel(
            QStringLiteral("qr_scanner"), 48, [] { return AppTheme::current().colors.outline; }, hint),
        0, Qt::AlignHCenter);
    auto* hintText = new QLabel(tr("上传二维码图片或粘贴截图"), hint);
    hintText->setProperty("muted", true);
    hintLayout->addWidget(hintText, 0, Qt::AlignHCenter);
    hintLayout->addStretch(1);
    _qrArea->addWidget(hint);
    layout->addWidget(_qrArea);
    return tab;
}

QWidget* AddTotpDialog::_buildManualTab() {
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(8, 16, 8, 0);
    layout->setSpacing(12);
    const auto iconAction = [](LabeledField* field, const QString& icon) {
        addDecorativeIcon(field->edit(), Icons::icon(icon, AppTheme::current().colors.onSurfaceVariant, 20));
    };
    _issuer = new LabeledField(tr("发行者（可选）"), tab);
    _issuer->setPlaceholder(tr("例如：Google、GitHub"));
    iconAction(_issuer, QStringLiteral("business"));
    _account = new LabeledField(tr("账户"), tab);
    _account->setPlaceholder(tr("例如：user@example.com"));
    iconAction(_account, QStringLiteral("person"));
    _secret = new LabeledField(tr("密钥（Secret Key）"), tab);
    _secret->setPlaceholder(tr("Base32 编码的密钥"));
    _secret->setSecret(true, true);
    iconAction(_secret, QStringLiteral("key"));
    // Upper-cased while typing, the cursor at the end.
    connect(_secret->edit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        // Setting the text emits textChanged again; the comparison ends this, since the second
        // pass finds the text already in upper case. The cursor position uses the new length
        // because upper-casing can lengthen a text: "ß" becomes "SS".
        const QString upper = text.toUpper();
        if (upper != text) {
            _secret->edit()->setText(upper);
            _secret->edit()->setCursorPosition(int(upper.size()));
        }
    });
    for (LabeledField* field : {_issuer, _account, _secret}) {
        layout->addWidget(field);
        connect(field, &LabeledField::submitted, this, [this] { addManual(); });
        // textEdited fires for the user's typing only, not for setText, so the error stays until
        // the user really changes the field.
        connect(field->edit(), &QLineEdit::textEdited, field, [field] { field->setError({}); });
    }
    _manualAdd = new BusyButton(tr("添加"), tab);
    _manualAdd->setProperty("variant", "filled");
    connect(_manualAdd, &QPushButton::clicked, this, [this] { addManual(); });
    layout->addWidget(_manualAdd);
    return tab;
}

QWidget* AddTotpDialog::_buildLinkTab() {
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(8, 16, 8, 0);
    layout->setSpacing(8);
    auto* label = new QLabel(tr("otpauth:// 链接"), tab);
    label->setProperty("fieldLabel", true);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    _link = new QPlainTextEdit(tab);
    _link->setObjectName(QStringLiteral("qmTotpLink"));
    _link->setPlaceholderText(QStringLiteral("otpauth://totp/..."));
    // Tab moves on to the next control and does not insert a tab character into the link.
    _link->setTabChangesFocus(true);
    // The link contains the secret, so input methods are asked not to store it, predict from it or
    // change its case.
    _link->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    const int line = _link->fontMetrics().lineSpacing();
    // The field may grow from about one line to three, plus 30 pixels for its frame and margins.
    // With a line spacing of 17 that is 47 to 81 pixels.
    _link->setMinimumHeight(line + 30);
    _link->setMaximumHeight(3 * line + 30);
    label->setBuddy(_link);
    _link->setAccessibleName(label->text());
    row->addWidget(_link, 1);
    _linkPaste = new QToolButton(tab);
    _linkPaste->setIcon(Icons::icon(QStringLiteral("paste"), AppTheme::current().colors.primary, 20));
    _linkPaste->setIconSize(QSize(20, 20));
    _linkPaste->setToolTip(tr("从剪贴板粘贴"));
    _linkPaste->setAccessibleName(tr("从剪贴板粘贴"));
    connect(_linkPaste, &QToolButton::clicked, this, [this] {
        // Without text on the clipboard the field keeps what it had.
        if (const std::optional<QString> text = _clipboard->text()) {
            _link->setPlainText(*text);
        }
    });
    row->addWidget(_linkPaste, 0, Qt::AlignTop);
    layout->addLayout(row);
    layout->addSpacing(4);
    _linkAdd = new BusyButton(tr("添加"), tab);
    _linkAdd->setProperty("variant", "filled");
    connect(_linkAdd, &QPushButton::clicked, this, [this] { addLink(); });
    layout->addWidget(_linkAdd);
    // Enter in the link field adds (a link is one line; Shift+Enter breaks it).
    _link->installEventFilter(this);
    return tab;
}

// Return and the keypad's Enter are separate keys and both add the link. Returning true swallows
// the key press, otherwise the editor would insert a line break as well. Shift passes through to
// the editor; the other modifiers are not looked at, so Ctrl+Enter adds too.
bool AddTotpDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _link && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            addLink();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Both picture buttons are off during a decoding, so a second one cannot be started from them
// while the first runs.
void AddTotpDialog::_setDecoding(bool decoding) {
    _decoding = decoding;
    _upload->setEnabled(!decoding);
    _pasteImage->setEnabled(!decoding);
    _updateQrArea();
}

// Passing nullopt clears the message. During a decoding the text is stored but stays out of sight,
// as the decoding page wins in _updateQrArea; callers set the message first and end the decoding
// after it, which goes straight to the message page.
void AddTotpDialog::_setQrMessage(std::optional<QString> message) {
    _qrMessage = std::move(message);
    _qrMessageLabel->setText(_qrMessage.value_or(QString()));
    _qrArea->setAccessibleDescription(_qrMessage.value_or(QString()));
    _updateQrArea();
}

// The first case that holds decides: a running decoding, then a message, then a picked picture,
// then the hint. After a failed file the path is still set, but the message covers the preview.
void AddTotpDialog::_updateQrArea() {
    if (_decoding) {
        _qrArea->setCurrentIndex(decodingPage);
    } else if (_qrMessage) {
        _qrArea->setCurrentIndex(messagePage);
    } else if (!_pickedImage.isEmpty()) {
        // Loaded from the path each time the preview is due. The aspect ratio is kept: 1000 by 500
        // pixels become 170 by 85. A file that cannot be read as a picture leaves the preview
        // blank.
        const QPixmap image(_pickedImage);
        _preview->setPixmap(
            image.isNull() ? QPixmap()
                           : image.scaled(QSize(170, 170), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        _qrArea->setCurrentIndex(previewPage);
    } else {
        _qrArea->setCurrentIndex(hintPage);
    }
}

void AddTotpDialog::_notice(const QString& text, bool failure) {
    NoticeOverlay::show(parentWidget() ? parentWidget() : this, text,
                        failure ? NoticeKind::failure : NoticeKind::info);
}

// Returns true when at least one entry came in, which the callers take as the sign to close. The
// notice goes to the parent where there is one, because this dialog is then about to disappear.
// With nothing imported it is a hint and the dialog stays open.
bool AddTotpDialog::_reportImport(int imported, int skipped) {
    const MigrationImportResult result{imported, skipped};
    NoticeOverlay::show(parentWidget() ? parentWidget() : this, result.summaryText(),
                        imported > 0 ? NoticeKind::success : NoticeKind::hint);
    return imported > 0;
}

// Lets the user pick a file, reads it and hands the bytes to _decodeBytes. Cancelling the picker
// changes nothing: an earlier picture or message stays, because the state is reset only once a
// path is known.
QCoro::Task<> AddTotpDialog::uploadImage() {
    QPointer<AddTotpDialog> self(this);
    auto* picker = new QFileDialog(this, tr("选择二维码图片"), fileDialogStartFolder(),
                                   tr("图片 (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    picker->setFileMode(QFileDialog::ExistingFile);
    picker->setAcceptMode(QFileDialog::AcceptOpen);
    const int result = co_await DialogSeam::exec(picker);
    // value(0) gives an empty string for an empty list, so an accepted picker without a file is
    // treated like a cancelled one.
    const QString path = result == QDialog::Accepted ? picker->selectedFiles().value(0) : QString();
    if (!self || path.isEmpty()) {
        co_return;
    }
    _pickedImage = path;
    _setQrMessage(std::nullopt);
    _setDecoding(true);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        _setQrMessage(tr("读取图片失败: ") + file.errorString());
        _setDecoding(false);
        co_return;
    }
    QByteArray bytes = file.readAll();
    // readAll() reports no error itself and may return only part of the data, so the file's error
    // state is checked before the bytes are used.
    if (file.error() != QFileDevice::NoError) {
        _setQrMessage(tr("读取图片失败: ") + file.errorString());
        _setDecoding(false);
        co_return;
    }
    co_await _decodeBytes(std::move(bytes));
}

// The picked path is cleared first, so the preview of an earlier file cannot appear beside the
// result for the screenshot. A clipboard that fails to read and one without a picture give
// different messages, and both end the decoding state before returning.
QCoro::Task<> AddTotpDialog::pasteScreenshot() {
    _setQrMessage(std::nullopt);
    _pickedImage.clear();
    _setDecoding(true);
    std::optional<QByteArray> bytes;
    try {
        bytes = _clipboard->imageBytes();
    } catch (const std::exception& error) {
        _setQrMessage(tr("读取剪贴板失败: ") + errorDisplayText(error));
        _setDecoding(false);
        co_return;
    }
    if (!bytes || bytes->isEmpty()) {
        _setQrMessage(tr("剪贴板中没有图片"));
        _setDecoding(false);
        co_return;
    }
    co_await _decodeBytes(std::move(*bytes));
}

// The worker is not stopped. Raising the run number makes _decodeBytes drop its result when it
// arrives, and the dialog is usable again at once.
void AddTotpDialog::cancelDecoding() {
    if (!_decoding) {
        return;
    }
    ++_decodeRun;
    _pickedImage.clear();
    _setDecoding(false);
    // The cancel button that had the focus has just been hidden with its page. The upload button
    // can take the focus only now that _setDecoding(false) has enabled it.
    _upload->setFocus(Qt::OtherFocusReason);
}

// accept() and reject() both pass through here, so the run number rises whichever way the dialog
// closes.
void AddTotpDialog::done(int result) {
    // A result that arrives after the dialog closed must not add anything.
    ++_decodeRun;
    QDialog::done(result);
}

// Decodes the picture and sends the text on, with _decoding already set by the caller. The outcome
// is either a closed dialog or a message or notice with the buttons enabled again. A result whose
// run is no longer current is dropped without a trace.
QCoro::Task<> AddTotpDialog::_decodeBytes(QByteArray bytes) {
    QPointer<AddTotpDialog> self(this);
    // Each decoding takes a number of its own. If this one is 3 and the user cancels, _decodeRun
    // becomes 4, and the comparison after the wait fails.
    const quint64 run = ++_decodeRun;
    std::optional<QString> failure;
    try {
        // Reading a large picture takes seconds: off the interface thread, so
        // the dialog keeps answering and can be cancelled.
        std::shared_ptr<QrDecoder> decoder = _decoder;
        // The job owns what it uses: a shared pointer to the decoder and the moved bytes. It
        // touches nothing of the dialog, which may be deleted while the worker is still busy.
        QCoro::Task<std::optional<QString>> reading = runOnWorker<std::optional<QString>>(
            [decoder, bytes = std::move(bytes)] { return decoder->decode(bytes); });
        std::optional<QString> decoded = co_await reading;
        // The pointer is tested first, as the run number can only be read from a living dialog.
        // This comes before the text reaches the notifier, so a decoding cancelled or closed by
        // now adds nothing.
        if (!self || self->_decodeRun != run) {
            co_return;
        }
        if (!decoded || decoded->isEmpty()) {
            _setQrMessage(tr("未能在图片中识别到二维码"));
            _setDecoding(false);
            co_return;
        }
        const QString text = decoded->trimmed();
        if (OtpMigrationLink::isMigrationLink(text)) {
            QCoro::Task<MigrationImportResult> importing = _notifier->importMigration(text);
            const MigrationImportResult result = co_await importing;
            if (!self) {
                co_return;
            }
            if (_reportImport(result.imported, result.skipped)) {
                accept();
                co_return;
            }
            // Nothing was imported, and _reportImport has already said so in a notice. No message
            // is set, so the tab returns to the preview or the hint.
            _setDecoding(false);
            co_return;
        }
        if (!text.startsWith(otpauthPrefix)) {
            const QString shown = text.size() > shownContentLength
                                      ? text.left(shownContentLength) + QStringLiteral("...")
                                      : text;
            _setQrMessage(tr("二维码内容不是有效的验证器链接\n识别内容: ") + shown);
            _setDecoding(false);
            co_return;
        }
        QCoro::Task<bool> adding = _notifier->addFromUri(text);
        const bool added = co_await adding;
        if (!self) {
            co_return;
        }
        // The notifier answers false for a link it did not add. That is not an exception, so it
        // gets its own message here.
        if (added) {
            accept();
            co_return;
        }
        _setQrMessage(tr("无法解析此二维码，请检查是否为双重验证二维码"));
        _setDecoding(false);
        co_return;
    } catch (const DamagedMigrationPayload& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        failure = tr("二维码解析失败: ") + errorDisplayText(error);
    }
    // Reached only after an exception. One that belongs to a cancelled or superseded run, or to a
    // deleted dialog, is not shown.
    if (self && self->_decodeRun == run) {
        _setQrMessage(failure);
        _setDecoding(false);
    }
}

// Closes an attempt by addManual or addLink, also after success, where failure is empty. Clearing
// _adding is what allows the next attempt.
void AddTotpDialog::_endAdding(BusyButton* button, const std::optional<QString>& failure) {
    if (failure) {
        _notice(*failure, true);
    }
    _adding = false;
    button->setBusy(false);
}

QCoro::Task<> AddTotpDialog::addManual() {
    QPointer<AddTotpDialog> self(this);
    // One flag serves both the manual tab and the link tab, so an add on one blocks the other
    // until it finishes. This also covers Enter in a field, which does not go through the busy
    // button.
    if (_adding) {
        co_return;
    }
    const QString issuer = _issuer->text();
    const QString account = _account->text();
    const QString secret = _secret->text();
    // Both fields are checked before returning, so two mistakes show up together. An empty text
    // clears the error of an earlier attempt.
    _account->setError(account.isEmpty() ? tr("请输入账户") : QString());
    _secret->setError(secretError(secret));
    if (!_account->errorText().isEmpty() || !_secret->errorText().isEmpty()) {
        co_return;
    }
    _adding = true;
    _manualAdd->setBusy(true);
    std::optional<QString> failure;
    try {
        QCoro::Task<> adding =
            _notifier->addManual(issuer.isEmpty() ? account : issuer, issuer, account, secret);
        co_await adding;
        // The entry is added even if the dialog was deleted during the wait; only closing it is
        // then skipped.
        if (self) {
            accept();
        }
    } catch (const std::exception& error) {
        failure = tr("添加失败: ") + errorDisplayText(error);
    }
    if (self) {
        _endAdding(_manualAdd, failure);
    }
}

// Takes a migration link or a single otpauth link. Input refused before the wait is reported by a
// notice, since this tab has no error text at the field, and _adding is not yet set at that point,
// so these returns have nothing to reset.
QCoro::Task<> AddTotpDialog::addLink() {
    QPointer<AddTotpDialog> self(this);
    if (_adding) {
        co_return;
    }
    const QString link = _link->toPlainText().trimmed();
    if (link.isEmpty()) {
        _notice(tr("请输入 otpauth:// 链接"), true);
        co_return;
    }
    const bool migration = OtpMigrationLink::isMigrationLink(link);
    if (!migration && !link.startsWith(otpauthPrefix)) {
        _notice(tr("无效的链接格式，应以 otpauth:// 开头"), true);
        co_return;
    }
    _adding = true;
    _linkAdd->setBusy(true);
    std::optional<QString> failure;
    try {
        if (migration) {
            QCoro::Task<MigrationImportResult> importing = _notifier->importMigration(link);
            const MigrationImportResult result = co_await importing;
            // With nothing imported the dialog stays open and failure stays empty, because
            // _reportImport has already shown its notice.
            if (self && _reportImport(result.imported, result.skipped)) {
                accept();
            }
        } else {
            QCoro::Task<bool> adding = _notifier->addFromUri(link);
            const bool added = co_await adding;
            if (self && added) {
                accept();
            } else if (self) {
                failure = tr("无法解析此链接，请检查格式");
            }
        }
    } catch (const DamagedMigrationPayload& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        failure = tr("添加失败: ") + errorDisplayText(error);
    }
    if (self) {
        _endAdding(_linkAdd, failure);
    }
}

}  // namespace qm
