// The traffic log window: a table over the log's rows through a failures-only filter, the newest row kept
// in view while the user has not scrolled away from it, export through a save file.
#include "trafficlogwindow.h"

#include "commandcaption.h"
#include "files/files.h"
#include "link/exchangelog.h"
#include "trafficlogmodel.h"
#include "words/words.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Shows every row, or only those whose exchange failed; a scan's silent addresses, which are no
// failures, can be hidden on their own.
class FailuresFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setFailuresOnly(bool on)
    {
        if (on == m_failuresOnly)
            return;
        m_failuresOnly = on;
        invalidateFilter();
    }
    void setHideScanMisses(bool on)
    {
        if (on == m_hideScanMisses)
            return;
        m_hideScanMisses = on;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        if (m_hideScanMisses && index.data(TrafficLogModel::ScanMissRole).toBool())
            return false;
        return !m_failuresOnly || index.data(TrafficLogModel::FailedRole).toBool();
    }

private:
    bool m_failuresOnly = false;
    bool m_hideScanMisses = false;
};

} // namespace

TrafficLogWindow::TrafficLogWindow(TrafficLogModel *model, QWidget *parent)
    : QWidget(parent, Qt::Window), m_model(model)
{
    setObjectName(QStringLiteral("trafficLog"));
    setWindowTitle(tr("通信记录"));

    auto *filter = new FailuresFilter(this);
    filter->setSourceModel(model);
    m_filter = filter;

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("trafficView"));
    m_view->setModel(m_filter);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->setAlternatingRowColors(true);
    m_view->verticalHeader()->hide();
    // Rows of one fixed height: the view never measures 100,000 rows.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_view->horizontalHeader()->setStretchLastSection(true);
    const QFontMetrics metrics = fontMetrics();
    // The outcome column fits a refusal as the device gives it for a register it does not have.
    Exchange illegalAddress;
    illegalAddress.outcome = Outcome::Exception;
    illegalAddress.exceptionCode = 2;
    const auto widthOf = [&metrics](const QString &sample) { return metrics.horizontalAdvance(sample) + 16; };
    m_view->setColumnWidth(TrafficLogModel::TimeColumn, widthOf(QStringLiteral("00:00:00.000")));
    // A long caption of the window's buttons, as the log shows it.
    const QString longCaption = QStringLiteral("保存数据间隔(S)·读取"); // untranslated: a recorded caption
    m_view->setColumnWidth(TrafficLogModel::CaptionColumn, widthOf(ui::captionForDisplay(longCaption)));
    const auto header = [model](int column) { return model->headerData(column, Qt::Horizontal).toString(); };
    m_view->setColumnWidth(TrafficLogModel::UnitColumn, widthOf(header(TrafficLogModel::UnitColumn)));
    m_view->setColumnWidth(TrafficLogModel::FunctionColumn,
                           widthOf(QCoreApplication::translate("TrafficLogModel", "16 写多个")));
    m_view->setColumnWidth(TrafficLogModel::RegisterColumn, widthOf(header(TrafficLogModel::RegisterColumn)));
    m_view->setColumnWidth(TrafficLogModel::RequestColumn,
                           widthOf(QStringLiteral("00 03 00 01 00 01 D4 1B")));
    m_view->setColumnWidth(TrafficLogModel::ReplyColumn,
                           widthOf(QStringLiteral("00 03 02 00 01 44 44 00 00")));
    m_view->setColumnWidth(TrafficLogModel::OutcomeColumn,
                           widthOf(outcomeText(illegalAddress)));

    m_failuresOnly = new QCheckBox(tr("只显示失败"), this);
    m_failuresOnly->setObjectName(QStringLiteral("failuresOnly"));
    m_hideScanMisses = new QCheckBox(tr("隐藏查找时无设备的地址"), this);
    m_hideScanMisses->setObjectName(QStringLiteral("hideScanMisses"));
    m_export = new QPushButton(tr("导出"), this);
    m_export->setObjectName(QStringLiteral("exportLog"));
    m_clear = new QPushButton(tr("清空"), this);
    m_clear->setObjectName(QStringLiteral("clearLog"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("logCount"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_failuresOnly);
    bar->addWidget(m_hideScanMisses);
    bar->addSpacing(12);
    bar->addWidget(m_count, 1);
    bar->addWidget(m_export);
    bar->addWidget(m_clear);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);

    connect(m_failuresOnly, &QCheckBox::toggled, this, [this, filter](bool on) {
        filter->setFailuresOnly(on);
        updateCount();
        m_view->scrollToBottom();
    });
    connect(m_hideScanMisses, &QCheckBox::toggled, this, [this, filter](bool on) {
        filter->setHideScanMisses(on);
        updateCount();
        m_view->scrollToBottom();
    });
    connect(m_export, &QPushButton::clicked, this, &TrafficLogWindow::exportShown);
    connect(m_clear, &QPushButton::clicked, m_model, &TrafficLogModel::clear);

    // Follow the newest row until the user scrolls up to read; scrolling back to the end follows again.
    QScrollBar *scroll = m_view->verticalScrollBar();
    connect(scroll, &QScrollBar::rangeChanged, this, [this, scroll](int, int max) {
        if (m_follow)
            scroll->setValue(max);
    });
    connect(scroll, &QScrollBar::valueChanged, this,
            [this, scroll](int value) { m_follow = value >= scroll->maximum(); });

    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &TrafficLogWindow::updateCount);
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, &TrafficLogWindow::updateCount);
    connect(m_filter, &QAbstractItemModel::modelReset, this, &TrafficLogWindow::updateCount);
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, &TrafficLogWindow::updateCount);
    updateCount();

    m_view->setColumnWidth(TrafficLogModel::ElapsedColumn, widthOf(header(TrafficLogModel::ElapsedColumn)));
    // Wide enough for every column, 30 rows high.
    int width = 0;
    for (int column = 0; column < TrafficLogModel::ColumnCount; ++column)
        width += m_view->columnWidth(column);
    // No wider than the screen (the English captions are longer): the view scrolls instead.
    width += 2 * m_view->frameWidth() + m_view->verticalScrollBar()->sizeHint().width() + 24;
    if (const QScreen *s = screen())
        width = std::min(width, s->availableGeometry().width());
    resize(width, metrics.height() * 30);
}

