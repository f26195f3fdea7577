// The traffic log's rows in a bounded queue; the columns a technician reads them by.
#include "trafficlogmodel.h"

#include "commandcaption.h"
#include "link/exchangelog.h"
#include "link/rtuframe.h"
#include "words/words.h"

#include <QColor>
#include <QCoreApplication>
#include <algorithm>

namespace {

// Failures in the same red as the status line's.
const QColor FailureColour(176, 0, 0);

// Known function codes get a short label; any other code shows as its plain decimal number, so 4
// shows as "4".
QString functionText(quint8 function)
{
    switch (function) {
    case rtu::ReadHolding:
        return QCoreApplication::translate("TrafficLogModel", "3 读");
    case rtu::WriteSingle:
        return QCoreApplication::translate("TrafficLogModel", "6 写");
    case rtu::WriteMultiple:
        return QCoreApplication::translate("TrafficLogModel", "16 写多个");
    default:
        return QString::number(function);
    }
}

} // namespace

// The capacity is at least 1, so append always has a row to drop when full. The string table
// starts with the empty string at index 0: a Row's zero index means "none", and it is also what
// intern falls back to.
TrafficLogModel::TrafficLogModel(int capacity, QObject *parent)
    : QAbstractTableModel(parent), m_capacity(std::max(1, capacity)), m_strings{QString()}
{
    m_stringIndex.insert(QString(), 0);
}

// Each distinct text is stored once and named by its index. Indexes must fit a quint16, so at most
// 65536 texts are stored; once the table is that large, new texts get 0 and read back empty.
quint16 TrafficLogModel::intern(const QString &text)
{
    const auto it = m_stringIndex.constFind(text);
    if (it != m_stringIndex.constEnd())
        return it.value();
    // Ports and captions are a handful; should a caller ever make every one unique, the table stops
    // growing and further ones show empty.
    if (m_strings.size() > 0xFFFF)
        return 0;
    // The new text's index is its position before it is appended.
    const auto index = quint16(m_strings.size());
    m_strings << text;
    m_stringIndex.insert(text, index);
    return index;
}

// Packing is lossy only where it must be. An invalid time becomes 0, which exchangeAt reads as "no
// time". Any negative elapsed time becomes -1. Full sizes are capped at 65535. Each side keeps at
// most KeptBytes. For example, an 8-byte request and a 200-byte reply give bytes of 8 + 96 = 104
// and requestKept 8, while replySize stays 200.
TrafficLogModel::Row TrafficLogModel::pack(const Exchange &exchange)
{
    Row row;
    row.msecs = exchange.time.isValid() ? exchange.time.toMSecsSinceEpoch() : 0;
    row.elapsedMs = qint32(std::clamp<qint64>(exchange.elapsedMs, -1, INT_MAX));
    row.port = intern(exchange.port);
    row.caption = intern(exchange.caption);
    row.requestSize = quint16(std::min<qsizetype>(exchange.request.size(), 0xFFFF));
    row.replySize = quint16(std::min<qsizetype>(exchange.reply.size(), 0xFFFF));
    const QByteArray request = exchange.request.left(KeptBytes);
    row.requestKept = quint8(request.size());
    row.bytes = request + exchange.reply.left(KeptBytes);
    // A row lives long, so the spare capacity left by the concatenation is released.
    row.bytes.squeeze();
    row.outcome = quint8(exchange.outcome);
    row.exceptionCode = exchange.exceptionCode;
    row.late = exchange.late;
    row.silenceExpected = exchange.silenceExpected;
    row.seq = exchange.seq;
    return row;
}

// With the default capacity of 100000, a full log drops its oldest 1000 rows at once; the next 999
// appends then need no removal. A capacity under 200 drops one row per append.
void TrafficLogModel::append(const Exchange &exchange)
{
    if (rowCount() >= m_capacity)
        dropOldest(std::max(1, m_capacity / 100));
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.push_back(pack(exchange));
    endInsertRows();
}

// The count is clamped to the rows present; zero or less removes nothing and emits no signals.
void TrafficLogModel::dropOldest(int count)
{
    count = std::min(count, rowCount());
    if (count <= 0)
        return;
    beginRemoveRows(QModelIndex(), 0, count - 1);
    m_rows.erase(m_rows.begin(), m_rows.begin() + count);
    endRemoveRows();
}

// Rows are matched by sequence number only. An exchange without one (seq 0) cannot be matched and
// is ignored. The first match from the newest end is repacked whole, and every column of that row
// is reported changed.
void TrafficLogModel::update(const Exchange &exchange)
{
    if (exchange.seq == 0)
        return;
    // The late reply belongs to one of the last requests; search from the newest.
    for (int i = rowCount() - 1; i >= 0; --i) {
        Row &row = rowAt(i);
        if (row.seq != exchange.seq)
            continue;
        row = pack(exchange);
        emit dataChanged(index(i, 0), index(i, ColumnCount - 1));
        return;
    }
}

