#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <functional>

class QAbstractButton;

namespace qm {

// Rounded line icons, one SVG file each in assets/icons/, tinted on request.
// Names: lock, lock_open, password, phone_lock, history, sync, settings,
// chevron_left, chevron_right, arrow_back, eye, eye_off, shield, error,
// fingerprint, check_circle, info, warning; for settings, logs and updates:
// timer, palette, system_update, bug, download, download_done, cancel,
// wifi_off, cloud_off, refresh, search, search_off, close, note, delete,
// arrow_downward, unfold, export, check.
// fingerprint, check_circle, info, warning.
// Sync and backup: check, close, upload_file, description, tag, schedule, cloud_sync,
// cloud_upload, cloud_download, upload, download, help, code, link, key, person,
// wifi_find, folder, folder_open, import_export, restore, storage.
// Passwords page: add, checklist, delete, copy, search, sort, edit, category, title,
// notes, refresh and the entry type icons (language, apps, wifi, credit_card, email,
// dns, terminal, verified_user, more_horiz).
class Icons {
public:
    static QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 0);
    static QIcon icon(const QString& name, const QColor& color, int size = 24);
    static bool has(const QString& name);
    // Gives the button the icon in the colour of the current theme, again
    // after every theme change (the application's style sheet is replaced).
    static void bind(QAbstractButton* button, const QString& name, std::function<QColor()> color,
                     int size = 24);
};

}  // namespace qm
