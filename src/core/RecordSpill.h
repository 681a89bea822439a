#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTemporaryFile>
#include <array>
#include <functional>
#include <memory>

/// Records (a key and bytes) kept in their order for a later step, in memory up to a size and in a
/// temporary file of the user's own beyond it, so that a long computation keeps all it made without
/// holding all of it in memory. What reaches the file is encrypted (AES-256-GCM) with a key made for the
/// spill and held only in its memory, frame by frame, each frame authenticated with its place in the
/// file: records read from an encrypted database never reach the disk readable, and a file changed,
/// cut or reordered by anyone else reads as lost. A file that cannot be made, written or read back
/// whole loses the records: the caller keeps with it only what it can make again (a cache).
class RecordSpill {
public:
    /// Holds up to `memoryBytes` in memory before it writes to a file in `folder` (the system's folder
    /// of temporary files unless given); once it has the file, about a megabyte at most.
    explicit RecordSpill(qsizetype memoryBytes, QString folder = QString());
    ~RecordSpill();
    RecordSpill(const RecordSpill&) = delete;
    RecordSpill& operator=(const RecordSpill&) = delete;

    void add(qint64 key, QByteArrayView bytes);
    bool empty() const { return m_count == 0; }
    /// How many records were added.
    qint64 count() const { return m_count; }
    /// False once a record was lost (the file failed).
    bool ok() const { return m_ok; }

    /// Hands every record to `each` in the order added (the bytes valid during the call only). False,
    /// having handed on part of them or none, when they could not all be read back (the file failed, or
    /// was changed by another).
    bool read(const std::function<void(qint64 key, QByteArrayView bytes)>& each);

private:
    void writeOut();
    bool writeFrame(QByteArrayView plain);
    qsizetype m_memoryBytes;
    QString m_folder;
    QByteArray m_memory;
    std::unique_ptr<QTemporaryFile> m_file;
    /// The key of the file's frames, made when the first is written.
    std::array<unsigned char, 32> m_key{};
    quint64 m_frames = 0;
    qint64 m_count = 0;
    bool m_ok = true;
};
