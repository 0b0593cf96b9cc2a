/*
 * Shows a progress ring first and turns to the version and build texts once the event loop runs.
 * The constructor builds both pages of the stack and queues _load, which fills the labels; until
 * then versionText and buildText return empty strings. The layout is fixed at construction: with a
 * button the texts sit beside an icon, without one they stand alone and centred.
 */
#include "ui/settings/VersionInfoCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Icons.h"
#include "ui/widgets/AppVersionLabel.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/ProgressRing.h"

namespace qm {

VersionInfoCard::VersionInfoCard(bool withUpdateButton, std::function<void()> openUpdate, QWidget* parent)
    : QFrame(parent), _compact(!withUpdateButton) {
    setObjectName(QStringLiteral("qmVersionInfoCard"));
    setProperty("outlinedCard", true);
    _stack = new QStackedLayout(this);

    auto* loading = new QWidget(this);
    auto* loadingLayout = new QHBoxLayout(loading);
    loadingLayout->addWidget(new ProgressRing(28, loading), 0, Qt::AlignCenter);
    _stack->addWidget(loading);

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    _version = new QLabel(content);
    _version->setObjectName(QStringLiteral("qmVersionText"));
    _version->setProperty("textStyle", "subheading");
    _build = new QLabel(content);
    _build->setProperty("muted", true);
    texts->addWidget(_version);
    texts->addWidget(_build);
    if (_compact) {
        _version->setAlignment(Qt::AlignCenter);
        _build->setAlignment(Qt::AlignCenter);
        layout->addLayout(texts);
    } else {
        // The colour is passed as a function and not as a value, so it can be asked for again
        // after the theme changes.
        top->addWidget(new IconLabel(
            QStringLiteral("info"), 24, [] { return AppTheme::current().colors.primary; }, content));
        top->addLayout(texts, 1);
        layout->addLayout(top);
        layout->addSpacing(8);
        _update = new QPushButton(tr("检查更新"), content);
        _update->setProperty("variant", "tonal");
        Icons::bind(
            _update, QStringLiteral("system_update"),
            [] { return AppTheme::current().colors.onPrimaryContainer; }, 20);
        // An auto-default button would react to Enter if the card were placed in a dialog.
        _update->setAutoDefault(false);
        // The callback may be empty, so it is tested at each click.
        connect(_update, &QPushButton::clicked, this, [openUpdate = std::move(openUpdate)] {
            if (openUpdate) {
                openUpdate();
            }
        });
        layout->addWidget(_update);
    }
    _stack->addWidget(content);
    // Package information comes from the platform; read it after the first frame.
    QTimer::singleShot(0, this, &VersionInfoCard::_load);
}

// The timer is bound to this card and does not fire once the card is destroyed. The labels are
// filled before the page turns.
void VersionInfoCard::_load() {
    _version->setText(QStringLiteral("Quillmere v") + AppVersionLabel::version());
    _build->setText(tr("构建号: ") + AppVersionLabel::buildNumber());
    _stack->setCurrentIndex(1);
}

QString VersionInfoCard::versionText() const {
    return _version->text();
}

QString VersionInfoCard::buildText() const {
    return _build->text();
}

}  // namespace qm
