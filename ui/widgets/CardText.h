#pragma once

#include <QString>

class QFontMetrics;

namespace qm {

// A card's title cut to the width it gets. Cut in the middle, not at the end:
// titles that share a start ("Google 账户 工作邮箱", "Google 账户 个人邮箱")
// keep the ends that tell them apart.
QString cardTitle(const QFontMetrics& metrics, const QString& title, int width);

// What hovering a card shows: the title and the second line (user name,
// account) in full, as written.
QString cardToolTip(const QString& title, const QString& second);

}  // namespace qm
