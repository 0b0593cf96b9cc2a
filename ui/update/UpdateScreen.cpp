/*
 * Shows the current version and, beneath it, a status area that follows the update notifier from
 * checking through download to installation. Each state goes to _show, which either refreshes the
 * progress figures in place or has _buildStatus replace the whole status panel. Action buttons
 * call the notifier and leave the screen as it is; the outcome comes back as another state.
 * Closing buttons leave the page through the navigator. Errors are sorted by words in their
 * message into a look, which also says whether a retry is offered.
 */
#include "ui/update/UpdateScreen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/Navigator.h"
#include "ui/foundation/PlainText.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/ProgressRing.h"
#include "ui/widgets/ScrollingContent.h"

namespace qm {

namespace {

// Values are in AARRGGBB order: 4CAF50 is red 76, green 175, blue 80. This QColor constructor
// ignores the alpha byte and makes the colour opaque.
const QColor green(0xFF4CAF50);
const QColor orange(0xFFFF9800);
const QColor deepOrange(0xFFFF5722);
const QColor red(0xFFF44336);
const QColor blue(0xFF2196F3);

bool containsAny(const QString& text, std::initializer_list<const char*> parts) {
    for (const char* part : parts) {
        // The search is case-sensitive: "network" does not match "Network".
        if (text.contains(QLatin1String(part))) {
            return true;
        }
    }
    return false;
}

QString tintCss(const QColor& color, double alpha) {
    // The colour green at 0.08 becomes "rgba(76, 175, 80, 0.08)".
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha);
}

// A rounded box tinted with the colour; its content is laid out centred.
QFrame* tintedBox(QWidget* parent, const QColor& color, QVBoxLayout** layout) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("qmUpdateBox"));
    // The selector names the box itself. A bare QFrame rule would also reach the labels inside,
    // since QLabel is a QFrame, and give each its own tint and border.
    box->setStyleSheet(QStringLiteral("QFrame#qmUpdateBox { background: %1; border: 1px solid %2; "
                                      "border-radius: 16px; }")
                           .arg(tintCss(color, 0.08), tintCss(color, 0.3)));
    *layout = new QVBoxLayout(box);
    (*layout)->setContentsMargins(24, 24, 24, 24);
    (*layout)->setSpacing(10);
    return box;
}

QLabel* centredLabel(const QString& text, QWidget* parent, const char* textStyle = nullptr) {
    auto* label = new PlainLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (textStyle != nullptr) {
        label->setProperty("textStyle", textStyle);
    }
    return label;
}

QPushButton* button(const QString& text, const QString& variant, QWidget* parent, const QString& icon = {}) {
    auto* b = new QPushButton(text, parent);
    b->setProperty("variant", variant);
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter could then
    // press it without being aimed at it.
    b->setAutoDefault(false);
    b->setMinimumHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty()) {
        // The colour is passed as a function that reads the current theme whenever it is called,
        // so no theme's colour is fixed here. Whether the button is filled is worked out now and
        // stored, as the variant reference may be gone by then.
        Icons::bind(
            b, icon,
            [filled = variant == QLatin1String("filled")] {
                return filled ? AppTheme::current().colors.onPrimary : AppTheme::current().colors.primary;
            },
            20);
    }
    return b;
}

}  // namespace

