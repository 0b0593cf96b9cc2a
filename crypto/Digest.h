#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qm {

// One-shot message digests.
class Digest {
public:
    static QByteArray sha256(QByteArrayView data);
    // For checksums published by update servers only, never for secrets.
    static QByteArray md5(QByteArrayView data);
};

}  // namespace qm
