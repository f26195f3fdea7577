// The bus view ("总线设备"): the devices a scan found on the bus, a reference configuration (read from one
// of them or loaded from a file) and a verdict per device against it; on the selected devices: read and
// compare, write the reference (each keeps its own address), set the clock, save each one's
// configuration. One progress bar, one stop button and a summary at the end of each action.
//
// Like the configuration dialog, each action is a task on the window's request engine; the list stays
// while the port is open and is forgotten when it closes.
#pragma once

#include "batchpanel.h"
#include "bus/deviceio.h"
#include "bus/scan.h"

#include <QDialog>
#include <QMap>
#include <functional>
#include <memory>
#include <optional>

namespace commands {
class Clock;
}
class QLabel;
class QSpinBox;
class QTableWidget;

class BusView : public QDialog
{
    Q_OBJECT
public:
    // What a device was last found to be.
    enum class State { Found, Same, Differs, Written, WrittenDiffers, NoAnswer, Failed, ClockSet, Saved };

    BusView(ExchangeRunner &runner, const RequestOptions &options, profile::BlockMemory &memory,
            const commands::Clock *clock, QWidget *parent = nullptr);
    ~BusView() override;

    // Scans unit addresses from..to; the devices found replace the list.
    Task<bool> scanBus(int from, int to);
    // The reference: every setting of this device, or a profile file (false after telling why).
    Task<bool> readReference(quint8 unit);
    bool loadReference(const QString &path);
    // Actions on the selected devices (all of them after a scan).
    Task<bool> compareSelected();
    Task<bool> writeSelected();
    Task<bool> setClockSelected();
    Task<bool> saveSelected(QString folder);
    // Runs one of the above unless another is running; finished tells its result.
    void run(Task<bool> task) { m_panel->run(std::move(task)); }

    QList<quint8> units() const { return m_devices.keys(); }
    QList<quint8> selectedUnits() const;
    void select(const QList<quint8> &units);
    State state(quint8 unit) const { return m_devices.value(unit).state; }
    // The device's row as shown: its verdict in words.
    QString verdictText(quint8 unit) const;
    // The last action's summary, as shown under the list.
    QString summary() const;
    bool busy() const { return m_panel->running(); }
    // The port closed: the devices found there are forgotten.
    void forget();
    void setPortText(const QString &text) { m_portText = text; }
    void setOptions(const RequestOptions &options) { m_panel->setOptions(options); }
    // Tests answer the questions and take the messages instead of modal boxes.
    void setConfirmHandler(std::function<bool(const QString &)> handler)
    {
        m_panel->setConfirmHandler(std::move(handler));
    }
    void setMessageHandler(std::function<void(const QString &)> handler)
    {
        m_panel->setMessageHandler(std::move(handler));
    }

signals:
    void finished(bool ok);

protected:
    void reject() override;

private:
    struct Device
    {
        State state = State::Found;
        QString detail; // the differences' names, a failure's reason, the clock set, the file saved
    };

    void setState(quint8 unit, State state, const QString &detail = {});
    void refreshTable();
    void finishAction(const QString &what);
    // The names of the settings that differ, for a row's verdict.
    static QString differenceNames(const QList<profile::Difference> &differences);

    BatchPanel *m_panel;
    profile::BlockMemory &m_memory;
    const commands::Clock *m_clock;
    QString m_portText;

    QMap<quint8, Device> m_devices;
    std::optional<profile::Profile> m_reference;
    QString m_referenceName;
    QString m_summary;

    std::unique_ptr<scan::Scanner> m_scanner; // while a scan runs

    QSpinBox *m_from;
    QSpinBox *m_to;
    QLabel *m_referenceLabel;
    QTableWidget *m_table;
};
