// The bus view: scan, reference, verdicts and the actions on the selected devices.
#include "busview.h"

#include "batchpanel.h"

#include "commands/commands.h"
#include "files/files.h"
#include "words/words.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace profile;

namespace {

enum Column { UnitColumn, VerdictColumn, ColumnCount };

// Background colours for the verdict column, chosen in refreshTable: the first for a match or a
// finished action, the second for Differs, the third for failures and silence; Found keeps the
// default background.
const QColor SameColour(200, 240, 200);
const QColor DifferenceColour(255, 236, 140);
const QColor FailureColour(255, 200, 200);

} // namespace

// Each action button is registered with the panel, so all of them turn off while a batch or a scan
// runs and come back on at its end.
BusView::BusView(ExchangeRunner &runner, const RequestOptions &options, BlockMemory &memory,
                 const commands::Clock *clock, QWidget *parent)
    : QDialog(parent), m_memory(memory), m_clock(clock)
{
    setObjectName(QStringLiteral("busView"));
    setWindowTitle(tr("总线设备"));
    // The window's own buttons would send between the batch's requests: they wait while this is open.
    setWindowModality(Qt::WindowModal);

    m_from = new QSpinBox(this);
    m_from->setObjectName(QStringLiteral("busFrom"));
    // Both spin boxes are held to the scan's unit range, but from may still exceed to; scanBus
    // checks this with scan::optionsError.
    m_from->setRange(scan::LowestUnit, scan::HighestUnit);
    m_from->setValue(scan::DefaultFrom);
    m_to = new QSpinBox(this);
    m_to->setObjectName(QStringLiteral("busTo"));
    m_to->setRange(scan::LowestUnit, scan::HighestUnit);
    m_to->setValue(scan::DefaultTo);

    m_referenceLabel = new QLabel(tr("参考配置：（未选）"), this);
    m_referenceLabel->setObjectName(QStringLiteral("busReference"));

    // The table starts with no rows; refreshTable rebuilds them from m_devices.
    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("busDevices"));
    m_table->setHorizontalHeaderLabels({tr("设备地址"), tr("与参考配置比较")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    // Whole rows are selected, several at a time; the selection decides which devices every action
    // works on.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The prefix gives the panel's widgets the objectNames busProgress, busCancel and busStatus.
    m_panel = new BatchPanel(this, runner, options, QStringLiteral("bus"), tr("停止"));
    connect(m_panel, &BatchPanel::finished, this, &BusView::finished);
    // A scan runs without a Batch, so stopping it needs the scanner's own cancel; the panel has
    // already cancelled any batch by the time this runs.
    connect(m_panel, &BatchPanel::stopRequested, this, [this] {
        if (m_scanner)
            m_scanner->cancel();
    });
    const auto action = [this](const QString &text, const char *name, std::function<void()> slot) {
        return m_panel->addAction(text, name, std::move(slot));
    };
    QPushButton *scanButton =
        action(tr("查找设备"), "busScan", [this] { run(scanBus(m_from->value(), m_to->value())); });
    QPushButton *fromDevice = action(tr("从选中设备读取"), "busReferenceFromDevice", [this] {
        const QList<quint8> chosen = selectedUnits();
        // A reference comes from exactly one device: with none or several selected, the user is
        // told and nothing runs.
        if (chosen.size() != 1) {
            m_panel->tell(tr("请在列表中选中一台设备作为参考。"));
            return;
        }
        run(readReference(chosen.first()));
    });
    QPushButton *fromFile = action(tr("从文件载入…"), "busReferenceFromFile", [this] {
        const QString path = QFileDialog::getOpenFileName(this, tr("参考配置"), QString(),
                                                          tr("QM27 配置 (*.json)"));
        // Cancelling the file dialog returns an empty path, so nothing is loaded.
        if (!path.isEmpty())
            loadReference(path);
    });
    QPushButton *compare =
        action(tr("读取并比较"), "busCompare", [this] { run(compareSelected()); });
    QPushButton *write =
        action(tr("写入参考配置"), "busWrite", [this] { run(writeSelected()); });
    QPushButton *clockButton =
        action(tr("设置时钟"), "busClock", [this] { run(setClockSelected()); });
    QPushButton *save = action(tr("保存各自配置…"), "busSave", [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, tr("保存到文件夹"));
        // An empty folder means the dialog was cancelled.
        if (!folder.isEmpty())
            run(saveSelected(folder));
    });

    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(tr("地址"), this));
    range->addWidget(m_from);
    range->addWidget(new QLabel(tr("到"), this));
    range->addWidget(m_to);
    range->addWidget(scanButton);
    range->addStretch(1);
    auto *reference = new QHBoxLayout;
    reference->addWidget(m_referenceLabel, 1);
    reference->addWidget(fromDevice);
    reference->addWidget(fromFile);
    auto *actions = new QHBoxLayout;
    for (QPushButton *b : {compare, write, clockButton, save})
        actions->addWidget(b);
    actions->addStretch(1);
    auto *progress = new QHBoxLayout;
    progress->addWidget(m_panel->progress(), 1);
    progress->addWidget(m_panel->stopButton());
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addLayout(reference);
    layout->addWidget(m_table, 1);
    layout->addLayout(actions);
    layout->addLayout(progress);
    layout->addWidget(m_panel->status());
    resize(560, 440);
}

