// The Win32 serial adapter on a real COM port: qm27-sim's pseudo-terminal, which tools/windows.sh maps
// into the Wine prefix as the port QM27_TEST_COM names. Also its texts, the port names it takes, the
// registry's port list and the Plug and Play ids of a port.
#include "link/anyport.h"
#include "link/portname.h"
#include "link/systemports.h"
#include "link/winserialadapter.h"
#include "link/winsystemports.h"
#include "support/fixedclock.h"
#include "support/openport.h"
#include "ui/mainwindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <windows.h>

namespace {

// A read of register 1 (the device address) from unit 0, and qm27-sim's reply: address 1.
const QByteArray ReadAddress = QByteArray::fromHex("000300010001D41B");
const QByteArray AddressReply = QByteArray::fromHex("00030200014444");

// The COM port the harness mapped to the simulated device.
QString testPort()
{
    return qEnvironmentVariable("QM27_TEST_COM");
}

// Reads until n bytes are there or 3 s have passed; each arrival is a receive event.
QByteArray receive(SerialPortInterface &port, qsizetype n)
{
    QByteArray bytes;
    QSignalSpy events(&port, &SerialPortInterface::commEvent);
    QDeadlineTimer deadline(3000);
    while (bytes.size() < n && !deadline.hasExpired()) {
        if (events.isEmpty() && !events.wait(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        events.clear();
        bytes += port.readAll();
    }
    return bytes;
}

} // namespace

class TestWinSerial : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void openErrorText_data();
    void openErrorText();
    void selectTakesComNumbersOnly_data();
    void selectTakesComNumbersOnly();
    void missingPortIsSaidMissing();

    void exchangeWithTheDevice();
    void readsAgainAfterReopening();
    void discardInputDropsWhatArrived();
    void anyPortCarriesComNames();
    void windowShowsTheValueRead();

    void registryListsThePorts();
    void deviceIds_data();
    void deviceIds();

private:
    PortName m_port;
};

void TestWinSerial::initTestCase()
{
    QVERIFY2(!testPort().isEmpty(), "QM27_TEST_COM names no port (tools/windows.sh --test sets it)");
    m_port = parsePortName(testPort());
    QCOMPARE(int(m_port.kind), int(PortName::Kind::Number));
}

void TestWinSerial::openErrorText_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("file not found") << quint32(ERROR_FILE_NOT_FOUND) << QStringLiteral("找不到该串口");
    QTest::newRow("path not found") << quint32(ERROR_PATH_NOT_FOUND) << QStringLiteral("找不到该串口");
    QTest::newRow("access denied") << quint32(ERROR_ACCESS_DENIED) << QStringLiteral("串口已被其他程序占用");
    QTest::newRow("sharing violation") << quint32(ERROR_SHARING_VIOLATION)
                                       << QStringLiteral("串口已被其他程序占用");
    QTest::newRow("other") << quint32(ERROR_GEN_FAILURE) << QStringLiteral("无法打开串口（错误 31");
}

void TestWinSerial::openErrorText()
{
    QFETCH(quint32, code);
    QFETCH(QString, text);
    QVERIFY2(WinSerialAdapter::openErrorText(code).startsWith(text),
             qPrintable(WinSerialAdapter::openErrorText(code)));
}

void TestWinSerial::selectTakesComNumbersOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("COM3") << "COM3" << true << QString();
    QTest::newRow("COM12") << "COM12" << true << QString();
    QTest::newRow("device path") << "/dev/ttyUSB0" << false
                                 << QStringLiteral("Windows 上请用 COMn 形式的串口名（如 COM3），而不是：/dev/ttyUSB0");
    QTest::newRow("tcp") << "tcp://127.0.0.1:502" << false
                         << QStringLiteral("串口不能打开 TCP 地址：tcp://127.0.0.1:502");
    QTest::newRow("COM0") << "COM0" << false << QStringLiteral("无效的串口号");
}

void TestWinSerial::selectTakesComNumbersOnly()
{
    QFETCH(QString, name);
    QFETCH(bool, taken);
    QFETCH(QString, refusal);
    WinSerialAdapter port;
    QString error;
    QCOMPARE(port.select(parsePortName(name), &error), taken);
    QCOMPARE(error, refusal);
    QCOMPARE(WinSerialAdapter::portNameForNumber(12), QStringLiteral("COM12"));
    QCOMPARE(WinSerialAdapter::devicePath(12), QStringLiteral("\\\\.\\COM12"));
}

void TestWinSerial::missingPortIsSaidMissing()
{
    // No COM200 in the prefix (nor on a PC).
    WinSerialAdapter port;
    QString error;
    QVERIFY(port.select(parsePortName(QStringLiteral("COM200")), &error));
    QVERIFY(!openPort(port, &error));
    QCOMPARE(error, QStringLiteral("找不到该串口"));
    QVERIFY(!port.isOpen());
}

void TestWinSerial::exchangeWithTheDevice()
{
    WinSerialAdapter port;
    QString error;
    QVERIFY(port.select(m_port, &error));
    QVERIFY2(openPort(port, &error), qPrintable(error));
    QVERIFY(port.isOpen());
    QString again;
    QVERIFY(!openPort(port, &again));
    QCOMPARE(again, QStringLiteral("串口已经打开"));

    port.write(ReadAddress);
    QCOMPARE(receive(port, AddressReply.size()), AddressReply);
    // Writes queued behind one that is still going out leave in order.
    port.write(ReadAddress.left(3));
    port.write(ReadAddress.mid(3));
    QCOMPARE(receive(port, AddressReply.size()), AddressReply);
    QVERIFY(port.close(&error));
    QVERIFY(!port.isOpen());
}