TrafficLogWindow::~TrafficLogWindow()
{
    // The view's scroll bar and the filter go with the widget base, after this part: they must not call
    // back into it.
    m_view->verticalScrollBar()->disconnect(this);
    m_filter->disconnect(this);
}

void TrafficLogWindow::setSavePathProvider(std::function<QString()> provider)
{
    m_savePath = std::move(provider);
}

void TrafficLogWindow::setMessageHandler(std::function<void(const QString &)> handler)
{
    m_messageHandler = std::move(handler);
}

void TrafficLogWindow::updateCount()
{
    const int total = m_model->rowCount();
    const int shown = m_filter->rowCount();
    m_count->setText(shown == total
                         ? tr("共 %n 条（最多保留 %1 条）", nullptr, total).arg(m_model->capacity())
                         : tr("显示 %1 条，共 %n 条", nullptr, total).arg(shown));
}

bool TrafficLogWindow::exportTo(const QString &path, QString *error) const
{
    QByteArray text = exchangelog::csvHeader().toUtf8() + '\n';
    for (int row = 0; row < m_filter->rowCount(); ++row) {
        const int source = m_filter->mapToSource(m_filter->index(row, 0)).row();
        text += m_model->csvLineAt(source).toUtf8() + '\n';
    }
    QString why;
    if (files::save(path, text, &why))
        return true;
    if (error)
        *error = why;
    return false;
}

void TrafficLogWindow::exportShown()
{
    const QString path = m_savePath ? m_savePath()
                                    : QFileDialog::getSaveFileName(this, tr("导出通信记录"),
                                                                   tr("通信记录.csv"),
                                                                   tr("CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!exportTo(path, &error))
        showMessage(tr("导出通信记录出错：%1\n%2").arg(path, error));
}

void TrafficLogWindow::showMessage(const QString &text)
{
    if (m_messageHandler) {
        m_messageHandler(text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    // The program ships no Qt translations, so the standard button would say "OK".
    box.button(QMessageBox::Ok)->setText(tr("确定"));
    box.exec();
}
