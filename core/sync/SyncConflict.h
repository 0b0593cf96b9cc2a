#pragma once

#include <QCoreApplication>
#include <QString>
#include <exception>

namespace qm {

// Raised by an upload that the server refused (412) because the document
// stored there changed since this installation last downloaded or uploaded
// it. Front-ends catch this kind to offer overwriting on purpose.
class SyncConflict : public std::exception {
public:
    static QString text() {
        return QCoreApplication::translate("SyncConflict",
                                           "上传失败：服务器上的数据已被其他设备更新，请先下载");
    }

    QString displayText() const { return text(); }
    const char* what() const noexcept override;
};

}  // namespace qm
