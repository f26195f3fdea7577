// The device configuration dialog: the settings table, the batches behind its buttons and their progress.
#include "profiledialog.h"

#include "batchpanel.h"

#include "files/files.h"
#include "words/words.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace profile;

namespace {

// The table's columns from left to right; ColumnCount sizes the table and bounds the loop that
// colours each row in refresh.
enum Column { NameColumn, ChannelColumn, DeviceColumn, FileColumn, ColumnCount };

const QColor DifferenceColour(255, 236, 140); // the device and the file disagree
// refresh paints this before DifferenceColour, so a row whose write failed shows this colour even
// when it also differs.
const QColor FailureColour(255, 180, 170);    // written but not verified, or not written

} // namespace

// unit is asked afresh as each batch starts, so the address used is the one in the box at that
// moment; an empty optional stops the batch before anything is sent.
ProfileDialog::ProfileDialog(ExchangeRunner &runner, const RequestOptions &options,
                             std::function<std::optional<quint8>()> unit, BlockMemory &memory, QWidget *parent)
    : QDialog(parent), m_unit(std::move(unit)), m_memory(memory)
{
    setObjectName(QStringLiteral("profileDialog"));
    setWindowTitle(tr("设备配置"));
    // The window's own buttons would send between the batch's requests: they wait while this is open.
    setWindowModality(Qt::WindowModal);

    // One row per entry of settings(), in that order; refresh finds each row's setting by that
    // same index.
    m_table = new QTableWidget(int(settings().size()), ColumnCount, this);
    m_table->setObjectName(QStringLiteral("profileTable"));
    m_table->setHorizontalHeaderLabels(
        {tr("设置"), tr("通道"), tr("设备值"), tr("文件值")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int row = 0; row < settings().size(); ++row) {
        const Setting &s = settings().at(row);
        const QString name = s.nameText();
        m_table->setItem(row, NameColumn, new QTableWidgetItem(s.readOnly() ? tr("%1（只读）").arg(name) : name));
        m_table->setItem(row, ChannelColumn,
                         new QTableWidgetItem(s.isChannel() ? channelNames().at(s.channel) : QString()));
        m_table->setItem(row, DeviceColumn, new QTableWidgetItem);
        m_table->setItem(row, FileColumn, new QTableWidgetItem);
        // The setting's key is shown as the name cell's tooltip.
        m_table->item(row, NameColumn)->setToolTip(s.key);
    }
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    m_table->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(ChannelColumn, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(DeviceColumn, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(FileColumn, QHeaderView::Stretch);

    m_panel = new BatchPanel(this, runner, options, QStringLiteral("profile"), tr("取消"));
    m_panel->setStatus(tr("尚未读取设备。"));
    // A close asked for while a batch ran only cancelled it; once that batch finishes the dialog
    // really closes here, after finished has been emitted.
    connect(m_panel, &BatchPanel::finished, this, [this](bool ok) {
        emit finished(ok);
        if (m_closeWhenDone) {
            m_closeWhenDone = false;
            QDialog::reject();
        }
    });
    m_withAddress = new QCheckBox(tr("同时写入通信地址（复制到另一台设备时不要勾选）"), this);
    m_withAddress->setObjectName(QStringLiteral("profileWithAddress"));
    // Whether the address counts as a difference follows the box, as the write does.
    connect(m_withAddress, &QCheckBox::toggled, this, [this] {
        // compare takes the box's state, so the colours change at once; the status is replaced
        // only between batches, so a running batch's text stays.
        const QString verdict = refresh();
        if (!verdict.isEmpty() && !m_panel->batch())
            m_panel->setStatus(verdict);
    });

    m_panel->addControl(m_withAddress);
    const auto action = [this](const QString &text, const char *name, std::function<void()> slot) {
        return m_panel->addAction(text, name, std::move(slot));
    };
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(action(tr("全部读取"), "profileRead", [this] { run(readAll()); }));
    buttons->addWidget(action(tr("保存配置…"), "profileSave", [this] { chooseAndSave(); }));
    buttons->addWidget(action(tr("比较…"), "profileCompare", [this] { chooseAndCompare(); }));
    buttons->addWidget(action(tr("写入配置…"), "profileWrite", [this] { chooseAndWrite(); }));
    buttons->addStretch();
    auto *close = new QPushButton(tr("关闭"), this);
    close->setObjectName(QStringLiteral("profileClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &ProfileDialog::close);
    buttons->addWidget(close);

    auto *progress = new QHBoxLayout;
    progress->addWidget(m_panel->progress(), 1);
    progress->addWidget(m_panel->stopButton());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_panel->status());
    layout->addWidget(m_withAddress);
    layout->addLayout(progress);
    layout->addLayout(buttons);
    resize(640, 560);
}

ProfileDialog::~ProfileDialog()
{
    // The task's frame refers to the batch: both go before the rest of the dialog.
    m_panel->reset();
}




Task<bool> ProfileDialog::readAll()
{
    // Refuses while another batch runs, and when the address box gives no unit (it has reported
    // why).
    if (m_panel->batch())
        co_return false;
    const std::optional<quint8> unit = m_unit();
    if (!unit)
        co_return false;
    Batch &batch = m_panel->beginBatch(tr("正在读取"), tr("读取全部设置"));
    // Suspends here while the requests go out; the dialog and its buttons stay live, and the task
    // resumes with the result.
    const ReadResult read = co_await readSettings(batch, *unit, allSettings(), m_memory);
    m_panel->endBatch();
    if (read.status != Status::Done) {
        // Values of another device, or of this one before a failed read, must not pass for current.
        const bool sameDevice = m_device && m_device->unit == *unit;
        // Only a cancelled read of the unit already in the table keeps its values: with unit 3
        // shown, a cancelled read of unit 5, or any failed read, clears them.
        const bool keep = read.status == Status::Cancelled && sameDevice;
        if (!keep)
            forgetDevice();
        m_panel->setStatus(read.status == Status::Cancelled
                      ? (keep ? tr("读取已取消，表中仍是上次读到的值。")
                              : tr("读取已取消，表中的设备值已清空。"))
                      : tr("读取设备地址 %1 失败：%2。表中的设备值已清空。")
                            .arg(*unit)
                            .arg(outcomeText(read.failure)),
                  true);
        co_return false;
    }
    m_device = read.profile;
    // The port text and time are those of this read; the title shows the unit and port.
    m_device->port = m_portText;
    m_device->unit = *unit;
    m_device->time = QDateTime::currentDateTime();
    m_unreadable = read.unreadable;
    // Earlier write results concern values now replaced by this read, so their red rows go.
    m_written.clear();
    QString text = tr("已读取 %n 项设置。", nullptr, int(read.profile.values.size()));
    if (!read.unreadable.isEmpty()) {
        QStringList names;
        for (const Setting *s : read.unreadable)
            names << BatchPanel::settingName(*s);
        // The settings the device gave no value for are named in the status and marked in the
        // table by refresh.
        text = tr("%1%2").arg(text, tr("设备不提供：%1（未列入配置）。").arg(names.join(tr("、"))));
    }
    const QString verdict = refresh();
    updateTitle();
    m_panel->setStatus(verdict.isEmpty() ? text : tr("%1%2").arg(text, verdict));
    emit deviceRead(*m_device);
    co_return true;
}

bool ProfileDialog::loadFile(const QString &path)
{
    QStringList errors;
    // On errors m_file and m_filePath keep what they held, and only the first 12 errors are shown.
    const auto p = load(path, &errors);
    if (!p) {
        m_panel->tell(tr("配置文件有误，什么也没有发送：\n%1\n\n%2")
                 .arg(path, errors.mid(0, 12).join(QLatin1Char('\n'))));
        return false;
    }
    m_file = p;
    m_filePath = path;
    // Write states belong to the file written before, so they are dropped with it.
    m_written.clear();
    const QString verdict = refresh();
    if (!verdict.isEmpty())
        m_panel->setStatus(verdict);
    return true;
}

// path by value: it is kept in the coroutine's frame across the suspension, where a reference to
// the caller's string could dangle.
Task<bool> ProfileDialog::saveTo(QString path)
{
    // Only what was read from the device named in the box now is saved.
    const std::optional<quint8> unit = m_unit();
    if (!unit)
        co_return false;
    // Reads first when nothing was read or it was another unit: a table from unit 3 with 5 in the
    // box reads 5, and a failed read saves nothing.
    if ((!m_device || m_device->unit != *unit) && !co_await readAll())
        co_return false;
    QString error;
    if (!files::save(path, toJson(*m_device), &error)) {
        m_panel->tell(tr("无法保存配置：\n%1\n%2。\n原来的文件保持原样。").arg(path, error));
        co_return false;
    }
    m_panel->setStatus(tr("配置已保存到 %1。").arg(path));
    co_return true;
}

Task<bool> ProfileDialog::writeLoaded()
{
    if (m_panel->batch() || !m_file)
        co_return false;
    const std::optional<quint8> unit = m_unit();
    if (!unit)
        co_return false;
    // A copy, so both passes below use the same values even if m_file is replaced while the
    // question is open.
    const Profile target = *m_file;
    const WriteOptions plan{m_withAddress->isChecked(), true};
    // The first pass, named dry, gives the items that differ with their before values; a failure
    // here stops before anything is written.
    WriteResult dry = co_await writeProfile(m_panel->beginBatch(tr("正在读取设备"), tr("写入前读取设备")), *unit, target, plan, m_memory);
    m_panel->endBatch();
    if (dry.status != Status::Done) {
        m_panel->setStatus(tr("读取设备失败，没有写入：%1").arg(outcomeText(dry.before.failure)), true);
        co_return false;
    }
    if (dry.items.isEmpty()) {
        m_panel->setStatus(tr("设备已与配置文件相同，没有需要写入的设置。"));
        co_return true;
    }
    QStringList lines;
    for (const WriteItem &i : dry.items)
        lines << tr("%1：%2 → %3")
                     .arg(BatchPanel::settingName(*i.setting),
                          i.before ? displayText(*i.setting, *i.before) : tr("？"),
                          displayText(*i.setting, i.want));
    // At most 30 items are listed: with 45 the question shows 30 lines and a line with the total
    // of 45.
    const QString question =
        tr("将向设备地址 %1（%2）写入以下 %n 项设置：\n\n%3\n\n确定写入吗？", nullptr, int(lines.size()))
            .arg(QString::number(*unit), m_portText,
                 lines.size() > 30 ? lines.mid(0, 30).join(QLatin1Char('\n')) +
                                         tr("\n……（共 %n 项）", nullptr, int(lines.size()))
                                   : lines.join(QLatin1Char('\n')));
    if (!m_panel->ask(question, tr("写入"), tr("不写入"))) {
        m_panel->setStatus(tr("没有写入。"));
        co_return false;
    }

    // The second pass writes; the address box is read again, so the write follows the box as it is
    // after the question.
    const WriteOptions options{m_withAddress->isChecked(), false};
    const WriteResult w = co_await writeProfile(m_panel->beginBatch(tr("正在写入"), tr("写入配置")), *unit, target, options, m_memory);
    m_panel->endBatch();
    m_written.clear();
    int verified = 0;
    // Without a table device and with no usable read before writing there is nothing known to
    // show, and m_device stays empty.
    if (m_device || w.before.status == Status::Done) {
        // What is known now: the read before writing, then every verified read-back on top.
        Profile known = w.before.profile;
        for (const WriteItem &i : w.items) {
            // Every written item's state is kept by key; refresh paints each one that is not
            // Verified in FailureColour.
            m_written.insert(i.setting->key, i.state);
            if (i.readBack)
                known.values.insert(i.setting->key, *i.readBack);
            verified += i.state == WriteState::Verified;
        }
        // A table of another unit is replaced; the unit is unitAfter when the write changed the
        // address, else the box's unit.
        if (!m_device || m_device->unit != *unit) {
            m_device = Profile{};
            m_device->port = m_portText;
            m_device->unit = w.unitAfter ? w.unitAfter : *unit;
            m_device->time = QDateTime::currentDateTime();
        }
        // insert replaces per key, so values not read this time stay as they were.
        for (auto it = known.values.cbegin(); it != known.values.cend(); ++it)
            m_device->values.insert(it.key(), it.value());
    }
    refresh();
    updateTitle();
    if (m_device)
        emit deviceRead(*m_device); // the pages show what the device holds now
    // Items not verified: 12 items with 9 verified leave 3 red rows.
    const int failed = int(w.items.size()) - verified;
    // An address answered by another device on the bus is told first, before any failure or
    // cancel.
    if (w.addressTaken)
        m_panel->setStatus(tr("总线上已有设备在通信地址 %1 应答，什么也没有写入：两台设备不能用同一个地址。"
                                 "请另选一个地址。")
                      .arg(*w.addressTaken),
                  true);
    else if (w.status == Status::Failed)
        m_panel->setStatus(
            tr("通信中断，已停止：%1。已写入并核对 %2 项，未写入或未核对 %3 项（表中红色）。")
                .arg(outcomeText(w.failure))
                .arg(verified)
                .arg(failed),
            true);
    else if (w.status == Status::Cancelled)
        m_panel->setStatus(tr("已取消。已写入并核对 %1 项，未写入或未核对 %2 项（表中红色）。")
                      .arg(verified)
                      .arg(failed),
                  true);
    else if (failed > 0)
        m_panel->setStatus(tr("已写入并核对 %1 项；%2 项未能写入或读回不同（表中红色）。")
                      .arg(verified)
                      .arg(failed),
                  true);
    else
        m_panel->setStatus(tr("已写入并核对 %n 项设置。", nullptr, verified));
    // True only when every item was verified; a device already equal to the file returned true
    // above.
    co_return w.allVerified();
}

void ProfileDialog::chooseAndSave()
{
    const QString path = QFileDialog::getSaveFileName(
        this, tr("保存配置"), QStringLiteral("qm27.json"), tr("QM27 配置 (*.json)"));
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty())
        run(saveTo(path));
}

void ProfileDialog::chooseAndCompare()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("比较配置"), m_filePath,
                                                      tr("QM27 配置 (*.json)"));
    // The file is loaded first; a file with errors stops before the device is read.
    if (!path.isEmpty() && loadFile(path))
        run(readAll());
}

void ProfileDialog::chooseAndWrite()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("写入配置"), m_filePath,
                                                      tr("QM27 配置 (*.json)"));
    if (!path.isEmpty() && loadFile(path))
        run(writeLoaded());
}

