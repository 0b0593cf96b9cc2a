#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "boxstore/BoxFileSystem.h"
#include "boxstore/BoxKey.h"
#include "boxstore/BoxValue.h"
#include "core/storage/MoveTarget.h"
#include "crypto/SecureBytes.h"

namespace qm {

// Copies a vault's stored records into another directory as one transaction,
// so a full disk or a refused write half way never leaves the user on a
// partial vault. Everything is first written into a staging folder inside the
// target and read back; only a copy that verifies replaces what the target
// held, and any failure removes what was written and puts back what was
// there. The source directory is never touched. Synchronous and free of any
// shared state, so it runs on a worker while the window keeps answering.
class VaultMove {
public:
    struct BoxRecords {
        QString name;
        std::vector<std::pair<BoxKey, BoxValue>> records;
    };

    // boxNames: every box of the vault; carriedFiles: files next to the
    // boxes that travel with them when the source has them.
    VaultMove(std::shared_ptr<BoxFileSystem> files, QString source, QString target, QStringList boxNames,
              QStringList carriedFiles);
    // Undoes a move that was not committed.
    ~VaultMove();
    VaultMove(const VaultMove&) = delete;
    VaultMove& operator=(const VaultMove&) = delete;

    // What the target holds; key is this vault's key (absent while locked:
    // then nothing can be recognised as a copy of this vault).
    MoveTarget inspect(const std::optional<SecureBytes>& key) const;

    // Writes, verifies and puts in place every box and carried file. Raises
    // with the system's reason on any failure, after undoing everything.
    void run(const std::vector<BoxRecords>& boxes);
    // Keeps the moved vault: forgets what undo would put back.
    void commit();
    // Removes what run put in place and restores what the target held.
    void undo();

private:
    QString _stagingPath(const QString& fileName) const;
    QString _targetPath(const QString& fileName) const;
    QString _boxFile(const QString& name) const;
    void _writeStaging(const std::vector<BoxRecords>& boxes);
    void _verifyStaging(const std::vector<BoxRecords>& boxes) const;
    void _swapIn(const QStringList& fileNames);
    void _removeStaging();

    std::shared_ptr<BoxFileSystem> _files;
    QString _source;
    QString _target;
    QString _staging;
    QStringList _boxNames;
    QStringList _carriedFiles;
    bool _createdTarget = false;
    // Files put in place, and those of the target set aside for them.
    QStringList _placed;
    QStringList _setAside;
    bool _committed = false;
};

}  // namespace qm
