#include "ui/update/UpdateScreen.h"

#include <QApplication>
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

namespace qm {

namespace {

const QColor green(0xFF4CAF50);
const QColor orange(0xFFFF9800);
const QColor deepOrange(0xFFFF5722);
const QColor red(0xFFF44336);
const QColor blue(0xFF2196F3);

bool containsAny(const QString& text, std::initializer_list<const char*> parts) {
    for (const char* part : parts) {
        if (text.contains(QLatin1String(part))) {
            return true;
        }
    }
    return false;
}

QString tintCss(const QColor& color, double alpha) {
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
    box->setStyleSheet(QStringLiteral("QFrame#qmUpdateBox { background: %1; border: 1px solid %2; "
                                      "border-radius: 16px; }")
                           .arg(tintCss(color, 0.08), tintCss(color, 0.3)));
    *layout = new QVBoxLayout(box);
    (*layout)->setContentsMargins(24, 24, 24, 24);
    (*layout)->setSpacing(10);
    return box;
}

QLabel* centredLabel(const QString& text, QWidget* parent, const QString& css = {}) {
    auto* label = new PlainLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!css.isEmpty()) {
        label->setStyleSheet(css);
    }
    return label;
}

QPushButton* button(const QString& text, const QString& variant, QWidget* parent, const QString& icon = {}) {
    auto* b = new QPushButton(text, parent);
    b->setProperty("variant", variant);
    b->setAutoDefault(false);
    b->setMinimumHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty()) {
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

UpdateErrorLook updateErrorLook(const std::optional<QString>& message) {
    const QString m = message.value_or(QStringLiteral("未知错误"));
    if (containsAny(m, {"Connection", "Socket", "Network"})) {
        return {orange, QStringLiteral("wifi_off"), QStringLiteral("网络连接失败"),
                QStringLiteral("无法连接到更新服务器\n\n请检查网络连接或稍后重试"), true};
    }
    if (m.contains(QLatin1String("Timeout"))) {
        return {orange, QStringLiteral("timer"), QStringLiteral("连接超时"),
                QStringLiteral("服务器响应超时，请稍后重试"), true};
    }
    if (containsAny(m, {"404", "Not Found"})) {
        return {deepOrange, QStringLiteral("cloud_off"), QStringLiteral("更新服务不可用"),
                QStringLiteral("更新服务器暂时无法访问\n\n请联系管理员检查配置"), true};
    }
    if (containsAny(m, {"500", "502", "503"})) {
        return {red, QStringLiteral("warning"), QStringLiteral("服务器错误"),
                QStringLiteral("更新服务器出现故障\n\n请稍后重试或联系技术支持"), true};
    }
    if (m.contains(QLatin1String("update_server")) || m.contains(QStringLiteral("配置"))) {
        return {blue, QStringLiteral("settings"), QStringLiteral("未配置更新服务器"),
                QStringLiteral("系统未配置在线更新服务\n\n如需使用在线更新功能，请联系管理员配置服务器地址"),
                false};
    }
    return {AppTheme::current().colors.error, QStringLiteral("error"), QStringLiteral("检查更新失败"), m,
            true};
}

UpdateScreen::UpdateScreen(Registry& registry, QWidget* parent)
    : QWidget(parent), _notifier(registry.read(updateNotifierProvider)) {
    setObjectName(QStringLiteral("qmUpdateScreen"));
    setProperty("qmPage", true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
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
    auto* heading = new QLabel(QStringLiteral("当前版本"), versionBox);
    heading->setProperty("muted", true);
    _version = new PlainLabel(versionBox);
    _version->setObjectName(QStringLiteral("qmCurrentVersion"));
    _version->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700;"));
    versionTexts->addWidget(heading);
    versionTexts->addWidget(_version);
    versionLayout->addLayout(versionTexts, 1);
    layout->addWidget(versionBox);

    _statusHost = new QWidget(content);
    _statusLayout = new QVBoxLayout(_statusHost);
    _statusLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_statusHost);
    layout->addStretch(1);

    auto* centre = new QWidget(scroll);
    auto* centreLayout = new QHBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->addWidget(content, 1, Qt::AlignHCenter);
    content->setMinimumWidth(480);
    scroll->setWidget(centre);
    outer->addWidget(scroll);

    _notifier->listen(this, [this](const UpdateState& state) { _show(state); });
    _show(_notifier->state());
    // The last state shows for one frame, then a new check starts.
    QTimer::singleShot(0, this, [notifier = _notifier] { notifier->checkUpdate(); });
}

void UpdateScreen::_show(const UpdateState& state) {
    _version->setText(state.currentVersion ? state.currentVersion->toString() : QStringLiteral("未知版本"));
    if (_built && state.status == _shown && state.status != UpdateStatus::error) {
        _updateProgress(state);  // progress reports keep the buttons (and focus) in place
        return;
    }
    _buildStatus(state);
}

void UpdateScreen::_buildStatus(const UpdateState& state) {
    const bool hadFocus = _status && _status->isAncestorOf(QApplication::focusWidget());
    if (_status) {
        _statusLayout->removeWidget(_status);
        _status->hide();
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
        boxLayout->addWidget(centredLabel(
            title, box, QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(color.name())));
        if (!text.isEmpty()) {
            boxLayout->addWidget(centredLabel(text, box));
        }
        layout->addWidget(box);
        return boxLayout;
    };

    switch (state.status) {
        case UpdateStatus::checking:
            spinner(QStringLiteral("正在检查更新..."));
            break;
        case UpdateStatus::upToDate:
            resultBox(green, QStringLiteral("check_circle"), QStringLiteral("已是最新版本"),
                      QStringLiteral("您当前使用的是最新版本"));
            break;
        case UpdateStatus::available: {
            QVBoxLayout* boxLayout = nullptr;
            QFrame* box = tintedBox(panel, AppTheme::current().colors.primary, &boxLayout);
            boxLayout->addWidget(new IconLabel(
                                     QStringLiteral("system_update"), 48,
                                     [] { return AppTheme::current().colors.primary; }, box),
                                 0, Qt::AlignHCenter);
            boxLayout->addWidget(centredLabel(QStringLiteral("发现新版本"), box,
                                              QStringLiteral("font-size: 18px; font-weight: 700;")));
            boxLayout->addWidget(centredLabel(
                QStringLiteral("v") + (state.updateInfo ? state.updateInfo->versionText : QString()), box));
            layout->addWidget(box);
            auto* changelog =
                new PlainLabel(state.updateInfo ? state.updateInfo->changelog : QString(), panel);
            changelog->setObjectName(QStringLiteral("qmChangelog"));
            changelog->setWordWrap(true);
            changelog->setTextInteractionFlags(Qt::TextSelectableByMouse);
            changelog->setProperty("outlinedCard", true);
            changelog->setStyleSheet(
                QStringLiteral("QLabel#qmChangelog { background: white; padding: 14px; "
                               "border-radius: 12px; }"));
            layout->addWidget(changelog);
            auto* download = button(QStringLiteral("下载更新"), QStringLiteral("filled"), panel,
                                    QStringLiteral("download"));
            connect(download, &QPushButton::clicked, this,
                    [notifier = _notifier] { notifier->downloadUpdate(); });
            buttons << download;
            break;
        }
        case UpdateStatus::downloading: {
            layout->addWidget(centredLabel(QStringLiteral("正在下载更新..."), panel,
                                           QStringLiteral("font-size: 16px; font-weight: 600;")));
            _progress = new QProgressBar(panel);
            _progress->setRange(0, 1000);
            _progress->setTextVisible(false);
            _progress->setAccessibleName(QStringLiteral("下载进度"));
            layout->addWidget(_progress);
            _percent = centredLabel(QString(), panel, QStringLiteral("font-size: 20px; font-weight: 700;"));
            _speed = centredLabel(QString(), panel);
            _speed->setProperty("muted", true);
            layout->addWidget(_percent);
            layout->addWidget(_speed);
            auto* cancel = button(QStringLiteral("取消"), QStringLiteral("outlined"), panel);
            connect(cancel, &QPushButton::clicked, this,
                    [notifier = _notifier] { notifier->cancelDownload(); });
            buttons << cancel;
            _updateProgress(state);
            break;
        }
        case UpdateStatus::downloaded: {
            resultBox(orange, QStringLiteral("download_done"), QStringLiteral("下载完成"),
                      QStringLiteral("更新已下载，点击安装"));
            auto* install = button(QStringLiteral("安装更新"), QStringLiteral("filled"), panel);
            install->setStyleSheet(
                QStringLiteral("QPushButton { background: %1; color: white; border: none; }")
                    .arg(orange.name()));
            connect(install, &QPushButton::clicked, this,
                    [notifier = _notifier] { notifier->installUpdate(); });
            buttons << install;
            break;
        }
        case UpdateStatus::installing:
            spinner(QStringLiteral("正在安装更新..."));
            break;
        case UpdateStatus::installed: {
            resultBox(green, QStringLiteral("check_circle"), QStringLiteral("更新安装成功"),
                      QStringLiteral("请重启应用以完成更新"));
            auto* done = button(QStringLiteral("完成"), QStringLiteral("filled"), panel);
            connect(done, &QPushButton::clicked, this, &UpdateScreen::_close);
            buttons << done;
            break;
        }
        case UpdateStatus::cancelled: {
            resultBox(orange, QStringLiteral("cancel"), QStringLiteral("下载已取消"), QString());
            auto* close = button(QStringLiteral("关闭"), QStringLiteral("filled"), panel);
            connect(close, &QPushButton::clicked, this, &UpdateScreen::_close);
            buttons << close;
            break;
        }
        case UpdateStatus::error: {
            const UpdateErrorLook look = updateErrorLook(state.errorMessage);
            resultBox(look.color, look.icon, look.title, look.text);
            if (look.retry) {
                auto* retry = button(QStringLiteral("重试"), QStringLiteral("outlined"), panel,
                                     QStringLiteral("refresh"));
                connect(retry, &QPushButton::clicked, this,
                        [notifier = _notifier] { notifier->checkUpdate(); });
                auto* close = button(QStringLiteral("关闭"), QStringLiteral("filled"), panel);
                connect(close, &QPushButton::clicked, this, &UpdateScreen::_close);
                buttons << retry << close;
            } else {
                auto* ok = button(QStringLiteral("知道了"), QStringLiteral("filled"), panel);
                connect(ok, &QPushButton::clicked, this, &UpdateScreen::_close);
                buttons << ok;
            }
            break;
        }
    }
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
    if (hadFocus || (isVisible() && !buttons.isEmpty() && !isAncestorOf(QApplication::focusWidget()))) {
        if (!buttons.isEmpty()) {
            buttons.first()->setFocus();
        }
    }
}

void UpdateScreen::_updateProgress(const UpdateState& state) {
    if (state.status != UpdateStatus::downloading || !_progress) {
        return;
    }
    const DownloadProgress progress = state.downloadProgress.value_or(DownloadProgress{});
    _progress->setValue(int(progress.progress * 1000));
    _percent->setText(QString::number(progress.progress * 100, 'f', 1) + QLatin1Char('%'));
    _speed->setText(progress.speed + QStringLiteral(" - ") + progress.remainingTime);
}

void UpdateScreen::_close() {
    Navigator* navigator = Navigator::of(this);
    if (navigator != nullptr && navigator->currentPage() != nullptr &&
        navigator->currentPage()->isAncestorOf(this)) {
        navigator->pop();
    }
}

QString UpdateScreen::currentVersionText() const {
    return _version->text();
}

QStringList UpdateScreen::statusTexts() const {
    QStringList texts;
    if (_status) {
        for (const QLabel* label : _status->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                texts << label->text();
            }
        }
    }
    return texts;
}

QList<QPushButton*> UpdateScreen::statusButtons() const {
    return _status ? _status->findChildren<QPushButton*>() : QList<QPushButton*>();
}

QPushButton* UpdateScreen::statusButton(const QString& text) const {
    for (QPushButton* b : statusButtons()) {
        if (b->text() == text) {
            return b;
        }
    }
    return nullptr;
}

}  // namespace qm
