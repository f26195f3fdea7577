// What the configuration dialog and the bus view share: one action at a time, run as a task on the
// window's request engine; while a batch runs, its progress on the bar, the action buttons off and the stop
// button on; a status line; and questions and messages that tests answer instead of modal boxes.
#pragma once

#include "bus/batch.h"
#include "profile/settingsmodel.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

class BatchPanel : public QObject
{
    Q_OBJECT
public:
    // Makes the bar, the stop button (stopText) and the status line as children of dialog, with
    // objectNames prefix + "Progress", "Cancel" and "Status".
    BatchPanel(QDialog *dialog, ExchangeRunner &runner, const RequestOptions &options, const QString &prefix,
               const QString &stopText);
    ~BatchPanel() override;

    QProgressBar *progress() const { return m_progress; }
    QPushButton *stopButton() const { return m_stop; }
    QLabel *status() const { return m_status; }

    // An action button (not a default button), off while something runs.
    QPushButton *addAction(const QString &text, const char *name, std::function<void()> slot);
    // Another control that is off while something runs.
    void addControl(QWidget *control) { m_controls << control; }

    // Runs task unless one runs; finished tells its result.
    void run(Task<bool> task);
    bool running() const { return m_running; }

    // A fresh batch for the action what (said on the status line), its requests captioned caption in the
    // traffic log; everything off but the stop button until endBatch.
    Batch &beginBatch(const QString &what, const QString &caption);
    void endBatch();
    Batch *batch() const { return m_batch.get(); }
    // Controls off and the stop button on (or back) for work that drives the bar itself.
    void setBusy(bool busy);
    void showProgress(int done, int total);
    void setOptions(const RequestOptions &options) { m_options = options; }
    const RequestOptions &options() const { return m_options; }
    ExchangeRunner &runner() const { return m_runner; }

    void setStatus(const QString &text, bool bad = false);
    // A question with the two answers' texts; true for yes.
    bool ask(const QString &text, const QString &yes, const QString &no);
    void tell(const QString &text);
    void setConfirmHandler(std::function<bool(const QString &)> handler) { m_confirm = std::move(handler); }
    void setMessageHandler(std::function<void(const QString &)> handler) { m_message = std::move(handler); }

    // A setting's name as the tables and messages show it, in the interface's language: "T1 继电器上限"
    // for a channel's setting.
    static QString settingName(const profile::Setting &setting);

    // The task first: its frame refers to the batch.
    void reset();

signals:
    void finished(bool ok);
    // The stop button: a batch running stops after its request in flight by itself.
    void stopRequested();

private:
    QDialog *m_dialog;
    ExchangeRunner &m_runner;
    RequestOptions m_options;
    QProgressBar *m_progress;
    QPushButton *m_stop;
    QLabel *m_status;
    QList<QWidget *> m_controls;
    std::function<bool(const QString &)> m_confirm;
    std::function<void(const QString &)> m_message;
    std::unique_ptr<Batch> m_batch;
    Task<bool> m_task;
    bool m_running = false;
};
