#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace qm {

// Rounded line icons drawn from small SVG paths, tinted on request.
// Names: lock, lock_open, password, phone_lock, history, sync, settings,
// chevron_left, chevron_right, arrow_back, eye, eye_off, shield, error,
// fingerprint, check_circle, info, warning.
// Sync and backup: check, close, upload_file, description, tag, schedule, cloud_sync,
// cloud_upload, cloud_download, upload, download, help, code, link, key, person,
// wifi_find, folder, folder_open, import_export, restore, storage.
class Icons {
public:
    static QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 0);
    static QIcon icon(const QString& name, const QColor& color, int size = 24);
    static bool has(const QString& name);
};

}  // namespace qm
