// The dialog of the "设备配置" menu: every setting of the device in one table (name, channel, the
// device's value, the file's value, differences highlighted), reading all, saving, comparing with a file
// and writing a file with the changes listed and confirmed first. Progress and cancel for each batch.
#pragma once

#include "profile/deviceio.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

class ProfileDialog : public QDialog
{
    Q_OBJECT
public:
    // runner sends the requests; unit gives the device address box's value (or nothing after telling
    // the user why); memory keeps the blocks the device would not read whole.
    ProfileDialog(ExchangeRunner &runner, std::function<std::optional<quint8>()> unit,
                  profile::BlockMemory &memory, QWidget *parent = nullptr);

    // Reads every setting; false when the read stopped (failure, cancel) or the address box was refused.
    bool readAll();
    // Loads a profile file for comparison and writing; false after telling why (nothing is sent).
    bool loadFile(const QString &path);
    // Saves the last read (reading first when there is none); false after telling why.
    bool saveTo(const QString &path);
    // Writes the loaded file: reads the device, lists the changes, asks confirm, writes and verifies.
    bool writeLoaded();

    // The menu's entries with their file dialogs.
    void chooseAndSave();
    void chooseAndCompare();
    void chooseAndWrite();

    const std::optional<profile::Profile> &device() const { return m_device; }
    const std::optional<profile::Profile> &file() const { return m_file; }
    bool busy() const { return m_batch != nullptr; }

    // Tests answer the questions and take the messages instead of modal boxes.
    void setConfirmHandler(std::function<bool(const QString &)> handler) { m_confirm = std::move(handler); }
    void setMessageHandler(std::function<void(const QString &)> handler) { m_message = std::move(handler); }
    void setPortText(const QString &text) { m_portText = text; }

signals:
    // A read of the whole device finished with these values (also after a write's read-back).
    void deviceRead(const profile::Profile &profile);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // Runs op on a fresh batch with the progress bar and cancel button live; buttons off meanwhile.
    template <class Op> auto runBatch(const QString &what, Op op);
    void refresh();
    void setStatus(const QString &text, bool bad = false);
    void tell(const QString &text);
    bool ask(const QString &text);
    QString displayText(const profile::Setting &s, const profile::Value &v) const;

    ExchangeRunner &m_runner;
    std::function<std::optional<quint8>()> m_unit;
    profile::BlockMemory &m_memory;
    std::function<bool(const QString &)> m_confirm;
    std::function<void(const QString &)> m_message;
    QString m_portText;

    std::optional<profile::Profile> m_device;
    std::optional<profile::Profile> m_file;
    QString m_filePath;
    QList<const profile::Setting *> m_unreadable;
    QHash<QString, profile::WriteState> m_written;

    QPointer<Batch> m_batch;
    QTableWidget *m_table;
    QLabel *m_status;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    QCheckBox *m_withAddress;
    QList<QPushButton *> m_actions;
};