BusView::~BusView()
{
    // The task's frame refers to the batch and the scanner: it goes first.
    m_panel->reset();
}




Task<bool> BusView::scanBus(int from, int to)
{
    // The wait per address is the panel's waitMs, raised to scan::ShortestWaitMs when it is
    // shorter.
    const scan::Options options{from, to, std::max(scan::ShortestWaitMs, m_panel->options().waitMs)};
    // Invalid options are reported and the call returns false before the list or the spin boxes
    // are touched.
    if (const QString error = scan::optionsError(options); !error.isEmpty()) {
        m_panel->tell(error);
        co_return false;
    }
    // The spin boxes take the scanned range, so a call from code shows the same range as a click
    // would.
    m_from->setValue(from);
    m_to->setValue(to);
    // The scanner is kept in m_scanner while it runs, so the stop button, reject and forget can
    // all cancel it.
    m_scanner = std::make_unique<scan::Scanner>(m_panel->runner());
    m_scanner->setCaption(tr("查找设备"));
    // setBusy is used instead of beginBatch because the scan has no batch; its progress callback
    // drives the bar directly.
    m_panel->setBusy(true);
    m_panel->setStatus(tr("正在查找设备…"));
    m_scanner->progress = [this](int done, int total) { m_panel->showProgress(done, total); };
    const scan::Result result = co_await m_scanner->run(options);
    m_scanner.reset();
    // No batch exists here, so endBatch only turns the controls back on and the stop button off.
    m_panel->endBatch();
    // The list is replaced: only addresses that answered remain, each as Found with no detail, and
    // earlier verdicts are lost.
    m_devices.clear();
    for (const scan::Answer &a : result.answers)
        if (a.found())
            m_devices.insert(a.unit, Device{});
    refreshTable();
    // Every device found is selected, so the next action applies to all of them.
    select(m_devices.keys());
    // After a failure, the devices found before it are still listed and selected.
    if (result.failure) {
        m_panel->setStatus(tr("查找中断：%1").arg(scan::failureText(result)), true);
        co_return false;
    }
    const int found = int(m_devices.size());
    m_panel->setStatus(result.cancelled
                           ? tr("地址 %1 到 %2（已停止，查找了 %3 个地址）：找到 %n 台设备。", nullptr, found)
                                 .arg(from)
                                 .arg(to)
                                 .arg(result.asked)
                           : tr("地址 %1 到 %2：找到 %n 台设备。", nullptr, found).arg(from).arg(to));
    // Only a scan that ran to the end without failure or stop returns true.
    co_return !result.cancelled;
}

Task<bool> BusView::readReference(quint8 unit)
{
    Batch &batch = m_panel->beginBatch(tr("读取参考配置"), tr("总线设备：读取参考配置"));
    const ReadResult read = co_await readSettings(batch, unit, allSettings(), m_memory);
    m_panel->endBatch();
    // On failure or stop, the reference is kept; the unit's row shows NoAnswer, with a reason only
    // for Failed, because a stop leaves the detail empty.
    if (read.status != Status::Done) {
        setState(unit, State::NoAnswer, read.status == Status::Failed ? outcomeText(read.failure) : QString());
        m_panel->setStatus(tr("没有读到设备地址 %1 的配置，参考配置未变。").arg(unit), true);
        co_return false;
    }
    m_reference = read.profile;
    // The profile is stamped with the unit it came from and the current port text.
    m_reference->unit = unit;
    m_reference->port = m_portText;
    m_referenceName = tr("设备地址 %1").arg(unit);
    m_referenceLabel->setText(tr("参考配置：%1").arg(m_referenceName));
    // The device read becomes Same, and every other device goes back to Found, because no other
    // device has yet been compared with this reference.
    for (auto it = m_devices.begin(); it != m_devices.end(); ++it)
        it->state = it.key() == unit ? State::Same : State::Found;
    // operator[] adds the unit to the list if it is not already there.
    m_devices[unit].detail.clear();
    refreshTable();
    m_panel->setStatus(tr("参考配置取自设备地址 %1（%n 项设置）。", nullptr, int(read.profile.values.size())).arg(unit));
    co_return true;
}

