/*
 * Builds the panel's widgets once and then feeds them entries: showEntry() fills the fixed fields
 * and calls refresh(), which recomputes the code, the bar and the seconds from _clock. There is no
 * repeating timer here, so the countdown moves only when refresh() is called from outside.
 * Copying, deleting, closing and asking for the QR code leave as signals, and the QR image comes
 * in through showQr(). The shared state is _entry: while it is empty, refresh() does nothing and
 * the content stays disabled.
 */
#include "ui/totp/TotpDetailPanel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/totp/TotpService.h"
#include "state/foundation/UnreadableRecords.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/PlainText.h"
#include "ui/totp/TotpDisplay.h"
#include "ui/widgets/CaptionedValue.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/ScrollingContent.h"

namespace qm {

namespace {

// These are only marked for translation here and go through tr() where they are used. The
// translated text is also the key into _info, so the constructor and showEntry() must both use
// these constants.
const char* const issuerCaption = QT_TRANSLATE_NOOP("qm::TotpDetailPanel", "发行者");
const char* const accountCaption = QT_TRANSLATE_NOOP("qm::TotpDetailPanel", "账户");
const char* const periodCaption = QT_TRANSLATE_NOOP("qm::TotpDetailPanel", "周期");
const char* const digitsCaption = QT_TRANSLATE_NOOP("qm::TotpDetailPanel", "位数");
const char* const algorithmCaption = QT_TRANSLATE_NOOP("qm::TotpDetailPanel", "算法");

QPushButton* actionButton(const QString& text, const QString& icon, const QColor& color, QWidget* parent) {
    auto* button = new QPushButton(Icons::icon(icon, color, 18), text, parent);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

TotpDetailPanel::TotpDetailPanel(QWidget* parent) : QFrame(parent), _clock(&TotpService::nowSeconds) {
    setObjectName(QStringLiteral("qmTotpPanel"));
    const ThemeColors& c = AppTheme::current().colors;
    // Opaque: in a narrow window the panel lies over the cards.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(20, 16, 12, 8);
    headerLayout->setSpacing(10);
    headerLayout->addWidget(new IconLabel(
        QStringLiteral("phone_lock"), 22, [] { return AppTheme::current().colors.primary; }, header));
    auto* heading = new QLabel(tr("验证器详情"), header);
    heading->setProperty("textStyle", "cardTitle");
    headerLayout->addWidget(heading, 1);
    _close = new QToolButton(header);
    _close->setObjectName(QStringLiteral("qmTotpPanelClose"));
    _close->setIcon(Icons::icon(QStringLiteral("close"), c.onSurfaceVariant, 20));
    _close->setIconSize(QSize(20, 20));
    _close->setToolTip(tr("关闭"));
    _close->setAccessibleName(tr("关闭"));
    _close->setCursor(Qt::PointingHandCursor);
    connect(_close, &QToolButton::clicked, this, &TotpDetailPanel::closeRequested);
    headerLayout->addWidget(_close);
    outer->addWidget(header);

    _scroll = new ScrollingContent(this);
    _scroll->verticalOnly();
    _content = _scroll->content();
    auto* layout = new QVBoxLayout(_content);
    layout->setContentsMargins(24, 8, 24, 24);
    layout->setSpacing(10);

    _tile = new PlainLabel(_content);
    _tile->setFixedSize(64, 64);
    _tile->setAlignment(Qt::AlignCenter);
    _tile->setObjectName(QStringLiteral("qmTotpTile"));
    layout->addWidget(_tile, 0, Qt::AlignHCenter);
    _title = new PlainLabel(_content);
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    _title->setObjectName(QStringLiteral("qmTotpTitle"));
    _title->setProperty("textStyle", "detailTitle");
    layout->addWidget(_title);
    _account = new PlainLabel(_content);
    _account->setAlignment(Qt::AlignCenter);
    _account->setWordWrap(true);
    _account->setProperty("muted", true);
    layout->addWidget(_account);
    layout->addSpacing(6);

    // The code box: clicking it (or Space on it) copies the code.
    _codeBox = new QPushButton(_content);
    _codeBox->setObjectName(QStringLiteral("qmTotpCodeBox"));
    _codeBox->setCursor(Qt::PointingHandCursor);
    _codeBox->setMinimumHeight(76);
    auto* codeLayout = new QHBoxLayout(_codeBox);
    codeLayout->setContentsMargins(18, 6, 14, 6);
    _codeLabel = new PlainLabel(_codeBox);
    _codeLabel->setObjectName(QStringLiteral("qmTotpCode"));
    // The label and the icon lie on top of the button; letting mouse events through makes a click
    // on them count as a click on _codeBox.
    _codeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(34);
    mono.setWeight(QFont::Bold);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    _codeLabel->setFont(mono);
    codeLayout->addWidget(_codeLabel, 1, Qt::AlignCenter);
    _copyIcon = new IconLabel(
        QStringLiteral("copy"), 22, [] { return AppTheme::current().colors.primary; }, _codeBox);
    _copyIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    codeLayout->addWidget(_copyIcon);
    connect(_codeBox, &QPushButton::clicked, this, &TotpDetailPanel::copyRequested);
    layout->addWidget(_codeBox);

    auto* countdown = new QHBoxLayout;
    countdown->setSpacing(10);
    _progress = new QProgressBar(_content);
    _progress->setObjectName(QStringLiteral("qmTotpProgress"));
    // A thousand steps instead of whole seconds, so one range serves entries of different periods.
    _progress->setRange(0, 1000);
    _progress->setTextVisible(false);
    _progress->setAccessibleName(tr("剩余时间"));
    _seconds = new QLabel(_content);
    _seconds->setObjectName(QStringLiteral("qmTotpSeconds"));
    _seconds->setMinimumWidth(34);
    _seconds->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    countdown->addWidget(_progress, 1);
    countdown->addWidget(_seconds);
    layout->addLayout(countdown);
    layout->addSpacing(8);

    struct Row {
        QString caption;
        QString icon;
    };
    // The order here is the order on screen. A new row also needs its value set in showEntry().
    const Row rows[] = {{tr(issuerCaption), QStringLiteral("business")},
                        {tr(accountCaption), QStringLiteral("person")},
                        {tr(periodCaption), QStringLiteral("timer")},
                        {tr(digitsCaption), QStringLiteral("numbers")},
                        {tr(algorithmCaption), QStringLiteral("key")}};
    auto* rowsCard = new QFrame(_content);
    rowsCard->setProperty("outlinedCard", true);
    auto* rowsLayout = new QVBoxLayout(rowsCard);
    rowsLayout->setContentsMargins(16, 10, 16, 10);
    rowsLayout->setSpacing(8);
    for (const Row& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        line->addWidget(new IconLabel(
            row.icon, 18, [] { return AppTheme::current().colors.onSurfaceVariant; }, rowsCard));
        auto* caption = new QLabel(row.caption, rowsCard);
        caption->setProperty("muted", true);
        line->addWidget(caption);
        line->addStretch(1);
        auto* value = new PlainLabel(rowsCard);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setProperty("textStyle", "strong");
        markCaptionedValue(value, row.caption);
        caption->setBuddy(value);
        line->addWidget(value);
        rowsLayout->addLayout(line);
        // showEntry() finds the label again by the same translated caption. A caption missing here
        // would make operator[] there insert a null pointer, which is then dereferenced.
        _info.insert(row.caption, value);
    }
    layout->addWidget(rowsCard);
    layout->addSpacing(6);

    _copy = actionButton(tr("复制验证码"), QStringLiteral("copy"), c.onPrimary, _content);
    _copy->setProperty("variant", "filled");
    connect(_copy, &QPushButton::clicked, this, &TotpDetailPanel::copyRequested);
    layout->addWidget(_copy);
    _qr = actionButton(tr("显示二维码"), QStringLiteral("qr_code"), c.primary, _content);
    _qr->setObjectName(QStringLiteral("qmTotpQrToggle"));
    // Hiding is done on the spot, but showing only emits a signal, since the panel does not make
    // the image itself. The button text changes in showQr() and hideQr(), so it follows the image
    // and not the click.
    connect(_qr, &QPushButton::clicked, this, [this] {
        if (isQrShown()) {
            hideQr();
        } else {
            emit qrRequested();
        }
    });
    layout->addWidget(_qr);
    _delete = actionButton(tr("删除验证器"), QStringLiteral("delete"), c.error, _content);
    _delete->setObjectName(QStringLiteral("qmTotpDelete"));
    connect(_delete, &QPushButton::clicked, this, &TotpDetailPanel::deleteRequested);
    layout->addWidget(_delete);

    _qrImage = new QLabel(_content);
    _qrImage->setObjectName(QStringLiteral("qmTotpQr"));
    _qrImage->setAlignment(Qt::AlignCenter);
    _qrImage->setAccessibleName(tr("二维码"));
    _qrImage->hide();
    layout->addWidget(_qrImage);
    layout->addStretch(1);

    outer->addWidget(_scroll, 1);
    // Nothing can be used until showEntry() enables the content. The header lies outside _content,
    // so the close button keeps working.
    _content->setEnabled(false);
    // _warning is already false, but the empty style sheet gets this first call past the early
    // return, so the normal colours are set.
    _applyWarning(false);
}

void TotpDetailPanel::setClock(Clock clock) {
    _clock = std::move(clock);
    // Shows the new time source's result at once; without an entry this does nothing.
    refresh();
}

void TotpDetailPanel::showEntry(const TotpEntry& entry) {
    // Compared before _entry is overwritten. Showing the same id again, for example after an edit,
    // leaves an open QR code in place, while another id closes it so that it cannot be taken for
    // the new entry's.
    const bool other = !_entry || _entry->id != entry.id;
    _entry = entry;
    if (other) {
        hideQr();
    }
    _content->setEnabled(true);
    _tile->setText(TotpDisplay::tileText(entry));
    _title->setText(TotpDisplay::title(entry));
    _account->setText(entry.account);
    _info[tr(issuerCaption)]->setText(entry.issuer.isEmpty() ? QStringLiteral("-") : entry.issuer);
    _info[tr(accountCaption)]->setText(entry.account);
    _info[tr(periodCaption)]->setText(tr("%1 秒").arg(entry.period));
    _info[tr(digitsCaption)]->setText(tr("%1 位").arg(entry.digits));
    _info[tr(algorithmCaption)]->setText(entry.algorithm);
    // Without its secret there is no link to show either.
    _qr->setEnabled(!entry.unreadable);
    refresh();
}

void TotpDetailPanel::clearEntry() {
    // With _entry empty, later refresh() calls return early and cannot bring a code back; clearing
    // _code makes currentCode() empty as well.
    _entry.reset();
    _code.clear();
    hideQr();
    _content->setEnabled(false);
}

void TotpDetailPanel::refresh() {
    if (!_entry) {
        return;
    }
    // Read once, so that the code and the remaining seconds belong to the same moment even at a
    // period boundary.
    const std::int64_t now = _clock();
    // A stored record may hold values no code can come from, or a secret
    // that does not open with this vault's key; only its code shows that.
    const bool valid = !_entry->unreadable && TotpService::isUsable(_entry->digits, _entry->period);
    // Stays true for an entry without a code, so the reason text is shown in the error colour.
    bool warning = true;
    if (!valid) {
        const QString reason = _entry->unreadable ? unreadableRecords::mark() : tr("无法生成验证码");
        _code.clear();
        _codeLabel->setText(reason);
        _codeBox->setAccessibleName(reason);
        _seconds->clear();
        _progress->setValue(0);
    } else {
        _code = TotpService::generateTotpCodeAt(_entry->secret, _entry->digits, _entry->period,
                                                _entry->algorithm, now);
        const int remaining = TotpService::remainingSecondsAt(_entry->period, now);
        const QString shown = TotpDisplay::formatCode(_code);
        // The code stays the same for a whole period, so most refreshes skip the label and the
        // accessible name.
        if (_codeLabel->text() != shown) {
            _codeLabel->setText(shown);
            _codeBox->setAccessibleName(shown);
        }
        // With 10 of 30 seconds left this is 1000.0 * 10 / 30, cut to 333. The bar therefore
        // empties as the code runs out.
        _progress->setValue(int(1000.0 * remaining / _entry->period));
        _seconds->setText(QString::number(remaining) + QStringLiteral("s"));
        // The limit itself counts: at 5 seconds the warning is on, at 6 it is still off.
        warning = remaining <= warningSeconds;
    }
    // Runs only when validity changes. _valid starts as true, which matches the constructor's
    // enabled buttons and 34-pixel font; the smaller size is for the reason text, which is longer
    // than a code.
    if (valid != _valid) {
        _valid = valid;
        _codeBox->setEnabled(valid);
        _copy->setEnabled(valid);
        QFont font = _codeLabel->font();
        font.setPixelSize(valid ? 34 : 18);
        _codeLabel->setFont(font);
    }
    _applyWarning(warning);
}

void TotpDetailPanel::_applyWarning(bool warning) {
    // Setting a style sheet makes Qt restyle the widget, so refreshes that leave the warning state
    // unchanged stop here. The empty check lets the very first call through.
    if (warning == _warning && !_codeLabel->styleSheet().isEmpty()) {
        return;
    }
    _warning = warning;
    const ThemeColors& c = AppTheme::current().colors;
    const QString color = (warning ? c.error : c.onSurface).name();
    _codeLabel->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    _seconds->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 600;").arg(warning ? color : c.onSurfaceVariant.name()));
    _progress->setStyleSheet(QStringLiteral("QProgressBar { background: %1; }"
                                            " QProgressBar::chunk { background: %2; border-radius: 2px; }")
                                 .arg((warning ? c.errorContainer : c.primaryContainer).name(),
                                      (warning ? c.error : c.primary).name()));
}

void TotpDetailPanel::showQr(const QImage& image) {
    _qrImage->setPixmap(QPixmap::fromImage(image));
    _qrImage->show();
    _qr->setText(tr("隐藏二维码"));
    // Scrolled to once the layout placed it; right after show() it has no
    // place yet and would stay below the fold.
    QTimer::singleShot(0, this, [this] {
        if (isQrShown()) {
            _scroll->ensureWidgetVisible(_qrImage, 0, 24);
        }
    });
}

void TotpDetailPanel::hideQr() {
    // Clearing as well as hiding releases the pixmap, so the label does not keep the image of an
    // entry that was left.
    _qrImage->clear();
    _qrImage->hide();
    _qr->setText(tr("显示二维码"));
}

bool TotpDetailPanel::isQrShown() const {
    // Asks whether the image would be visible if _content were. Plain isVisible() would say no
    // whenever the panel itself is hidden, and the toggle and showQr() would then misjudge the
    // state.
    return _qrImage->isVisibleTo(_content);
}

}  // namespace qm
