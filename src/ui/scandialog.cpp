// The scan dialog: range and wait, start and stop, progress, and the list of what answered.
#include "scandialog.h"

#include "controls.h"
#include "words/words.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QPointer>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// These values are used directly as the tree's column indexes.
enum Column { UnitColumn, AddressColumn, OutcomeColumn };
// UnitRole holds the asked unit as an int, used for ordering and choosing. FoundRole marks rows
// that are a device's answer; only those are counted and can be used.
constexpr int UnitRole = Qt::UserRole;
constexpr int FoundRole = Qt::UserRole + 1;

QSpinBox *spinBox(const QString &name, int lowest, int highest, int value, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    // The range is set before the value, so QSpinBox clamps the value into the range.
    box->setRange(lowest, highest);
    box->setValue(value);
    return box;
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // None of these buttons becomes the dialog's default, so Enter does not press one.
    b->setAutoDefault(false);
    return b;
}

QString seconds(qint64 ms)
{
    // For example, 12345 ms gives "12.3".
    return QString::number(ms / 1000.0, 'f', 1);
}

} // namespace

ScanDialog::ScanDialog(ExchangeRunner *runner, QWidget *parent) : QDialog(parent), m_runner(runner)
{
    setObjectName(QStringLiteral("scanDialog"));
    setWindowTitle(tr("查找设备"));
    setFont(ui::windowFont(ui::SongTi, 10.5));

    m_from =
        spinBox(QStringLiteral("scanFrom"), scan::LowestUnit, scan::HighestUnit, scan::DefaultFrom, this);
    m_to = spinBox(QStringLiteral("scanTo"), scan::LowestUnit, scan::HighestUnit, scan::DefaultTo, this);
    m_wait = spinBox(QStringLiteral("scanWait"), scan::ShortestWaitMs, scan::LongestWaitMs,
                     scan::DefaultWaitMs, this);
    m_wait->setSuffix(tr(" 毫秒"));
    m_wait->setSingleStep(10);
    m_wait->setToolTip(tr("每个地址等待应答的时间；9600 波特时设备约 20 毫秒内应答"));

    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(tr("设备地址从"), this));
    range->addWidget(m_from);
    range->addWidget(new QLabel(tr("到"), this));
    range->addWidget(m_to);
    range->addSpacing(16);
    range->addWidget(new QLabel(tr("每个地址等待"), this));
    range->addWidget(m_wait);
    range->addStretch();

    m_startButton = button(QStringLiteral("scanStart"), tr("开始查找"), this);
    m_stopButton = button(QStringLiteral("scanStop"), tr("停止"), this);
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_startButton);
    actions->addWidget(m_stopButton);
    actions->addStretch();

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("scanProgress"));
    m_progress->setFormat(QStringLiteral("%v / %m"));
    // This is the progress span of the default range; start() sets it again from the chosen range.
    m_progress->setRange(0, scan::DefaultTo - scan::DefaultFrom + 1);
    m_progress->setValue(0);
    m_status = new QLabel(
        tr("地址 0 发给总线上所有设备，多台设备会同时应答；查找时逐个地址询问。"), this);
    m_status->setObjectName(QStringLiteral("scanStatus"));
    m_status->setWordWrap(true);

    m_results = new QTreeWidget(this);
    m_results->setObjectName(QStringLiteral("scanResults"));
    m_results->setHeaderLabels(
        {tr("设备地址"), tr("通信地址"), tr("结果")});
    m_results->setRootIsDecorated(false);
    m_results->setUniformRowHeights(true);
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    m_results->header()->setSectionResizeMode(OutcomeColumn, QHeaderView::Stretch);
    // Wide enough for three digits and the column's caption.
    for (int column : {UnitColumn, AddressColumn})
        m_results->setColumnWidth(
            column, std::max(90, m_results->header()->fontMetrics().horizontalAdvance(m_results->headerItem()->text(column)) + 24));
    m_results->setMinimumHeight(180);

    m_useButton = button(QStringLiteral("scanUse"), tr("使用此地址"), this);
    m_useButton->setToolTip(tr("把所选设备的地址填入主窗口的“设备地址”"));
    m_closeButton = button(QStringLiteral("scanClose"), tr("关闭"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_useButton);
    bottom->addWidget(m_closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addLayout(actions);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addWidget(m_results, 1);
    layout->addLayout(bottom);
    resize(560, 420);

    connect(m_startButton, &QPushButton::clicked, this, &ScanDialog::start);
    connect(m_stopButton, &QPushButton::clicked, this, &ScanDialog::stop);
    connect(m_useButton, &QPushButton::clicked, this, &ScanDialog::chooseCurrent);
    connect(m_closeButton, &QPushButton::clicked, this, &ScanDialog::reject);
    connect(m_results, &QTreeWidget::itemDoubleClicked, this, &ScanDialog::chooseCurrent);
    // A change of selection enables or disables "使用此地址".
    connect(m_results, &QTreeWidget::currentItemChanged, this, &ScanDialog::updateButtons);
    // A program told to end stops asking: each further request would only wait out its time.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ScanDialog::stop);
    // With no scanner yet, this starts in the idle state.
    updateButtons();
}

void ScanDialog::start()
{
    // A second start while a scan runs is ignored.
    if (m_scanner)
        return;
    const scan::Options options{m_from->value(), m_to->value(), m_wait->value()};
    const QString error = scan::optionsError(options);
    // Invalid options only change the status text: the old results stay and nothing is sent.
    if (!error.isEmpty()) {
        m_status->setText(error);
        return;
    }
    m_results->clear();
    m_result = {};
    // Cleared so that a close asked during an earlier scan cannot close this one.
    m_closeWhenStopped = false;
    // For example, from 1 to 10 gives a range of 10.
    m_progress->setRange(0, options.to - options.from + 1);
    m_progress->setValue(0);
    m_status->setText(tr("正在查找：地址 %1").arg(options.from));

    // The callbacks are set before run(), so the first answer and the first progress report are
    // caught. updateButtons then sees the scanner and disables the inputs.
    m_scanner = std::make_unique<scan::Scanner>(*m_runner);
    m_scanner->setCaption(tr("查找设备"));
    m_scanner->answered = [this](const scan::Answer &answer) { addAnswer(answer); };
    m_scanner->progress = [this](int done, int total) { showProgress(done, total); };
    updateButtons();
    // The task is kept as a member so it lives while it runs. finish receives its result.
    m_task = m_scanner->run(options);
    m_task.start([this](scan::Result result) { finish(result); });
}

void ScanDialog::stop()
{
    // This only asks the scanner to cancel; the dialog learns of the end through finish.
    if (m_scanner)
        m_scanner->cancel();
}

void ScanDialog::reject()
{
    // Escape or Close during a scan cancels it and defers closing to finish, so the dialog
    // outlives the request in flight.
    if (m_scanner) {
        m_closeWhenStopped = true;
        m_scanner->cancel();
        return;
    }
    QDialog::reject();
}

void ScanDialog::addAnswer(const scan::Answer &answer)
{
    auto *item = new QTreeWidgetItem;
    item->setText(UnitColumn, QString::number(answer.unit));
    item->setData(UnitColumn, UnitRole, answer.unit);
    item->setData(UnitColumn, FoundRole, answer.found());
    if (answer.address)
        item->setText(AddressColumn, QString::number(*answer.address));
    QString outcome;
    if (answer.outcome == Outcome::Ok)
        outcome = answer.late ? tr("成功（应答迟到）") : outcomeText(answer.exchange);
    else
        outcome = scan::answerText(answer);
    // The attempt count is added only for real devices that needed more than one try.
    if (answer.attempts > 1 && answer.found())
        outcome += tr("，第 %1 次询问").arg(answer.attempts);
    item->setText(OutcomeColumn, outcome);
    item->setToolTip(OutcomeColumn, outcome);
    if (!answer.found()) {
        // Something came back that is no device's answer: shown, never offered as a device.
        for (int c = UnitColumn; c <= OutcomeColumn; ++c)
            item->setForeground(c, QColor(170, 0, 0));
    }
    item->setTextAlignment(UnitColumn, Qt::AlignCenter);
    item->setTextAlignment(AddressColumn, Qt::AlignCenter);

    // Lowest unit first; a late answer names a unit asked earlier.
    int at = m_results->topLevelItemCount();
    // This steps back over rows with a higher unit, and equal units keep their arrival order. For
    // example, with rows 3 and 7, a late answer for 5 is inserted at index 1.
    while (at > 0 && m_results->topLevelItem(at - 1)->data(UnitColumn, UnitRole).toInt() > answer.unit)
        --at;
    m_results->insertTopLevelItem(at, item);
    // The first device found becomes current, so "使用此地址" is ready at once.
    if (answer.found() && !m_results->currentItem())
        m_results->setCurrentItem(item);
}

void ScanDialog::showProgress(int done, int total)
{
    m_progress->setValue(done);
    int found = 0;
    // Found rows are counted again on each report, from FoundRole.
    for (int i = 0; i < m_results->topLevelItemCount(); ++i)
        found += m_results->topLevelItem(i)->data(UnitColumn, FoundRole).toBool() ? 1 : 0;
    // The address being asked is from plus done: from 1 with done 4 shows address 5. At done ==
    // total the text is left for finish.
    if (done < total)
        m_status->setText(tr("正在查找：地址 %1（%2/%3），已找到 %n 台设备", nullptr, found)
                              .arg(m_from->value() + done)
                              .arg(done)
                              .arg(total));
}

void ScanDialog::finish(const scan::Result &result)
{
    // The scanner is reset first, so updateButtons sees the idle state and chooseCurrent accepts a
    // choice.
    m_scanner.reset();
    m_result = result;
    const int found = m_result.foundCount();
    // Answers that are not found count as addresses that received odd data.
    const int odd = static_cast<int>(m_result.answers.size()) - found;
    QString text;
    // A failure is reported ahead of a cancel.
    if (m_result.failure)
        text = tr("查找中断：%1（已查找 %2/%3 个地址）")
                   .arg(scan::failureText(m_result))
                   .arg(m_result.asked)
                   .arg(m_result.total);
    else if (m_result.cancelled)
        text = tr("已停止：查找了 %1/%2 个地址").arg(m_result.asked).arg(m_result.total);
    else
        text = tr("查找完毕：地址 %1 到 %2，用时 %3 秒")
                   .arg(m_from->value())
                   .arg(m_to->value())
                   .arg(seconds(m_result.elapsedMs));
    text += found > 0 ? tr("，找到 %n 台设备", nullptr, found) : tr("，没有设备应答");
    if (odd > 0)
        text += tr("，%n 个地址收到异常数据", nullptr, odd);
    text += found > 0 ? tr("。选中一台设备后按“使用此地址”（或双击）。") : tr("。");
    m_status->setText(text);
    updateButtons();
    // If a close was asked while the scan ran, it happens now that the scan has ended.
    if (m_closeWhenStopped)
        QDialog::reject();
}

void ScanDialog::chooseCurrent()
{
    const QTreeWidgetItem *item = m_results->currentItem();
    // Double-click reaches here as well, so a scan in progress or a row that is not a device's
    // answer is ignored.
    if (m_scanner || !item || !item->data(UnitColumn, FoundRole).toBool())
        return;
    int unit = item->data(UnitColumn, UnitRole).toInt();
    // Asked at unit 0, a lone device tells its own address in the register.
    if (unit == 0 && !item->text(AddressColumn).isEmpty())
        unit = item->text(AddressColumn).toInt();
    emit unitChosen(unit);
    accept();
}

void ScanDialog::updateButtons()
{
    // While scanning, only Stop is enabled. When idle, "use" also needs a found row to be current.
    const bool idle = !m_scanner;
    m_from->setEnabled(idle);
    m_to->setEnabled(idle);
    m_wait->setEnabled(idle);
    m_startButton->setEnabled(idle);
    m_stopButton->setEnabled(!idle);
    const QTreeWidgetItem *item = m_results->currentItem();
    m_useButton->setEnabled(idle && item && item->data(UnitColumn, FoundRole).toBool());
}

QAction *ui::addScanMenu(QMainWindow *window, ExchangeRunner *runner, QLineEdit *deviceAddress)
{
    auto *action = new QAction(QCoreApplication::translate("ScanDialog", "查找设备"), window);
    action->setObjectName(QStringLiteral("scanMenu"));
    // The action goes before the last action named "SM". With none, a null before-action appends
    // it.
    QAction *before = nullptr; // "说明" stays last
    for (QAction *a : window->menuBar()->actions()) {
        if (a->objectName() == QLatin1String("SM"))
            before = a;
    }
    window->menuBar()->insertAction(before, action);
    // The address box is held by QPointer, so a deleted box is skipped when a unit is chosen.
    QPointer<QLineEdit> address(deviceAddress);
    QObject::connect(action, &QAction::triggered, window, [window, runner, address] {
        // Each trigger builds a new dialog that deletes itself on close. open() shows it
        // window-modal without a nested loop.
        auto *dialog = new ScanDialog(runner, window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &ScanDialog::unitChosen, window, [address](int unit) {
            if (address)
                address->setText(QString::number(unit));
        });
        dialog->open();
    });
    return action;
}
