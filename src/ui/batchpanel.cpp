// The batch panel of the configuration dialog and the bus view.
#include "batchpanel.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

// The panel becomes a QObject child of dialog, so it is deleted with the dialog; its bar, stop
// button and status label are also parented to dialog, and the caller places them in a layout.
BatchPanel::BatchPanel(QDialog *dialog, ExchangeRunner &runner, const RequestOptions &options,
                       const QString &prefix, const QString &stopText)
    : QObject(dialog), m_dialog(dialog), m_runner(runner), m_options(options)
{
    m_progress = new QProgressBar(dialog);
    m_progress->setObjectName(prefix + QStringLiteral("Progress"));
    // With the format "%v/%m" the bar reads done/total, for example 3/10; the range 0..1 at value
    // 0 shows an empty bar reading 0/1 before anything runs.
    m_progress->setFormat(QStringLiteral("%v/%m"));
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_stop = new QPushButton(stopText, dialog);
    m_stop->setObjectName(prefix + QStringLiteral("Cancel"));
    m_stop->setAutoDefault(false);
    // The stop button stays off until setBusy(true) turns it on.
    m_stop->setEnabled(false);
    // Stop cancels a running batch itself, then signals listeners so they can cancel work that is
    // not a batch, such as the bus view's scanner.
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_batch)
            m_batch->cancel();
        emit stopRequested();
    });
    m_status = new QLabel(dialog);
    m_status->setObjectName(prefix + QStringLiteral("Status"));
    m_status->setWordWrap(true);
}

BatchPanel::~BatchPanel()
{
    reset();
}

void BatchPanel::reset()
{
    m_task.reset();
    m_batch.reset();
}

QPushButton *BatchPanel::addAction(const QString &text, const char *name, std::function<void()> slot)
{
    auto *b = new QPushButton(text, m_dialog);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, std::move(slot));
    m_controls << b;
    return b;
}

void BatchPanel::run(Task<bool> task)
{
    // A second call while a task runs is ignored: the new task is dropped unstarted, and finished
    // is emitted only for the first.
    if (m_running)
        return;
    m_running = true;
    // The task is kept in m_task for as long as it runs; the callback clears m_running before
    // emitting finished, so a slot reacting to finished can start another task.
    m_task = std::move(task);
    m_task.start([this](bool ok) {
        m_running = false;
        emit finished(ok);
    });
}

Batch &BatchPanel::beginBatch(const QString &what, const QString &caption)
{
    // A copy of the options, so the caption belongs to this batch alone and m_options keeps its
    // own.
    RequestOptions options = m_options;
    options.caption = caption;
    // Assigning a new batch destroys any previous one.
    m_batch = std::make_unique<Batch>(m_runner, options);
    setBusy(true);
    showProgress(0, 1);
    setStatus(what + QStringLiteral("…"));
    connect(m_batch.get(), &Batch::progress, this, &BatchPanel::showProgress);
    return *m_batch;
}

void BatchPanel::endBatch()
{
    m_batch.reset();
    setBusy(false);
}

void BatchPanel::setBusy(bool busy)
{
    for (QWidget *w : std::as_const(m_controls))
        w->setEnabled(!busy);
    m_stop->setEnabled(busy);
}

void BatchPanel::showProgress(int done, int total)
{
    // max(1, total) keeps the range above zero: a total of 0 gives 0..1 and reads 0/0 rather than
    // leaving the bar with the empty range 0..0, which QProgressBar shows as a busy indicator.
    m_progress->setRange(0, std::max(1, total));
    m_progress->setValue(done);
}

void BatchPanel::setStatus(const QString &text, bool bad)
{
    m_status->setText(text);
    // An empty style sheet restores the default text colour after a red message.
    m_status->setStyleSheet(bad ? QStringLiteral("color: #b00000;") : QString());
}

bool BatchPanel::ask(const QString &text, const QString &yes, const QString &no)
{
    if (m_confirm)
        return m_confirm(text);
    QMessageBox box(QMessageBox::Question, m_dialog->windowTitle(), text, QMessageBox::NoButton, m_dialog);
    QPushButton *yesButton = box.addButton(yes, QMessageBox::AcceptRole);
    // The no answer is the default button, so Enter does not confirm; any way of closing the box
    // other than clicking yes returns false.
    box.setDefaultButton(box.addButton(no, QMessageBox::RejectRole));
    box.exec();
    return box.clickedButton() == yesButton;
}

void BatchPanel::tell(const QString &text)
{
    if (m_message) {
        m_message(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, m_dialog->windowTitle(), text, QMessageBox::NoButton, m_dialog);
    box.addButton(tr("确定"), QMessageBox::AcceptRole);
    box.exec();
}

QString BatchPanel::settingName(const profile::Setting &setting)
{
    const QString name = setting.nameText();
    // A channel's setting is prefixed with that channel's name and a space; other settings show
    // their name alone.
    return setting.isChannel() ? profile::channelNames().at(setting.channel) + QLatin1Char(' ') + name : name;
}
