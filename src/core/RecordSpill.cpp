#include "core/RecordSpill.h"

#include <QDir>

namespace {

/// A record: its key (8 bytes), its size (4 bytes), little-endian, then its bytes.
constexpr qsizetype kHead = 12;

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

}  // namespace

RecordSpill::RecordSpill(qsizetype memoryBytes, QString folder)
    : m_memoryBytes(memoryBytes), m_folder(folder.isEmpty() ? QDir::tempPath() : std::move(folder))
{
}

RecordSpill::~RecordSpill() = default;

void RecordSpill::add(qint64 key, QByteArrayView bytes)
{
    if (!m_ok)
        return;
    putHead(m_memory, key, quint32(bytes.size()));
    m_memory.append(bytes.data(), bytes.size());
    ++m_count;
    if (m_memory.size() >= m_memoryBytes)
        writeOut();
}

void RecordSpill::writeOut()
{
    if (!m_file) {
        m_file = std::make_unique<QTemporaryFile>(m_folder + QStringLiteral("/equip-spill-XXXXXX"));
        if (!m_file->open()) {
            m_ok = false;
            m_memory.clear();
            return;
        }
    }
    if (m_file->write(m_memory) != m_memory.size())
        m_ok = false;
    m_memory.clear();
    m_memory.squeeze();
}

bool RecordSpill::read(const std::function<void(qint64 key, QByteArrayView bytes)>& each)
{
    if (!m_ok)
        return false;
    if (m_file) {
        if (!m_file->flush() || !m_file->seek(0))
            return false;
        // Read in blocks; a record cut by a block's end waits for the next block.
        QByteArray block;
        qsizetype at = 0;
        for (;;) {
            const QByteArray more = m_file->read(qint64(1) << 20);
            if (more.isEmpty())
                break;
            block = block.mid(at) + more;
            at = 0;
            handWhole(block, at, each);
        }
        if (m_file->error() != QFileDevice::NoError || at != block.size())
            return false;
    }
    qsizetype at = 0;
    handWhole(m_memory, at, each);
    return true;
}