// The string table is reset as well, because no row refers to its indexes any more. The empty
// string goes back at index 0, as in the constructor.
void TrafficLogModel::clear()
{
    beginResetModel();
    std::deque<Row>().swap(m_rows); // give the memory back
    m_strings = QStringList{QString()};
    m_stringIndex.clear();
    m_stringIndex.insert(QString(), 0);
    endResetModel();
}

// An out-of-range row gives a default Exchange. Indexes are read with value(), so a missing entry
// reads as an empty string. The reply is whatever follows the requestKept request bytes.
Exchange TrafficLogModel::exchangeAt(int row) const
{
    Exchange exchange;
    if (row < 0 || row >= rowCount())
        return exchange;
    const Row &r = rowAt(row);
    if (r.msecs != 0)
        exchange.time = QDateTime::fromMSecsSinceEpoch(r.msecs);
    exchange.port = m_strings.value(r.port);
    exchange.caption = m_strings.value(r.caption);
    exchange.request = r.bytes.left(r.requestKept);
    exchange.reply = r.bytes.mid(r.requestKept);
    exchange.outcome = Outcome(r.outcome);
    exchange.exceptionCode = r.exceptionCode;
    exchange.elapsedMs = r.elapsedMs;
    exchange.late = r.late;
    exchange.silenceExpected = r.silenceExpected;
    exchange.seq = r.seq;
    return exchange;
}

QString TrafficLogModel::csvLineAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    // The full sizes are passed along, so a cut request or reply is still written with its real
    // length.
    return exchangelog::csvLine(exchangeAt(row), rowAt(row).requestSize, rowAt(row).replySize);
}

int TrafficLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TrafficLogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// FailedRole, ScanMissRole, ForegroundRole and alignment are answered from the packed row alone.
// Only display, tooltip and outcome-code requests unpack the row into an Exchange.
QVariant TrafficLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const Row &r = rowAt(index.row());
    const bool scanMiss = Exchange::isScanMiss(Outcome(r.outcome), r.silenceExpected);
    const bool failed = Exchange::isFailure(Outcome(r.outcome), r.silenceExpected);
    // The roles a view asks for every cell it paints come first, without unpacking the row.
    switch (role) {
    case FailedRole:
        return failed;
    case ScanMissRole:
        return scanMiss;
    case Qt::ForegroundRole:
        return failed && index.column() == OutcomeColumn ? QVariant(FailureColour) : QVariant();
    case Qt::TextAlignmentRole:
        switch (Column(index.column())) {
        case UnitColumn:
        case RegisterColumn:
        case ElapsedColumn:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case OutcomeCodeRole:
        break;
    default:
        return {};
    }
    const Exchange exchange = exchangeAt(index.row());
    if (role == OutcomeCodeRole)
        return outcomeCode(exchange);

    // Fields are read only when the kept request is long enough to hold them: the unit needs 1
    // byte, the function 2 and the register 4. A shorter request leaves those cells empty.
    const qsizetype size = exchange.request.size();
    switch (role) {
    case Qt::DisplayRole:
        switch (Column(index.column())) {
        case TimeColumn:
            return exchange.time.time().toString(QStringLiteral("HH:mm:ss.zzz"));
        case CaptionColumn:
            return ui::captionForDisplay(exchange.caption);
        case UnitColumn:
            return size >= 1 ? QVariant(exchange.unit()) : QVariant();
        case FunctionColumn:
            return size >= 2 ? functionText(exchange.function()) : QString();
        case RegisterColumn:
            return size >= 4 ? QVariant(exchange.reg()) : QVariant();
        case RequestColumn:
            return exchangelog::cutHexBytes(exchange.request, KeptBytes, r.requestSize);
        case ReplyColumn:
            return exchangelog::cutHexBytes(exchange.reply, KeptBytes, r.replySize);
        case OutcomeColumn:
            return outcomeText(exchange);
        case ElapsedColumn:
            // No time is shown when none was measured (-1), or when the outcome is Refused or
            // NotOpen.
            return r.elapsedMs >= 0 && exchange.outcome != Outcome::Refused &&
                           exchange.outcome != Outcome::NotOpen
                       ? QVariant(r.elapsedMs)
                       : QVariant();
        case ColumnCount:
            break;
        }
        return {};
    case Qt::ToolTipRole:
        switch (Column(index.column())) {
        case TimeColumn:
            return exchange.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        case OutcomeColumn:
            return outcomeCode(exchange);
        case CaptionColumn:
            // The caption's tooltip names the port the exchange went over.
            return exchange.port;
        default:
            return {};
        }
    default:
        return {};
    }
}

QVariant TrafficLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal display text is given here; everything else is left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (Column(section)) {
    case TimeColumn:
        return tr("时间");
    case CaptionColumn:
        return tr("操作");
    case UnitColumn:
        return tr("地址");
    case FunctionColumn:
        return tr("功能");
    case RegisterColumn:
        return tr("寄存器");
    case RequestColumn:
        return tr("请求");
    case ReplyColumn:
        return tr("应答");
    case OutcomeColumn:
        return tr("结果");
    case ElapsedColumn:
        return tr("耗时(ms)");
    case ColumnCount:
        break;
    }
    return {};
}