QString ProfileDialog::displayText(const Setting &s, const Value &v) const
{
    // Switches show as on for any non-zero number and off for 0; connections as domain for
    // non-zero and IP for 0; the rest by valueText.
    if (s.kind == Kind::Switch)
        return v.number ? QCoreApplication::translate("ProfileValue", "打开")
                        : QCoreApplication::translate("ProfileValue", "关闭");
    if (s.kind == Kind::Connection)
        return v.number ? QCoreApplication::translate("ProfileValue", "域名") : QStringLiteral("IP");
    return valueText(s, v);
}

void ProfileDialog::forgetDevice()
{
    // Clears the values with everything drawn from them, then redraws the table and title.
    m_device.reset();
    m_unreadable.clear();
    m_written.clear();
    refresh();
    updateTitle();
}

void ProfileDialog::updateTitle()
{
    setWindowTitle(m_device ? tr("设备配置 — 设备地址 %1（%2）").arg(m_device->unit).arg(m_device->port)
                            : tr("设备配置"));
}

QString ProfileDialog::refresh()
{
    // What compare finds (the address only when it is to be written too), where the device gave a value.
    QSet<const Setting *> differing;
    // Only differences where the device gave a value are counted; the address counts only when the
    // box says it is to be written.
    if (m_file && m_device)
        for (const Difference &d : compare(*m_file, *m_device, m_withAddress->isChecked()))
            if (d.device)
                differing.insert(d.setting);
    const int differences = int(differing.size());
    for (int row = 0; row < settings().size(); ++row) {
        const Setting &s = settings().at(row);
        const std::optional<Value> device =
            m_device && m_device->has(s.key) ? std::optional(m_device->values.value(s.key)) : std::nullopt;
        const std::optional<Value> file =
            m_file && m_file->has(s.key) ? std::optional(m_file->values.value(s.key)) : std::nullopt;
        // No device value and a setting the last read found unreadable shows a marker instead of
        // an empty cell.
        QString deviceText = device ? displayText(s, *device) : QString();
        if (!device && m_unreadable.contains(&s))
            deviceText = tr("（设备不提供）");
        m_table->item(row, DeviceColumn)->setText(deviceText);
        m_table->item(row, FileColumn)->setText(file ? displayText(s, *file) : QString());
        const bool differs = differing.contains(&s);
        const auto state = m_written.constFind(s.key);
        // Any recorded state other than Verified counts as failed; a key with no state does not.
        const bool failed = state != m_written.cend() && *state != WriteState::Verified;
        const QBrush brush = failed ? QBrush(FailureColour) : differs ? QBrush(DifferenceColour) : QBrush();
        for (int c = 0; c < ColumnCount; ++c)
            m_table->item(row, c)->setBackground(brush);
        if (failed)
            m_table->item(row, DeviceColumn)
                ->setToolTip(stateText(WriteItem{&s, {}, {}, device, *state, {}}));
    }
    // The verdict is empty unless both a file and a device read are present; callers then keep the
    // status they had.
    if (!m_file || !m_device)
        return {};
    return differences == 0 ? tr("设备与配置文件 %1 相同。").arg(m_filePath)
                            : tr("设备与配置文件 %1 有 %n 项不同（表中黄色）。", nullptr, differences)
                                  .arg(m_filePath);
}




void ProfileDialog::closeEvent(QCloseEvent *event)
{
    // A batch in flight stops after its current request; the dialog closes once it has.
    if (m_panel->batch()) {
        // The batch stops after its current request; m_closeWhenDone makes the finished handler
        // close the dialog once it has, and only when the batch still runs.
        m_panel->batch()->cancel();
        m_closeWhenDone = m_panel->running();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ProfileDialog::reject()
{
    // Escape and the window's rejection take the same path as a close: cancel, then close when the
    // batch ends.
    if (m_panel->batch()) {
        m_panel->batch()->cancel();
        m_closeWhenDone = m_panel->running();
        return;
    }
    QDialog::reject();
}
