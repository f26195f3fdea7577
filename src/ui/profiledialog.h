// The dialog of the "设备配置" menu: every setting of the device in one table (name, channel, the
// device's value, the file's value, differences highlighted), reading all, saving, comparing with a file
// and writing a file with the changes listed and confirmed first. Progress and cancel for each batch.
//
// Each action is a task on the window's request engine: the dialog stays live without a nested loop,
// run() starts one and tells finished(ok) when it ends. Closing while a batch runs cancels it, and the
// dialog closes once the request in flight is answered.
#pragma once

#include "batchpanel.h"
#include "bus/deviceio.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QTableWidget;

class ProfileDialog : public QDialog
{
    Q_OBJECT
public:
    // runner sends the requests with options (the link's reply wait); unit gives the device address
    // box's value (or nothing after telling the user why); memory keeps the blocks the device would not
    // read whole.
    ProfileDialog(ExchangeRunner &runner, const RequestOptions &options,
                  std::function<std::optional<quint8>()> unit, profile::BlockMemory &memory,
                  QWidget *parent = nullptr);
    ~ProfileDialog() override;

    // Reads every setting; false when the read stopped (failure, cancel) or the address box was refused.
    Task<bool> readAll();
    // Loads a profile file for comparison and writing; false after telling why (nothing is sent).
    bool loadFile(const QString &path);
    // Saves the last read (reading first when there is none); false after telling why.
    Task<bool> saveTo(QString path);
    // Writes the loaded file: reads the device, lists the changes, asks confirm, writes and verifies.
    Task<bool> writeLoaded();
    // Runs one of the above unless another is running; finished tells its result.
    void run(Task<bool> task) { m_panel->run(std::move(task)); }

    // The menu's entries with their file dialogs.
    void chooseAndSave();
    void chooseAndCompare();
    void chooseAndWrite();

    const std::optional<profile::Profile> &device() const { return m_device; }
    const std::optional<profile::Profile> &file() const { return m_file; }
    bool busy() const { return m_panel->batch() != nullptr || m_panel->running(); }

    // Tests answer the questions and take the messages instead of modal boxes.
    void setConfirmHandler(std::function<bool(const QString &)> handler)
    {
        m_panel->setConfirmHandler(std::move(handler));
    }
    void setMessageHandler(std::function<void(const QString &)> handler)
    {
        m_panel->setMessageHandler(std::move(handler));
    }
    void setPortText(const QString &text) { m_portText = text; }
    void setOptions(const RequestOptions &options) { m_panel->setOptions(options); }

signals:
    // A read of the whole device finished with these values (also after a write's read-back).
    void deviceRead(const profile::Profile &profile);
    // The task started by run() ended.
    void finished(bool ok);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // Fills the table from what is known; returns the comparison's verdict when a file and the device are
    // both there, else nothing.
    QString refresh();
    // Clears what was read from the device (a failed read, another device asked).
    void forgetDevice();
    // The title names the device whose values the table shows.
    void updateTitle();
    QString displayText(const profile::Setting &s, const profile::Value &v) const;

    std::function<std::optional<quint8>()> m_unit;
    profile::BlockMemory &m_memory;
    QString m_portText;

    std::optional<profile::Profile> m_device;
    std::optional<profile::Profile> m_file;
    QString m_filePath;
    QList<const profile::Setting *> m_unreadable;
    QHash<QString, profile::WriteState> m_written;

    bool m_closeWhenDone = false;
    BatchPanel *m_panel;
    QTableWidget *m_table;
    QCheckBox *m_withAddress;
};
