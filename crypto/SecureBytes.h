#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <memory>

namespace qm {

// Owns secret bytes (keys, decrypted texts) and overwrites them with
// OPENSSL_cleanse when wiped or destroyed. Move-only: copies of a key are
// made on purpose with clone(), never by accident. The buffer never grows,
// so no stale copy is left behind by a reallocation.
class SecureBytes {
public:
    SecureBytes() = default;
    // size zero bytes
    explicit SecureBytes(std::size_t size);
    SecureBytes(const void* data, std::size_t size);
    explicit SecureBytes(QByteArrayView bytes) : SecureBytes(bytes.data(), std::size_t(bytes.size())) {}
    ~SecureBytes();

    SecureBytes(SecureBytes&& other) noexcept;
    SecureBytes& operator=(SecureBytes&& other) noexcept;
    SecureBytes(const SecureBytes&) = delete;
    SecureBytes& operator=(const SecureBytes&) = delete;

    SecureBytes clone() const { return SecureBytes(data(), size()); }

    unsigned char* data() { return _data.get(); }
    const unsigned char* data() const { return _data.get(); }
    std::size_t size() const { return _size; }
    bool isEmpty() const { return _size == 0; }
    unsigned char operator[](std::size_t index) const { return _data[index]; }

    // A view for APIs taking bytes; valid while this object lives unchanged.
    QByteArrayView view() const {
        return QByteArrayView(reinterpret_cast<const char*>(data()), qsizetype(_size));
    }

    // Overwrites the bytes and releases them; the object is empty afterwards.
    void wipe();

    // Constant-time comparison of equally long contents.
    bool operator==(const SecureBytes& other) const;

private:
    std::unique_ptr<unsigned char[]> _data;
    std::size_t _size = 0;
};

// Overwrites a QByteArray that held secret bytes (for example an encoded
// password handed to a cipher) before it is released.
void wipeByteArray(QByteArray& bytes);

}  // namespace qm
