#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace qm {

// Rounded line icons drawn from small SVG paths, tinted on request.
// Names: lock, lock_open, password, phone_lock, history, sync, settings,
// chevron_left, chevron_right, arrow_back, eye, eye_off, shield, error,
// fingerprint, check_circle, info, warning; for the passwords page add,
// checklist, delete, copy, search, sort, edit, person, folder, category, title,
// notes, refresh, close, check and the entry type icons (language, apps, wifi,
// credit_card, email, storage, dns, terminal, key, verified_user, more_horiz).
class Icons {
public:
    static QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 0);
    static QIcon icon(const QString& name, const QColor& color, int size = 24);
    static bool has(const QString& name);
};

}  // namespace qm