bool BusView::loadReference(const QString &path)
{
    // A named pipe is refused without waiting for a writer, a file over the profile's limit unread.
    QStringList errors;
    const auto p = load(path, &errors);
    if (!p) {
        // At most the first 12 errors are shown.
        m_panel->tell(tr("配置文件有误：\n%1\n\n%2").arg(path, errors.mid(0, 12).join(QLatin1Char('\n'))));
        return false;
    }
    m_reference = p;
    m_referenceName = QDir::toNativeSeparators(path);
    m_referenceLabel->setText(tr("参考配置：%1").arg(m_referenceName));
    // Every verdict is reset, because none of them was made against this file.
    for (Device &d : m_devices) {
        d.state = State::Found;
        d.detail.clear();
    }
    refreshTable();
    m_panel->setStatus(tr("参考配置取自文件（%n 项设置）。", nullptr, int(p->values.size())));
    return true;
}

Task<bool> BusView::compareSelected()
{
    if (!m_reference) {
        m_panel->tell(tr("请先选定参考配置：从一台设备读取，或从文件载入。"));
        co_return false;
    }
    // The selection is taken once here; changing it while the loop runs has no effect.
    const QList<quint8> chosen = selectedUnits();
    Batch &batch = m_panel->beginBatch(tr("读取并比较"), tr("总线设备：读取并比较"));
    for (quint8 unit : chosen) {
        const ReadResult read = co_await readSettings(batch, unit, allSettings(), m_memory);
        // A stop ends the loop; a failed read marks that device and moves on to the next.
        if (read.status == Status::Cancelled)
            break;
        if (read.status == Status::Failed) {
            setState(unit, State::NoAnswer, outcomeText(read.failure));
            continue;
        }
        const QList<Difference> differences = compare(*m_reference, read.profile, false);
        setState(unit, differences.isEmpty() ? State::Same : State::Differs, differenceNames(differences));
    }
    // Read before endBatch, which destroys the batch.
    const bool stopped = batch.isCancelled();
    m_panel->endBatch();
    finishAction(stopped ? tr("已停止") : tr("比较完成"));
    co_return !stopped;
}

Task<bool> BusView::writeSelected()
{
    if (!m_reference) {
        m_panel->tell(tr("请先选定参考配置：从一台设备读取，或从文件载入。"));
        co_return false;
    }
    const QList<quint8> chosen = selectedUnits();
    // With nothing selected, the call returns false before asking the user anything.
    if (chosen.isEmpty())
        co_return false;
    QStringList names;
    for (quint8 unit : chosen)
        names << QString::number(unit);
    if (!m_panel->ask(tr("将参考配置（%1）写入设备地址 %2 的 %n 台设备？\n各台保留自己的通信地址，写入后逐项读回核对。",
                         nullptr, int(chosen.size()))
                          .arg(m_referenceName, names.join(tr("、"))),
                      tr("写入"), tr("不写入"))) {
        m_panel->setStatus(tr("没有写入。"));
        co_return false;
    }
    Batch &batch = m_panel->beginBatch(tr("写入参考配置"), tr("总线设备：写入参考配置"));
    for (quint8 unit : chosen) {
        // A stop is checked between devices, so the device being written is finished first.
        if (batch.isCancelled())
            break;
        setState(unit, State::Found, tr("正在写入…"));
        const WriteResult w = co_await writeProfile(batch, unit, *m_reference, WriteOptions{false, false}, m_memory);
        // A device counts as silent only when the write failed and the read before it did not
        // complete; failures after that read are counted per item below.
        if (w.status == Status::Failed && w.before.status != Status::Done) {
            setState(unit, State::NoAnswer, outcomeText(w.failure));
            continue;
        }
        int notVerified = 0;
        for (const WriteItem &item : w.items)
            notVerified += item.state != WriteState::Verified;
        // No items means the device already matched the reference and nothing was written;
        // otherwise, 2 items not verified gives WrittenDiffers or Failed, with 2 in the detail.
        if (w.items.isEmpty())
            setState(unit, State::Same);
        else if (notVerified == 0 && w.status == Status::Done)
            setState(unit, State::Written);
        else
            setState(unit, w.status == Status::Failed ? State::Failed : State::WrittenDiffers,
                     tr("%n 项未写入或读回不同", nullptr, notVerified));
    }
    const bool stopped = batch.isCancelled();
    m_panel->endBatch();
    finishAction(stopped ? tr("已停止") : tr("写入完成"));
    co_return !stopped;
}

