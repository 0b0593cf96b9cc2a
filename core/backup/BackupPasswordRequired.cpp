/*
 * Builds the what() text on the first call and keeps it, so the returned pointer stays valid.
 */
#include "core/backup/BackupPasswordRequired.h"

namespace qm {

const char* BackupPasswordRequired::what() const noexcept {
    static const std::string message = text().toStdString();
    return message.c_str();
}

}  // namespace qm