void TestWinSerial::readsAgainAfterReopening()
{
    // Closing releases the port: the next opening, by this adapter or another, gets it.
    WinSerialAdapter first;
    QString error;
    QVERIFY(first.select(m_port, &error));
    QVERIFY2(openPort(first, &error), qPrintable(error));
    QVERIFY(first.close(&error));
    WinSerialAdapter second;
    QVERIFY(second.select(m_port, &error));
    QVERIFY2(openPort(second, &error), qPrintable(error));
    second.write(ReadAddress);
    QCOMPARE(receive(second, AddressReply.size()), AddressReply);
    QVERIFY(second.close(&error));
    QVERIFY2(openPort(first, &error), qPrintable(error));
    first.write(ReadAddress);
    QCOMPARE(receive(first, AddressReply.size()), AddressReply);
}

void TestWinSerial::discardInputDropsWhatArrived()
{
    WinSerialAdapter port;
    QString error;
    QVERIFY(port.select(m_port, &error));
    QVERIFY2(openPort(port, &error), qPrintable(error));
    QSignalSpy events(&port, &SerialPortInterface::commEvent);
    port.write(ReadAddress);
    QVERIFY(events.wait(3000));
    port.discardInput();
    QCOMPARE(port.readAll(), QByteArray());
    // The line still works afterwards.
    port.write(ReadAddress);
    QCOMPARE(receive(port, AddressReply.size()), AddressReply);
}

void TestWinSerial::anyPortCarriesComNames()
{
    // The programs' port: "COMn" goes to the Win32 adapter.
    AnyPort port;
    QString error;
    QVERIFY(port.select(m_port, &error));
    QVERIFY(!port.isNetwork());
    QVERIFY2(openPort(port, &error), qPrintable(error));
    QCOMPARE(port.frameSilenceMs(), 4);
    port.write(ReadAddress);
    QCOMPARE(receive(port, AddressReply.size()), AddressReply);
    QVERIFY(port.close(&error));
}

void TestWinSerial::windowShowsTheValueRead()
{
    // The whole program in one process: the window's "打开" and a read button on the COM port.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AnyPort port;
    const FixedClock clock;
    MainWindow window(&port, dir.filePath(QStringLiteral("Configure.txt")), &clock);
    QStringList messages;
    window.setMessageHandler([&](const QString &text) { messages << text; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QComboBox *>(QStringLiteral("ComboPort"))->setEditText(testPort());
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdOpenPort")), Qt::LeftButton);
    QVERIFY2(port.isOpen(), qPrintable(messages.join(u'|')));
    // The box starts with the device's usual address; emptied, it shows what the device answers.
    auto *address = window.findChild<QLineEdit *>(QStringLiteral("addrbok"));
    address->clear();
    window.findChild<QPushButton *>(QStringLiteral("Command46"))->click();
    QTRY_COMPARE(address->text(), QStringLiteral("1"));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'|')));
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdClosePort")), Qt::LeftButton);
    QVERIFY(!port.isOpen());
}

void TestWinSerial::registryListsThePorts()
{
    // A port as a driver enters it: the value's name is the device, its data the COM name. Wine lets
    // this user write the machine's hardware map; on a PC it takes an administrator.
    HKEY key = nullptr;
    QCOMPARE(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr,
                             REG_OPTION_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr),
             LONG(ERROR_SUCCESS));
    const wchar_t name[] = L"\\Device\\QM27Test0";
    const wchar_t data[] = L"COM42";
    QCOMPARE(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(data), sizeof data),
             LONG(ERROR_SUCCESS));
    const QStringList names = winports::serialCommNames();
    QList<PortInfo> ports = systemPortInfos();
    RegDeleteValueW(key, name);
    RegCloseKey(key);

    QVERIFY2(names.contains(QStringLiteral("COM42")), qPrintable(names.join(u',')));
    const auto found = std::find_if(ports.cbegin(), ports.cend(),
                                    [](const PortInfo &p) { return p.location == QLatin1String("COM42"); });
    QVERIFY(found != ports.cend());
    QCOMPARE(found->name(), QStringLiteral("COM42"));
    QVERIFY(!winports::serialCommNames().contains(QStringLiteral("COM42")));
}

void TestWinSerial::deviceIds_data()
{
    QTest::addColumn<QString>("hardwareId");
    QTest::addColumn<QString>("instanceId");
    QTest::addColumn<QString>("usbId");
    QTest::addColumn<QString>("serial");
    QTest::newRow("FTDI through its bus driver")
        << "FTDIBUS\\COMPORT&VID_0403&PID_6001" << "FTDIBUS\\VID_0403+PID_6001+A10K3XYZA\\0000"
        << "0403:6001" << "";
    QTest::newRow("USB with a serial number")
        << "USB\\VID_10C4&PID_EA60&REV_0100" << "USB\\VID_10C4&PID_EA60\\0001" << "10c4:ea60" << "0001";
    QTest::newRow("USB without one") << "USB\\VID_1A86&PID_7523&REV_0264"
                                     << "USB\\VID_1A86&PID_7523\\5&2A3B4C5D&0&2" << "1a86:7523" << "";
    QTest::newRow("lower case") << "usb\\vid_067b&pid_2303" << "" << "067b:2303" << "";
    QTest::newRow("a motherboard port") << "ACPI\\PNP0501" << "ACPI\\PNP0501\\1" << "" << "";
}

void TestWinSerial::deviceIds()
{
    QFETCH(QString, hardwareId);
    QFETCH(QString, instanceId);
    QFETCH(QString, usbId);
    QFETCH(QString, serial);
    PortInfo port;
    winports::applyDeviceIds(port, hardwareId, instanceId);
    QCOMPARE(usbIdText(port), usbId);
    QCOMPARE(port.serialNumber, serial);
}

QTEST_MAIN(TestWinSerial)
#include "tst_winserial.moc"
