#pragma once

#include <QCoroTask>
#include <QString>

namespace qm {

// Opens a file with the operating system's default action (for an
// installer program, that runs it).
class FileOpener {
public:
    struct Result {
        bool success = false;
        QString message;  // the system's description when it failed
    };

    virtual ~FileOpener() = default;
    virtual QCoro::Task<Result> open(QString path) = 0;
};

}  // namespace qm
