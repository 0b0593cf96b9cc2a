/*
 * Shows the sync and backup page, switching a stacked layout between a spinner, an error text and
 * the page itself. The settings provider drives it: the constructor subscribes, and a notification
 * runs _showState, which reads the state again and picks the view. The page is built on the first
 * loaded state and then kept, so later notifications only rewrite the server address and the data
 * directory. The cards call the public actions, which open a dialog or pass this screen and the
 * registry to a helper.
 */
#include "ui/sync/SyncScreen.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "state/settings/SettingsNotifier.h"
#include "ui/backup/BackupHelper.h"
#include "ui/backup/StorageDirectoryDialog.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/PlainText.h"
#include "ui/imports/ForeignImportHelper.h"
#include "ui/imports/PlainExportHelper.h"
#include "ui/sync/ApiHelpDialog.h"
#include "ui/sync/SyncButtons.h"
#include "ui/sync/SyncSettingsDialog.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/ProgressRing.h"
#include "ui/widgets/ScrollingContent.h"
#include "ui/widgets/SettingsCard.h"

namespace qm {

namespace {

// Gives the stored address, or a translated placeholder without a sync configuration. A free
// function has no tr(), so the context is spelled out; it must stay qm::SyncScreen for the text to
// be found among the strings of that class.
QString endpointText(const AppSettings& settings) {
    return settings.syncConfig ? settings.syncConfig->endpointUrl
                               : QCoreApplication::translate("qm::SyncScreen", "未配置同步服务器");
}

}  // namespace

SyncScreen::SyncScreen(Registry& registry, QWidget* parent) : QWidget(parent), _registry(registry) {
    setObjectName(QStringLiteral("qmSyncScreen"));
    _stack = new QStackedLayout(this);
    _spinner = new QWidget(this);
    auto* spinnerLayout = new QVBoxLayout(_spinner);
    spinnerLayout->addWidget(new ProgressRing(40, _spinner), 0, Qt::AlignCenter);
    _stack->addWidget(_spinner);
    _error = new PlainLabel(this);
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _stack->addWidget(_error);
    // Set before the first _showState call, which tests it to decide whether to build the page;
    // the header gives this member no initial value.
    _page = nullptr;
    _registry.read(settingsProvider)->listen(this, [this](const auto&) { _showState(); });
    // Picks the view for the state as it is now, without waiting for the next change.
    _showState();
}

QWidget* SyncScreen::currentView() const {
    return _stack->currentWidget();
}

// The label keeps its last message after the view has moved on, so its text counts only while it
// is the current view.
QString SyncScreen::errorText() const {
    return _stack->currentWidget() == _error ? _error->text() : QString();
}

// Loading is tested first, then failure, and data() is read only when neither holds. A later
// loading or failed state hides the page without deleting it, so the next good state brings back
// the same widgets.
void SyncScreen::_showState() {
    const auto& state = _registry.read(settingsProvider)->state();
    if (state.isLoading()) {
        _stack->setCurrentWidget(_spinner);
        return;
    }
    if (state.hasError()) {
        _error->setText(tr("错误: ") + state.failure().message);
        _stack->setCurrentWidget(_error);
        return;
    }
    const AppSettings& settings = state.data();
    // Built once: a running upload or download lives in the page's buttons,
    // so a settings change only updates the texts.
    if (_page == nullptr) {
        _page = _buildPage();
        _stack->addWidget(_page);
    }
    // _buildPage has set _endpoint and _directory by now. The directory is asked for again each
    // time, not remembered from the build.
    _endpoint->setText(endpointText(settings));
    _directory->setText(dataDirectoryInUse(_registry));
    _stack->setCurrentWidget(_page);
}

// Stores the widgets needed later in members and leaves adding the page to the stack to the
// caller. A second call would point those members at a new page while the first one stayed a child
// of this screen.
QWidget* SyncScreen::_buildPage() {
    auto* scroll = new ScrollingContent(this);
    scroll->setObjectName(QStringLiteral("qmSyncScroll"));
    QWidget* content = scroll->content();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(32, 28, 32, 28);
    layout->setSpacing(16);

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(tr("同步与备份"), content);
    title->setProperty("pageTitle", true);
    _help = new QToolButton(content);
    _help->setIcon(Icons::icon(QStringLiteral("help"), AppTheme::current().colors.onSurfaceVariant, 22));
    _help->setToolTip(tr("同步帮助"));
    _help->setAccessibleName(tr("同步帮助"));
    titleRow->addWidget(title, 1);
    titleRow->addWidget(_help);
    layout->addLayout(titleRow);
    auto* subtitle = new QLabel(tr("管理数据同步和备份"), content);
    subtitle->setProperty("muted", true);
    layout->addWidget(subtitle);

    auto* serverCard = new QFrame(content);
    serverCard->setProperty("outlinedCard", true);
    auto* serverLayout = new QVBoxLayout(serverCard);
    serverLayout->setContentsMargins(20, 18, 20, 18);
    serverLayout->setSpacing(14);
    auto* serverHeader = new QHBoxLayout;
    serverHeader->setSpacing(14);
    auto* cloud = new IconLabel(
        QStringLiteral("cloud_sync"), 24, [] { return AppTheme::current().colors.primary; }, serverCard);
    cloud->setTile(44, 12, [] { return AppTheme::current().colors.primaryContainer; });
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new QLabel(tr("同步配置"), serverCard);
    heading->setProperty("textStyle", "subheading");
    _endpoint = new PlainLabel(serverCard);
    _endpoint->setObjectName(QStringLiteral("qmSyncEndpoint"));
    _endpoint->setProperty("muted", true);
    _endpoint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _endpoint->setWordWrap(true);
    texts->addWidget(heading);
    texts->addWidget(_endpoint);
    _configure = new QPushButton(tr("配置"), serverCard);
    _configure->setIcon(
        Icons::icon(QStringLiteral("settings"), AppTheme::current().colors.onPrimaryContainer, 18));
    _configure->setObjectName(QStringLiteral("qmSyncConfigure"));
    serverHeader->addWidget(cloud);
    serverHeader->addLayout(texts, 1);
    serverHeader->addWidget(_configure);
    serverLayout->addLayout(serverHeader);
    _buttons = new SyncButtons(_registry, serverCard);
    serverLayout->addWidget(_buttons);
    layout->addWidget(serverCard);

    // The callbacks capture this; the card is a descendant of this screen, so it is deleted along
    // with it.
    layout->addWidget(
        new SettingsCard(tr("导入导出"), QStringLiteral("import_export"),
                         {SettingsItem{QStringLiteral("upload_file"), tr("导出备份"), tr("下载加密备份文件"),
                                       [this] { exportBackup(); }},
                          SettingsItem{QStringLiteral("restore"), tr("导入备份"), tr("从备份文件恢复数据"),
                                       [this] { importBackup(); }},
                          SettingsItem{QStringLiteral("download"), tr("从其他应用导入"),
                                       tr("浏览器、KeePassXC、Bitwarden、Aegis、2FAS 的导出文件"),
                                       [this] { importFromOtherApp(); }},
                          SettingsItem{QStringLiteral("upload"), tr("导出到其他应用"),
                                       tr("未加密的 KeePassXC CSV 或 Bitwarden JSON，需验证主密码"),
                                       [this] { exportToOtherApp(); }}},
                         content));

    const QString marker = QStringLiteral("\u2063");  // finds the subtitle label below, never shown
    auto* storageCard = new SettingsCard(tr("数据存储"), QStringLiteral("storage"),
                                         {SettingsItem{QStringLiteral("folder"), tr("数据存储目录"), marker,
                                                       [this] { openStorageDirectoryDialog(); }}},
                                         content);
    // The card creates its own labels, so the subtitle label is found by its text, the invisible
    // separator U+2063 alone, which no title equals. This needs the card to put the subtitle
    // unchanged into a QLabel while it is constructed: _showState writes the real path through
    // _directory right after the build.
    for (QLabel* label : storageCard->findChildren<QLabel*>()) {
        if (label->text() == marker) {
            _directory = label;
        }
    }
    layout->addWidget(storageCard);
    // Takes the spare height, so the cards stay at the top of a tall window.
    layout->addStretch(1);

    connect(_help, &QToolButton::clicked, this, [this] { showApiHelpDialog(this); });
    connect(_configure, &QPushButton::clicked, this, &SyncScreen::openSettingsDialog);
    return scroll;
}

// The result is not awaited: a saved configuration reaches the page through the settings listener.
// The dialog shows its success notice on the window passed here as its parent.
void SyncScreen::openSettingsDialog() {
    DialogSeam::exec(new SyncSettingsDialog(_registry, window()));
}

void SyncScreen::exportBackup() {
    BackupHelper::exportBackup(this, _registry);
}

void SyncScreen::importBackup() {
    BackupHelper::importBackup(this, _registry);
}

void SyncScreen::importFromOtherApp() {
    ForeignImportHelper::importFromOtherApp(this, _registry);
}

void SyncScreen::exportToOtherApp() {
    PlainExportHelper::exportToOtherApp(this, _registry);
}

// The directory is read as the dialog opens, not taken from the label, whose text dates from the
// last settings notification.
void SyncScreen::openStorageDirectoryDialog() {
    DialogSeam::exec(new StorageDirectoryDialog(_registry, dataDirectoryInUse(_registry), window()));
}

}  // namespace qm
