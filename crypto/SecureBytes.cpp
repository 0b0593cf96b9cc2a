/*
 * Manages a heap buffer for secret bytes so that it is overwritten before it is freed. The
 * destructor and move assignment both go through wipe, and a null buffer goes with size 0.
 */
#include "crypto/SecureBytes.h"

#include <openssl/crypto.h>

#include <cstring>

namespace qm {

// The trailing () fills the new array with zeros.
SecureBytes::SecureBytes(std::size_t size) : _data(size ? new unsigned char[size]() : nullptr), _size(size) {}

SecureBytes::SecureBytes(const void* data, std::size_t size) : SecureBytes(size) {
    if (size) {
        std::memcpy(_data.get(), data, size);
    }
}

SecureBytes::~SecureBytes() {
    wipe();
}

SecureBytes::SecureBytes(SecureBytes&& other) noexcept : _data(std::move(other._data)), _size(other._size) {
    // Moving the pointer leaves the source null but does not change its size, which must be reset
    // by hand.
    other._size = 0;
}

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept {
    if (this != &other) {
        // Assigning the pointer alone would free the old bytes without overwriting them.
        wipe();
        _data = std::move(other._data);
        _size = other._size;
        other._size = 0;
    }
    return *this;
}

void SecureBytes::wipe() {
    if (_data) {
        OPENSSL_cleanse(_data.get(), _size);
    }
    _data.reset();
    _size = 0;
}

bool SecureBytes::operator==(const SecureBytes& other) const {
    if (_size != other._size) {
        return false;
    }
    // CRYPTO_memcmp takes the same time wherever the contents differ. Only a difference in length
    // returns early.
    return _size == 0 || CRYPTO_memcmp(_data.get(), other._data.get(), _size) == 0;
}

void wipeByteArray(QByteArray& bytes) {
    if (!bytes.isEmpty()) {
        // data() detaches, so only this array's own copy is overwritten.
        OPENSSL_cleanse(bytes.data(), std::size_t(bytes.size()));
    }
    bytes.clear();
}

}  // namespace qm
