/*
 * Sorts integer keys before text keys, so 4294967295 precedes even an empty text; two integers
 * compare by value, two texts by the sign of QString::compare.
 */
#include "boxstore/BoxKey.h"

namespace qm {

std::strong_ordering BoxKey::operator<=>(const BoxKey& other) const {
    if (isInteger() != other.isInteger()) {
        return isInteger() ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    if (isInteger()) {
        return integer() <=> other.integer();
    }
    // QString compares UTF-16 code units.
    const int c = QString::compare(text(), other.text(), Qt::CaseSensitive);
    return c < 0   ? std::strong_ordering::less
           : c > 0 ? std::strong_ordering::greater
                   : std::strong_ordering::equal;
}

}  // namespace qm