// Picks the look by searching the message for known words, and the first match wins, so the order
// of the tests matters: a text with both "Connection" and "Timeout" counts as a network failure,
// not as a timeout. A missing message is replaced by a general "unknown error" text before the
// search.
UpdateErrorLook updateErrorLook(const std::optional<QString>& message) {
    const QString m = message.value_or(QCoreApplication::translate("qm::UpdateScreen", "未知错误"));
    if (containsAny(m, {"Connection", "Socket", "Network"})) {
        return {orange, QStringLiteral("wifi_off"),
                QCoreApplication::translate("qm::UpdateScreen", "网络连接失败"),
                QCoreApplication::translate("qm::UpdateScreen",
                                            "无法连接到更新服务器\n\n请检查网络连接或稍后重试"),
                true};
    }
    if (m.contains(QLatin1String("Timeout"))) {
        return {orange, QStringLiteral("timer"), QCoreApplication::translate("qm::UpdateScreen", "连接超时"),
                QCoreApplication::translate("qm::UpdateScreen", "服务器响应超时，请稍后重试"), true};
    }
    if (containsAny(m, {"404", "Not Found"})) {
        return {
            deepOrange, QStringLiteral("cloud_off"),
            QCoreApplication::translate("qm::UpdateScreen", "更新服务不可用"),
            QCoreApplication::translate("qm::UpdateScreen", "更新服务器暂时无法访问\n\n请联系管理员检查配置"),
            true};
    }
    // "HTTP 503" gets as far as this test and matches, while "Connection reset (503)" has already
    // been taken as a network failure.
    if (containsAny(m, {"500", "502", "503"})) {
        return {
            red, QStringLiteral("warning"), QCoreApplication::translate("qm::UpdateScreen", "服务器错误"),
            QCoreApplication::translate("qm::UpdateScreen", "更新服务器出现故障\n\n请稍后重试或联系技术支持"),
            true};
    }
    if (m.contains(QLatin1String("update_server")) ||
        m.contains(QCoreApplication::translate("qm::UpdateScreen", "配置"))) {
        // The same check would fail again until a server is configured, so retry is false here and
        // _buildStatus offers a single button that closes.
        return {
            blue, QStringLiteral("settings"),
            QCoreApplication::translate("qm::UpdateScreen", "未配置更新服务器"),
            QCoreApplication::translate(
                "UpdateScreen", "系统未配置在线更新服务\n\n如需使用在线更新功能，请联系管理员配置服务器地址"),
            false};
    }
    // No known word matched, so the message itself becomes the text and the user still sees what
    // was reported.
    return {AppTheme::current().colors.error, QStringLiteral("error"),
            QCoreApplication::translate("qm::UpdateScreen", "检查更新失败"), m, true};
}

UpdateScreen::UpdateScreen(Registry& registry, QWidget* parent)
    : QWidget(parent), _notifier(registry.read(updateNotifierProvider)) {
    setObjectName(QStringLiteral("qmUpdateScreen"));
    setProperty("qmPage", true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new ScrollingContent(this);
    auto* content = new QWidget(scroll->content());
    content->setMaximumWidth(640);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 16, 24, 24);
    layout->setSpacing(16);

    auto* versionBox = new QFrame(content);
    versionBox->setProperty("outlinedCard", true);
    auto* versionLayout = new QHBoxLayout(versionBox);
    versionLayout->setContentsMargins(20, 16, 20, 16);
    versionLayout->setSpacing(14);
    versionLayout->addWidget(new IconLabel(
        QStringLiteral("info"), 28, [] { return AppTheme::current().colors.primary; }, versionBox));
    auto* versionTexts = new QVBoxLayout;
    auto* heading = new QLabel(tr("当前版本"), versionBox);
    heading->setProperty("muted", true);
    _version = new PlainLabel(versionBox);
    _version->setObjectName(QStringLiteral("qmCurrentVersion"));
    _version->setProperty("textStyle", "versionTitle");
    versionTexts->addWidget(heading);
    versionTexts->addWidget(_version);
    versionLayout->addLayout(versionTexts, 1);
    layout->addWidget(versionBox);

    // This host stays for the life of the page. _buildStatus swaps the panel inside it, so the
    // status keeps its place between the version box and the stretch.
    _statusHost = new QWidget(content);
    _statusLayout = new QVBoxLayout(_statusHost);
    _statusLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_statusHost);
    layout->addStretch(1);

    auto* centreLayout = new QHBoxLayout(scroll->content());
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->addWidget(content, 1, Qt::AlignHCenter);
    // With the maximum of 640 set above, the column stays between 480 and 640 wide and sits
    // centred in a wider window.
    content->setMinimumWidth(480);
    outer->addWidget(scroll);

    _notifier->listen(this, [this](const UpdateState& state) { _show(state); });
    _show(_notifier->state());
    // The last state shows for one frame, then a new check starts.
    QTimer::singleShot(0, this, [notifier = _notifier] { notifier->checkUpdate(); });
}

void UpdateScreen::_show(const UpdateState& state) {
    _version->setText(state.currentVersion ? state.currentVersion->toString() : tr("未知版本"));
    // An error is rebuilt even when the last state was one too, because its message, look and
    // buttons may differ under the same status. For other repeated statuses the panel stays, and
    // _updateProgress does something only while downloading.
    if (_built && state.status == _shown && state.status != UpdateStatus::error) {
        _updateProgress(state);  // progress reports keep the buttons (and focus) in place
        return;
    }
    _buildStatus(state);
}

