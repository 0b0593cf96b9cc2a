/*
 * Supplies the conflict text as UTF-8 in storage that outlives the exception.
 */
#include "core/sync/SyncConflict.h"

#include <string>

namespace qm {

const char* SyncConflict::what() const noexcept {
    static const std::string message = text().toStdString();
    return message.c_str();
}

}  // namespace qm
