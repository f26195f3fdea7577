// "查找设备": the bus scan in the window. The user sets the range of unit addresses and the wait per
// address, starts, watches the progress and the devices found, may stop at any time, and chooses a
// found device to put its address into "设备地址".
//
//   开始 -> scan::Scanner::run, a task on the window's request engine (nothing blocks: 停止 and the
//           progress bar stay live) -> one row per answer -> 使用此地址 / double click -> unitChosen
//   closing while scanning stops the scan; the dialog closes when the request in flight is answered, and
//   destroying it drops the task (the engine forgets the request).
#pragma once

#include "bus/scan.h"

#include <QDialog>
#include <memory>

class ExchangeRunner;
class QLabel;
class QLineEdit;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

class ScanDialog : public QDialog
{
    Q_OBJECT
public:
    // runner is not owned and must outlive the dialog.
    explicit ScanDialog(ExchangeRunner *runner, QWidget *parent = nullptr);

    bool scanning() const { return m_scanner != nullptr; }
    // The last scan's result.
    const scan::Result &scanResult() const { return m_result; }

    void start();
    void stop();
    // Closing while scanning stops the scan first; the dialog closes once the last request is answered.
    void reject() override;

signals:
    // The user chose a device found: its unit address.
    void unitChosen(int unit);

private:
    void addAnswer(const scan::Answer &answer);
    void showProgress(int done, int total);
    void finish(const scan::Result &result);
    void chooseCurrent();
    void updateButtons();

    ExchangeRunner *m_runner;
    std::unique_ptr<scan::Scanner> m_scanner; // while a scan runs
    Task<scan::Result> m_task;
    scan::Result m_result;
    bool m_closeWhenStopped = false;

    QSpinBox *m_from;
    QSpinBox *m_to;
    QSpinBox *m_wait;
    QPushButton *m_startButton;
    QPushButton *m_stopButton;
    QProgressBar *m_progress;
    QLabel *m_status;
    QTreeWidget *m_results;
    QPushButton *m_useButton;
    QPushButton *m_closeButton;
};

namespace ui {
// Adds "查找设备" to window's menu bar (before "说明"): it opens the scan dialog over runner, and a chosen
// device's address goes into deviceAddress.
QAction *addScanMenu(QMainWindow *window, ExchangeRunner *runner, QLineEdit *deviceAddress);
} // namespace ui
