// The traffic log's rows: every exchange of the session, newest last, in a bounded queue of compact rows so
// that a day of work keeps memory bounded (the oldest rows drop first). A late reply upgrades its row.
#pragma once

#include "link/exchange.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <deque>

class TrafficLogModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        TimeColumn,
        CaptionColumn,
        UnitColumn,
        FunctionColumn,
        RegisterColumn,
        RequestColumn,
        ReplyColumn,
        OutcomeColumn,
        ElapsedColumn,
        ColumnCount
    };
    enum Role {
        FailedRole = Qt::UserRole + 1, // bool: the outcome is a failure (anything but Ok or a scan miss)
        ScanMissRole,                  // bool: a scan asked an address and nothing answered there
        OutcomeCodeRole,               // "ok", "no_reply", "exception:02", ...
    };

    static constexpr int DefaultCapacity = 100000;
    // Bytes kept of each request and each reply: every frame the device speaks fits; a burst of garbage
    // (a bad check on a noisy line) is cut, its full length still shown.
    static constexpr int KeptBytes = 96;

    explicit TrafficLogModel(int capacity = DefaultCapacity, QObject *parent = nullptr);

    int capacity() const { return m_capacity; }

    // A new exchange, as the last row. When the log is full the oldest rows drop first, a hundredth of
    // the capacity at a time so that a view over 100,000 rows is not remapped for every request.
    void append(const Exchange &exchange);
    // A reply that came after its wait: the row of the same request (same time, same bytes) takes the
    // upgraded outcome. Nothing happens when that row has dropped out or was cleared.
    void update(const Exchange &exchange);
    void clear();

    // The exchange of a row as kept (request and reply may be cut to KeptBytes).
    Exchange exchangeAt(int row) const;
    // The row as a line of the CSV log, a cut request or reply followed by its whole length.
    QString csvLineAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // One exchange in about 50 bytes plus one small allocation for its bytes.
    struct Row
    {
        qint64 msecs = 0; // time, milliseconds since the epoch
        quint64 seq = 0;  // the exchange's sequence number; 0 when it has none
        qint32 elapsedMs = -1;
        quint16 port = 0;        // index into m_strings
        quint16 caption = 0;     // index into m_strings
        quint16 requestSize = 0; // full sizes; bytes holds at most KeptBytes of each
        quint16 replySize = 0;
        quint8 requestKept = 0;
        quint8 outcome = 0;
        quint8 exceptionCode = 0;
        bool late = false;
        bool silenceExpected = false;
        QByteArray bytes; // request then reply, each cut to KeptBytes
    };

    Row pack(const Exchange &exchange);
    const Row &rowAt(int row) const { return m_rows[size_t(row)]; }
    Row &rowAt(int row) { return m_rows[size_t(row)]; }
    void dropOldest(int count);
    quint16 intern(const QString &text);

    int m_capacity;
    // Newest last. A deque grows and shrinks in small blocks: no doubling of a large array, and the
    // memory of dropped rows is reused.
    std::deque<Row> m_rows;
    // Ports and captions are few and repeat: each row names them by index.
    QStringList m_strings;
    QHash<QString, quint16> m_stringIndex;
};