void UpdateScreen::_buildStatus(const UpdateState& state) {
    // Asked before the old panel is hidden, as hiding a focused widget takes the focus from it and
    // the answer would be lost.
    const bool hadFocus = _status && _status->isAncestorOf(QApplication::focusWidget());
    if (_status) {
        _statusLayout->removeWidget(_status);
        _status->hide();
        // Deletion waits for the event loop, because a click on one of the panel's own buttons may
        // lead here while that button is still emitting its signal. Hiding it first keeps the old
        // and new panels from showing together.
        _status->deleteLater();
    }
    _built = true;
    _shown = state.status;
    auto* panel = new QWidget(_statusHost);
    panel->setObjectName(QStringLiteral("qmUpdateStatus"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QList<QPushButton*> buttons;

    auto spinner = [&](const QString& text) {
        layout->addWidget(new ProgressRing(36, panel), 0, Qt::AlignHCenter);
        layout->addWidget(centredLabel(text, panel));
    };
    auto resultBox = [&](const QColor& color, const QString& icon, const QString& title,
                         const QString& text) {
        QVBoxLayout* boxLayout = nullptr;
        QFrame* box = tintedBox(panel, color, &boxLayout);
        boxLayout->addWidget(new IconLabel(
                                 icon, 56, [color] { return color; }, box),
                             0, Qt::AlignHCenter);
        QLabel* heading = centredLabel(title, box, "dialogTitle");
        // In the result's own colour, like its box and icon.
        heading->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
        boxLayout->addWidget(heading);
        // An empty text, as for a cancelled download, adds no label, so no blank line is left
        // under the title.
        if (!text.isEmpty()) {
            boxLayout->addWidget(centredLabel(text, box));
        }
        layout->addWidget(box);
        return boxLayout;
    };

    switch (state.status) {
        case UpdateStatus::checking:
            spinner(tr("正在检查更新..."));
            break;
        case UpdateStatus::upToDate:
            resultBox(green, QStringLiteral("check_circle"), tr("已是最新版本"),
                      tr("您当前使用的是最新版本"));
            break;
        case UpdateStatus::available: {
            QVBoxLayout* boxLayout = nullptr;
            QFrame* box = tintedBox(panel, AppTheme::current().colors.primary, &boxLayout);
            // Unlike in resultBox, the icon's colour is read from the theme at each call instead
            // of being fixed when the panel is built.
            boxLayout->addWidget(new IconLabel(
                                     QStringLiteral("system_update"), 48,
                                     [] { return AppTheme::current().colors.primary; }, box),
                                 0, Qt::AlignHCenter);
            boxLayout->addWidget(centredLabel(tr("发现新版本"), box, "dialogTitle"));
            // The update info is optional, so this label and the changelog below fall back to an
            // empty string without it. A version text of 2.1.0 reads "v2.1.0".
            boxLayout->addWidget(centredLabel(
                QStringLiteral("v") + (state.updateInfo ? state.updateInfo->versionText : QString()), box));
            layout->addWidget(box);
            auto* changelog =
                new PlainLabel(state.updateInfo ? state.updateInfo->changelog : QString(), panel);
            changelog->setObjectName(QStringLiteral("qmChangelog"));
            changelog->setWordWrap(true);
            changelog->setTextInteractionFlags(Qt::TextSelectableByMouse);
            changelog->setProperty("outlinedCard", true);
            layout->addWidget(changelog);
            auto* download =
                button(tr("下载更新"), QStringLiteral("filled"), panel, QStringLiteral("download"));
            connect(download, &QPushButton::clicked, this,
                    [notifier = _notifier] { notifier->downloadUpdate(); });
            buttons << download;
            break;
        }
        case UpdateStatus::downloading: {
            layout->addWidget(centredLabel(tr("正在下载更新..."), panel, "subheading"));
            _progress = new QProgressBar(panel);
            // A thousand steps let the bar move by 0.1 percent, as fine as the one decimal in the
            // percentage label.
            _progress->setRange(0, 1000);
            _progress->setTextVisible(false);
            _progress->setAccessibleName(tr("下载进度"));
            layout->addWidget(_progress);
            _percent = centredLabel(QString(), panel, "detailTitle");
            _speed = centredLabel(QString(), panel);
            _speed->setProperty("muted", true);
            layout->addWidget(_percent);
            layout->addWidget(_speed);
            auto* cancel = button(tr("取消"), QStringLiteral("outlined"), panel);
            connect(cancel, &QPushButton::clicked, this,
                    [notifier = _notifier] { notifier->cancelDownload(); });
            buttons << cancel;
            // The labels were created empty, so the figures are filled in now rather than at the
            // next report. The bar and both labels must exist by this point.
            _updateProgress(state);
            break;
        }
        case UpdateStatus::downloaded: {
            resultBox(orange, QStringLiteral("download_done"), tr("下载完成"), tr("更新已下载，点击安装"));
            auto* install = button(tr("安装更新"), QStringLiteral("filled"), panel);
            install->setObjectName(QStringLiteral("qmInstallUpdate"));
            connect(install, &QPushButton::clicked, this,
                    [notifier = _notifier] { notifier->installUpdate(); });
            buttons << install;
            break;
        }
        case UpdateStatus::installing:
            spinner(tr("正在安装更新..."));
            break;
        case UpdateStatus::installed: {
            resultBox(green, QStringLiteral("check_circle"), tr("更新安装成功"), tr("请重启应用以完成更新"));
            auto* done = button(tr("完成"), QStringLiteral("filled"), panel);
            connect(done, &QPushButton::clicked, this, &UpdateScreen::_close);
            buttons << done;
            break;
        }
        case UpdateStatus::cancelled: {
            resultBox(orange, QStringLiteral("cancel"), tr("下载已取消"), QString());
            auto* close = button(tr("关闭"), QStringLiteral("filled"), panel);
            connect(close, &QPushButton::clicked, this, &UpdateScreen::_close);
            buttons << close;
            break;
        }
        case UpdateStatus::error: {
            const UpdateErrorLook look = updateErrorLook(state.errorMessage);
            resultBox(look.color, look.icon, look.title, look.text);
            if (look.retry) {
                auto* retry =
                    button(tr("重试"), QStringLiteral("outlined"), panel, QStringLiteral("refresh"));
                connect(retry, &QPushButton::clicked, this,
                        [notifier = _notifier] { notifier->checkUpdate(); });
                auto* close = button(tr("关闭"), QStringLiteral("filled"), panel);
                connect(close, &QPushButton::clicked, this, &UpdateScreen::_close);
                // The order counts: the row below follows it, and the first button is the one that
                // may receive the focus.
                buttons << retry << close;
            } else {
                auto* ok = button(tr("知道了"), QStringLiteral("filled"), panel);
                connect(ok, &QPushButton::clicked, this, &UpdateScreen::_close);
                buttons << ok;
            }
            break;
        }
    }
    // Checking, up to date and installing offer no action and get no row. Otherwise the equal
    // stretch shares the width evenly, so two buttons take half each.
    if (!buttons.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        for (QPushButton* b : buttons) {
            row->addWidget(b, 1);
        }
        layout->addLayout(row);
    }
    _statusLayout->addWidget(panel);
    _status = panel;
    // The first new button takes the focus if the old panel had it, or if the page is visible and
    // the focus lies outside it. Focus on another widget within the page stays where it is.
    // Without buttons nothing is focused.
    if (hadFocus || (isVisible() && !buttons.isEmpty() && !isAncestorOf(QApplication::focusWidget()))) {
        if (!buttons.isEmpty()) {
            buttons.first()->setFocus();
        }
    }
}

void UpdateScreen::_updateProgress(const UpdateState& state) {
    // Repeated states of other kinds come through here as well, and the widgets below belong to
    // the downloading panel alone.
    if (state.status != UpdateStatus::downloading || !_progress) {
        return;
    }
    // A state without a progress report shows the default values instead of failing.
    const DownloadProgress progress = state.downloadProgress.value_or(DownloadProgress{});
    // Progress is a fraction of one. A value of 0.4567 sets the bar to 456, as the cast cuts off
    // the rest, and the label to "45.7%", which is rounded.
    _progress->setValue(int(progress.progress * 1000));
    _percent->setText(QString::number(progress.progress * 100, 'f', 1) + QLatin1Char('%'));
    _speed->setText(progress.speed + QStringLiteral(" - ") + progress.remainingTime);
}

void UpdateScreen::_close() {
    Navigator* navigator = Navigator::of(this);
    // Pops only while this screen lies inside the current page; with another page on top, pop
    // would take that one away instead. Without a navigator nothing happens.
    if (navigator != nullptr && navigator->currentPage() != nullptr &&
        navigator->currentPage()->isAncestorOf(this)) {
        navigator->pop();
    }
}

}  // namespace qm
