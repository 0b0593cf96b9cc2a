#pragma once

#include <memory>

#include "boxstore/BoxFileSystem.h"
#include "common/QmError.h"

namespace qm::testing {

// The real file system, with box file writes that start failing on request
// ("No space left on device"): from the nth write on (persistent) or at the
// nth write only. Reads, renames and removals go through unchanged.
class FailingFileSystem : public BoxFileSystem {
public:
    struct Plan {
        int writesLeft = -1;  // -1: never fail
        bool persistent = false;
    };

    std::unique_ptr<BoxFile> open(const QString& path, bool truncate) override {
        return std::make_unique<File>(_real->open(path, truncate), _plan);
    }
    void rename(const QString& from, const QString& to) override { _real->rename(from, to); }
    void remove(const QString& path) override { _real->remove(path); }
    void createDirectories(const QString& path) override { _real->createDirectories(path); }
    void syncDirectory(const QString& path) override { _real->syncDirectory(path); }

    void failAfter(int successfulWrites, bool persistent) { *_plan = Plan{successfulWrites, persistent}; }
    // Every write fails from now on, as on a full disk.
    void failWrites() { failAfter(0, true); }
    void allowWrites() { failAfter(-1, false); }

private:
    class File : public BoxFile {
    public:
        File(std::unique_ptr<BoxFile> real, std::shared_ptr<Plan> plan)
            : _real(std::move(real)), _plan(std::move(plan)) {}
        qint64 size() const override { return _real->size(); }
        QByteArray read(qint64 offset, qint64 length) const override { return _real->read(offset, length); }
        void write(qint64 offset, const char* data, qint64 length) override {
            if (_plan->writesLeft == 0) {
                if (!_plan->persistent) {
                    _plan->writesLeft = -1;
                }
                throw QmError(QStringLiteral("No space left on device"));
            }
            if (_plan->writesLeft > 0) {
                --_plan->writesLeft;
            }
            _real->write(offset, data, length);
        }
        void truncate(qint64 length) override { _real->truncate(length); }
        void sync() override { _real->sync(); }
        std::optional<FileIdentity> identity() const override { return _real->identity(); }

    private:
        std::unique_ptr<BoxFile> _real;
        std::shared_ptr<Plan> _plan;
    };

    std::shared_ptr<BoxFileSystem> _real = BoxFileSystem::standard();
    std::shared_ptr<Plan> _plan = std::make_shared<Plan>();
};

}  // namespace qm::testing
