#include "core/RecordSpill.h"

#include <QDir>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "core/OwnTempFiles.h"

namespace {

/// A record: its key (8 bytes), its size (4 bytes), little-endian, then its bytes.
constexpr qsizetype kHead = 12;

/// A frame of the file: the size of its plain bytes (4 bytes, little-endian), the bytes encrypted, and
/// their tag. The plain bytes of a frame are at most kFrameBytes; its nonce is its number in the file.
constexpr qsizetype kFrameBytes = qsizetype(1) << 20;
constexpr int kSizeBytes = 4;
constexpr int kTagBytes = 16;
constexpr int kNonceBytes = 12;

void putHead(QByteArray& out, qint64 key, quint32 size)
{
    char head[kHead];
    for (int i = 0; i < 8; ++i)
        head[i] = char(quint64(key) >> (8 * i));
    for (int i = 0; i < 4; ++i)
        head[8 + i] = char(size >> (8 * i));
    out.append(head, kHead);
}

void getHead(const char* head, qint64& key, quint32& size)
{
    quint64 k = 0;
    for (int i = 0; i < 8; ++i)
        k |= quint64(quint8(head[i])) << (8 * i);
    quint32 s = 0;
    for (int i = 0; i < 4; ++i)
        s |= quint32(quint8(head[8 + i])) << (8 * i);
    key = qint64(k);
    size = s;
}

/// Hands on the whole records of `bytes` from `at` on; `at` ends at the first record not whole.
void handWhole(const QByteArray& bytes, qsizetype& at, const std::function<void(qint64, QByteArrayView)>& each)
{
    while (bytes.size() - at >= kHead) {
        qint64 key = 0;
        quint32 size = 0;
        getHead(bytes.constData() + at, key, size);
        if (bytes.size() - at - kHead < qsizetype(size))
            return;
        each(key, QByteArrayView(bytes.constData() + at + kHead, qsizetype(size)));
        at += kHead + qsizetype(size);
    }
}

/// The nonce of the frame numbered `frame`.
std::array<unsigned char, kNonceBytes> nonceOf(quint64 frame)
{
    std::array<unsigned char, kNonceBytes> nonce{};
    for (int i = 0; i < 8; ++i)
        nonce[size_t(4 + i)] = static_cast<unsigned char>(frame >> (8 * i));
    return nonce;
}

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

/// Encrypts (or decrypts) `in` into `out` (as long) with the key and the frame's nonce, the size bytes
/// authenticated beside; writes the tag to `tag` (or checks it). False when anything fails, a tag that
/// does not match included.
bool crypt(bool encrypt, const std::array<unsigned char, 32>& key, quint64 frame, const unsigned char* size,
           const unsigned char* in, int length, unsigned char* out, unsigned char* tag)
{
    const Cipher context(EVP_CIPHER_CTX_new());
    if (!context)
        return false;
    const auto nonce = nonceOf(frame);
    int written = 0;
    const auto init = encrypt ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
    const auto update = encrypt ? EVP_EncryptUpdate : EVP_DecryptUpdate;
    if (init(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1
        || update(context.get(), nullptr, &written, size, kSizeBytes) != 1
        || (length > 0 && update(context.get(), out, &written, in, length) != 1))
        return false;
    int last = 0;
    if (encrypt)
        return EVP_EncryptFinal_ex(context.get(), out + length, &last) == 1
               && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
    return EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) == 1
           && EVP_DecryptFinal_ex(context.get(), out + length, &last) == 1;
}

void putSize(unsigned char* out, quint32 size)
{
    for (int i = 0; i < kSizeBytes; ++i)
        out[i] = static_cast<unsigned char>(size >> (8 * i));
}

quint32 getSize(const unsigned char* in)
{
    quint32 size = 0;
    for (int i = 0; i < kSizeBytes; ++i)
        size |= quint32(in[i]) << (8 * i);
    return size;
}

}  // namespace

RecordSpill::RecordSpill(qsizetype memoryBytes, QString folder)
    : m_memoryBytes(memoryBytes), m_folder(folder.isEmpty() ? QDir::tempPath() : std::move(folder))
{
}

RecordSpill::~RecordSpill()
{
    OPENSSL_cleanse(m_key.data(), m_key.size());
}

void RecordSpill::add(qint64 key, QByteArrayView bytes)
{
    if (!m_ok)
        return;
    putHead(m_memory, key, quint32(bytes.size()));
    m_memory.append(bytes.data(), bytes.size());
    ++m_count;
    // Up to the size given before there is a file; after, a frame at a time.
    if (m_memory.size() >= (m_file ? std::min(m_memoryBytes, kFrameBytes) : m_memoryBytes))
        writeOut();
}

void RecordSpill::writeOut()
{
    if (!m_file) {
        m_file = std::make_unique<QTemporaryFile>(OwnTempFiles::nameTemplate(QStringLiteral("spill"), m_folder));
        if (RAND_bytes(m_key.data(), int(m_key.size())) != 1 || !m_file->open()) {
            m_ok = false;
            m_memory.clear();
            return;
        }
    }
    for (qsizetype at = 0; at < m_memory.size() && m_ok; at += kFrameBytes)
        m_ok = writeFrame(QByteArrayView(m_memory).sliced(at, std::min(kFrameBytes, m_memory.size() - at)));
    // In the file at once: a write that fails is known now.
    m_ok = m_ok && m_file->flush();
    // The room of one frame stays for the next.
    if (m_memory.capacity() > 2 * kFrameBytes)
        m_memory = QByteArray();
    m_memory.resize(0);
}

bool RecordSpill::writeFrame(QByteArrayView plain)
{
    QByteArray frame(kSizeBytes + plain.size() + kTagBytes, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(frame.data());
    putSize(out, quint32(plain.size()));
    if (!crypt(true, m_key, m_frames, out, reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size()),
               out + kSizeBytes, out + kSizeBytes + plain.size()))
        return false;
    ++m_frames;
    return m_file->write(frame) == frame.size();
}

bool RecordSpill::read(const std::function<void(qint64 key, QByteArrayView bytes)>& each)
{
    if (!m_ok)
        return false;
    if (m_file) {
        // Every frame was flushed as it was written.
        if (!m_file->seek(0))
            return false;
        // Frame after frame; a record cut by a frame's end waits for the next frame.
        QByteArray block;
        qsizetype at = 0;
        QByteArray plain;
        for (quint64 frame = 0; frame < m_frames; ++frame) {
            unsigned char size[kSizeBytes];
            if (m_file->read(reinterpret_cast<char*>(size), kSizeBytes) != kSizeBytes)
                return false;
            const quint32 length = getSize(size);
            if (length > quint32(kFrameBytes))
                return false;
            QByteArray sealed = m_file->read(qint64(length) + kTagBytes);
            if (sealed.size() != qsizetype(length) + kTagBytes)
                return false;
            plain.resize(qsizetype(length));
            auto* in = reinterpret_cast<unsigned char*>(sealed.data());
            if (!crypt(false, m_key, frame, size, in, int(length), reinterpret_cast<unsigned char*>(plain.data()), in + length))
                return false;
            block = block.mid(at) + plain;
            at = 0;
            handWhole(block, at, each);
        }
        // Exactly the frames written: nothing added after them.
        char extra = 0;
        if (at != block.size() || m_file->read(&extra, 1) != 0)
            return false;
    }
    qsizetype at = 0;
    handWhole(m_memory, at, each);
    return true;
}