Task<bool> BusView::setClockSelected()
{
    const QList<quint8> chosen = selectedUnits();
    Batch &batch = m_panel->beginBatch(tr("设置时钟"), tr("总线设备：设置时钟"));
    // The number of devices is added to the batch's total, so the bar counts one step per device.
    batch.addToTotal(int(chosen.size()));
    for (quint8 unit : chosen) {
        // The time is read separately for each device; an injected clock replaces the system clock
        // when one is given.
        const QDateTime now = m_clock ? m_clock->now() : commands::SystemClock().now();
        commands::Request request = commands::buildClockWrite(now, unit);
        // A request that cannot be built marks the device as Failed and is never sent.
        if (!request.ok()) {
            setState(unit, State::Failed, request.error);
            continue;
        }
        request.frame.chop(2); // the runner appends the check
        const std::optional<Exchange> e = co_await batch.run(request.frame);
        // No exchange ends the loop; stopped is then taken from the batch.
        if (!e)
            break;
        if (e->outcome == Outcome::Ok)
            setState(unit, State::ClockSet, commands::clockText(now));
        else
            setState(unit, State::NoAnswer, outcomeText(*e));
    }
    const bool stopped = batch.isCancelled();
    m_panel->endBatch();
    finishAction(stopped ? tr("已停止") : tr("时钟已设置"));
    co_return !stopped;
}

// folder is taken by value, so the coroutine frame keeps its own copy after the caller's string is
// gone.
Task<bool> BusView::saveSelected(QString folder)
{
    const QList<quint8> chosen = selectedUnits();
    Batch &batch = m_panel->beginBatch(tr("保存各自配置"), tr("总线设备：保存各自配置"));
    for (quint8 unit : chosen) {
        ReadResult read = co_await readSettings(batch, unit, allSettings(), m_memory);
        if (read.status == Status::Cancelled)
            break;
        if (read.status == Status::Failed) {
            setState(unit, State::NoAnswer, outcomeText(read.failure));
            continue;
        }
        read.profile.unit = unit;
        read.profile.port = m_portText;
        read.profile.time = QDateTime::currentDateTime();
        // One file per unit in the chosen folder, for example qm27-unit-5.json for unit 5.
        const QString path = QDir(folder).filePath(QStringLiteral("qm27-unit-%1.json").arg(unit));
        // A full disk keeps the file an earlier save left there.
        if (QString error; !files::save(path, toJson(read.profile), &error)) {
            setState(unit, State::Failed, tr("无法保存 %1：%2").arg(path, error));
            continue;
        }
        setState(unit, State::Saved, QDir::toNativeSeparators(path));
    }
    const bool stopped = batch.isCancelled();
    m_panel->endBatch();
    finishAction(stopped ? tr("已停止") : tr("保存完成"));
    co_return !stopped;
}

QList<quint8> BusView::selectedUnits() const
{
    QList<quint8> chosen;
    // Units come from the UserRole data of each selected row, in row order, which is ascending
    // unit order because refreshTable fills the rows from the QMap.
    for (int row = 0; row < m_table->rowCount(); ++row)
        if (m_table->item(row, UnitColumn)->isSelected())
            chosen << quint8(m_table->item(row, UnitColumn)->data(Qt::UserRole).toInt());
    return chosen;
}

void BusView::select(const QList<quint8> &units)
{
    // Every cell of a matching row is selected; units that are not in the table are ignored.
    m_table->clearSelection();
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const bool on = units.contains(quint8(m_table->item(row, UnitColumn)->data(Qt::UserRole).toInt()));
        for (int c = 0; c < ColumnCount; ++c)
            m_table->item(row, c)->setSelected(on);
    }
}

QString BusView::verdictText(quint8 unit) const
{
    // An unlisted unit gets a default Device and reads as Found.
    const Device d = m_devices.value(unit);
    switch (d.state) {
    case State::Found:
        return d.detail.isEmpty() ? tr("已找到") : d.detail;
    case State::Same:
        return tr("与参考配置一致");
    case State::Differs:
        return tr("有不同：%1").arg(d.detail);
    case State::Written:
        return tr("写入后一致");
    case State::WrittenDiffers:
        return tr("写入后仍不一致：%1").arg(d.detail);
    case State::NoAnswer:
        return d.detail.isEmpty() ? tr("无应答") : tr("无应答：%1").arg(d.detail);
    case State::Failed:
        return tr("失败：%1").arg(d.detail);
    case State::ClockSet:
        return tr("时钟已设为 %1").arg(d.detail);
    case State::Saved:
        return tr("已保存到 %1").arg(d.detail);
    }
    return {};
}

QString BusView::summary() const
{
    return m_summary;
}

// Both running kinds of work are cancelled and the list emptied; the reference and its label stay.
void BusView::forget()
{
    if (m_scanner)
        m_scanner->cancel();
    if (m_panel->batch())
        m_panel->batch()->cancel();
    m_devices.clear();
    refreshTable();
    m_panel->setStatus(tr("串口已关闭，设备列表已清空。"));
}

void BusView::setState(quint8 unit, State state, const QString &detail)
{
    // operator[] adds the unit when it is missing; each change rebuilds the whole table.
    Device &d = m_devices[unit];
    d.state = state;
    d.detail = detail;
    refreshTable();
}

void BusView::refreshTable()
{
    // The selection is saved by unit before the rows are replaced and restored at the end, so it
    // follows each device even when rows shift.
    const QList<quint8> chosen = selectedUnits();
    m_table->setRowCount(int(m_devices.size()));
    int row = 0;
    for (auto it = m_devices.cbegin(); it != m_devices.cend(); ++it, ++row) {
        // New items on every rebuild; setItem deletes the item it replaces.
        auto *unitItem = new QTableWidgetItem(QString::number(it.key()));
        unitItem->setData(Qt::UserRole, int(it.key()));
        auto *verdict = new QTableWidgetItem(verdictText(it.key()));
        // The tooltip shows the full verdict when the column is too narrow for it.
        verdict->setToolTip(verdict->text());
        QColor colour;
        switch (it->state) {
        case State::Same:
        case State::Written:
        case State::ClockSet:
        case State::Saved:
            colour = SameColour;
            break;
        case State::Differs:
            colour = DifferenceColour;
            break;
        case State::WrittenDiffers:
        case State::NoAnswer:
        case State::Failed:
            colour = FailureColour;
            break;
        case State::Found:
            break;
        }
        if (colour.isValid())
            verdict->setBackground(colour);
        m_table->setItem(row, UnitColumn, unitItem);
        m_table->setItem(row, VerdictColumn, verdict);
    }
    select(chosen);
}

void BusView::finishAction(const QString &what)
{
    // One tally per state group; Found devices are counted only in the total.
    int same = 0, differs = 0, written = 0, failed = 0, silent = 0, done = 0;
    for (const Device &d : std::as_const(m_devices)) {
        switch (d.state) {
        case State::Same:
            ++same;
            break;
        case State::Differs:
            ++differs;
            break;
        case State::Written:
            ++written;
            break;
        case State::WrittenDiffers:
        case State::Failed:
            ++failed;
            break;
        case State::NoAnswer:
            ++silent;
            break;
        case State::ClockSet:
        case State::Saved:
            ++done;
            break;
        case State::Found:
            break;
        }
    }
    QStringList parts;
    if (same)
        parts << tr("%n 台一致", nullptr, same);
    if (written)
        parts << tr("%n 台写入后一致", nullptr, written);
    if (differs)
        parts << tr("%n 台有不同", nullptr, differs);
    if (failed)
        parts << tr("%n 台写入失败或读回不同", nullptr, failed);
    if (silent)
        parts << tr("%n 台无应答", nullptr, silent);
    if (done)
        parts << tr("%n 台已完成", nullptr, done);
    // The summary names the action, the number of devices, and one part for each non-empty group,
    // in a fixed order.
    m_summary = tr("%1。%n 台设备：%2", nullptr, int(m_devices.size())).arg(what, parts.join(tr("，")));
    // Shown in red when any device differs, failed or gave no answer.
    m_panel->setStatus(m_summary, failed + silent + differs > 0);
}

QString BusView::differenceNames(const QList<Difference> &differences)
{
    QStringList names;
    for (const Difference &d : differences)
        names << BatchPanel::settingName(*d.setting);
    return tr("%n 项（%1）", nullptr, int(names.size())).arg(names.join(tr("、")));
}




// Closing the view stops a running scan or batch, but the task still finishes and emits finished
// on its own.
void BusView::reject()
{
    // Closing stops what runs after its request in flight; the list stays for the next opening.
    if (m_scanner)
        m_scanner->cancel();
    if (m_panel->batch())
        m_panel->batch()->cancel();
    QDialog::reject();
}
