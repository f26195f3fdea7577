// Port details as the port box and `qm27ctl ports` show them, from hand-made port infos; stable names
// from a folder of links; the permission message.
#include "link/portinfo.h"
#include "link/serialadapter.h"
#include "link/systemports.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <unistd.h>

namespace {

// Builds a USB adapter with every field set, so the summary, tooltip and JSON rows each have all
// their parts.
PortInfo ftdi()
{
    PortInfo port;
    port.location = QStringLiteral("/dev/ttyUSB0");
    port.stableName = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0");
    port.description = QStringLiteral("FT232R USB UART");
    port.manufacturer = QStringLiteral("FTDI");
    port.serialNumber = QStringLiteral("A10K3XYZ");
    port.vendorId = 0x0403;
    port.productId = 0x6001;
    return port;
}

// Builds a port with only a location, as a built-in UART would have. Every optional field stays
// empty and no USB id is set.
PortInfo builtIn(const QString &location)
{
    PortInfo port;
    port.location = location;
    return port;
}

// Collects each port's name(). The tests below show that name() gives the stable name when one is
// set and the location otherwise.
QStringList names(const QList<PortInfo> &ports)
{
    QStringList list;
    for (const PortInfo &p : ports)
        list << p.name();
    return list;
}

} // namespace

class TestPortInfo : public QObject
{
    Q_OBJECT
private slots:
    void summary_data();
    void summary();
    void tooltip();
    void json();
    void stableNames();
    void comNames_data();
    void comNames();
    void order();
    void linksOfAFolder();
    void permissionText_data();
    void permissionText();
    void owningGroup();
    void permissionErrorOfAnOpenableDevice();
};

void TestPortInfo::summary_data()
{
    // Summary parts are joined with a full-width comma. A port with nothing known gives an empty
    // summary. A maker equal to the description appears only once. The USB part needs both ids,
    // and each id is padded to four hex digits.
    QTest::addColumn<PortInfo>("port");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("usb");

    QTest::newRow("usb adapter") << ftdi() << "FT232R USB UART，FTDI，序列号 A10K3XYZ，USB 0403:6001"
                                 << "0403:6001";
    QTest::newRow("nothing known") << builtIn(QStringLiteral("/dev/ttyS0")) << ""
                                   << "";
    PortInfo same = builtIn(QStringLiteral("/dev/ttyACM0"));
    same.description = same.manufacturer = QStringLiteral("Prolific");
    QTest::newRow("maker repeats description") << same << "Prolific"
                                               << "";
    PortInfo vendorOnly = builtIn(QStringLiteral("/dev/ttyUSB1"));
    vendorOnly.vendorId = 0x1a86;
    // With only vendor 0x1a86 set, no USB part is written and usbIdText is empty, just as with no
    // ids at all.
    QTest::newRow("vendor without product") << vendorOnly << ""
                                            << "";
    PortInfo small = builtIn(QStringLiteral("COM7"));
    small.vendorId = 0x1a;
    small.productId = 0x7;
    small.serialNumber = QStringLiteral("0001");
    // The serial number comes before the ids, and 0x1a and 0x7 print as 001a:0007.
    QTest::newRow("ids padded") << small << "序列号 0001，USB 001a:0007"
                                << "001a:0007";
}

void TestPortInfo::summary()
{
    QFETCH(PortInfo, port);
    QFETCH(QString, summary);
    QFETCH(QString, usb);
    QCOMPARE(portSummary(port), summary);
    QCOMPARE(usbIdText(port), usb);
}

void TestPortInfo::tooltip()
{
    // The first line is the port's name, here its stable name, followed by labelled lines for the
    // location, description, maker, serial number and USB ids. A port with only a location gets
    // that one line and nothing more.
    QCOMPARE(portTooltip(ftdi()),
             QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0\n"
                            "设备：/dev/ttyUSB0\n"
                            "描述：FT232R USB UART\n"
                            "厂商：FTDI\n"
                            "序列号：A10K3XYZ\n"
                            "USB：0403:6001"));
    QCOMPARE(portTooltip(builtIn(QStringLiteral("/dev/ttyS3"))), QStringLiteral("/dev/ttyS3"));
}

void TestPortInfo::json()
{
    // The compact JSON lists keys in sorted order. The ids are four-digit hex strings, not
    // numbers. "name" holds the stable name, while "device" holds the location.
    QCOMPARE(QJsonDocument(portJson(ftdi())).toJson(QJsonDocument::Compact),
             QByteArray(R"({"description":"FT232R USB UART","device":"/dev/ttyUSB0","manufacturer":"FTDI",)"
                        R"("name":"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0",)"
                        R"("product_id":"6001","serial_number":"A10K3XYZ","vendor_id":"0403"})"));
    // Fields that are not known come out as JSON null rather than as absent keys, so every port
    // has the same keys. "name" falls back to the location.
    QCOMPARE(
        QJsonDocument(portJson(builtIn(QStringLiteral("/dev/ttyS0")))).toJson(QJsonDocument::Compact),
        QByteArray(R"({"description":null,"device":"/dev/ttyS0","manufacturer":null,"name":"/dev/ttyS0",)"
                   R"("product_id":null,"serial_number":null,"vendor_id":null})"));
}

void TestPortInfo::stableNames()
{
    QList<PortInfo> ports{builtIn(QStringLiteral("/dev/ttyUSB0")), builtIn(QStringLiteral("/dev/ttyS0")),
                          builtIn(QStringLiteral("/dev/ttyUSB1"))};
    // The pairs are (link, target). Two links point at ttyUSB0, and usb-a-if00 is expected to win
    // over usb-z-if01. The link to ttyUSB7 matches no listed port and changes nothing. ttyS0 has
    // no link, so it keeps its location as its name.
    applyStableNames(ports,
                     {{QStringLiteral("/dev/serial/by-id/usb-b-port0"), QStringLiteral("/dev/ttyUSB1")},
                      {QStringLiteral("/dev/serial/by-id/usb-z-if01"), QStringLiteral("/dev/ttyUSB0")},
                      {QStringLiteral("/dev/serial/by-id/usb-a-if00"), QStringLiteral("/dev/ttyUSB0")},
                      {QStringLiteral("/dev/serial/by-id/usb-gone"), QStringLiteral("/dev/ttyUSB7")}});
    QCOMPARE(names(ports),
             (QStringList{QStringLiteral("/dev/serial/by-id/usb-a-if00"), QStringLiteral("/dev/ttyS0"),
                          QStringLiteral("/dev/serial/by-id/usb-b-port0")}));
    // The stable name changes only name(); location still holds the device path that gets opened.
    QCOMPARE(ports.at(0).location, QStringLiteral("/dev/ttyUSB0"));
}

void TestPortInfo::comNames_data()
{
    // /dev/ttyS<n> becomes COM<n+1>, so ttyS11 becomes COM12, with no cap at twelve: ttyS31
    // becomes COM32. Other kinds of device keep their location, even ttySAC0, which also begins
    // with ttyS. A stable name that is already set wins over a COM name.
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("stableName"); // given before
    QTest::addColumn<QString>("name");
    QTest::newRow("first serial port") << "/dev/ttyS0" << QString() << "COM1";
    QTest::newRow("twelfth") << "/dev/ttyS11" << QString() << "COM12";
    QTest::newRow("beyond the port box's twelve") << "/dev/ttyS31" << QString() << "COM32";
    QTest::newRow("a USB adapter") << "/dev/ttyUSB0" << QString() << "/dev/ttyUSB0";
    QTest::newRow("another kind of UART") << "/dev/ttySAC0" << QString() << "/dev/ttySAC0";
    QTest::newRow("a stable name stays") << "/dev/ttyS4" << "/dev/serial/by-id/x" << "/dev/serial/by-id/x";
}

void TestPortInfo::comNames()
{
    QFETCH(QString, location);
    QFETCH(QString, stableName);
    QFETCH(QString, name);
    // The port starts with the row's stable name, which may be empty, so the test shows which of
    // the two naming steps wins.
    QList<PortInfo> ports{builtIn(location)};
    ports[0].stableName = stableName;
    applyComNames(ports);
    QCOMPARE(ports.at(0).name(), name);
    QCOMPARE(ports.at(0).location, location);
}

void TestPortInfo::order()
{
    // Numbers are compared by value, so ttyS2 comes before ttyS10; plain text order would put
    // ttyS10 first. The groups come out as ACM, S, then USB.
    QList<PortInfo> ports{builtIn(QStringLiteral("/dev/ttyS10")), builtIn(QStringLiteral("/dev/ttyUSB0")),
                          builtIn(QStringLiteral("/dev/ttyS2")), builtIn(QStringLiteral("/dev/ttyACM0"))};
    sortPorts(ports);
    QCOMPARE(names(ports), (QStringList{QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/ttyS2"),
                                        QStringLiteral("/dev/ttyS10"), QStringLiteral("/dev/ttyUSB0")}));
}

void TestPortInfo::linksOfAFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A regular file stands in for the device. One link points at it, and a second link points at
    // a path that does not exist.
    const QString device = dir.filePath(QStringLiteral("ttyUSB0"));
    QFile file(device);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QFile::link(device, dir.filePath(QStringLiteral("usb-x-if00-port0"))));
    QVERIFY(
        QFile::link(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("usb-dangling"))));

    // Only the link whose target exists is returned, paired with that target. A folder that does
    // not exist gives an empty list rather than an error.
    const auto links = stableNameLinks(dir.path());
    QCOMPARE(links.size(), 1);
    QCOMPARE(links.at(0).first, dir.filePath(QStringLiteral("usb-x-if00-port0")));
    // The target is compared as a canonical path with its links resolved, so the check holds
    // however the temporary folder's path is reached.
    QCOMPARE(links.at(0).second, QFileInfo(device).canonicalFilePath());
    QVERIFY(stableNameLinks(dir.filePath(QStringLiteral("no-such-folder"))).isEmpty());
}

void TestPortInfo::permissionText_data()
{
    // A named group adds advice to join that group, for dialout and uucp alike. An empty group or
    // root gives only the first sentence.
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("text");
    QTest::newRow("dialout")
        << "dialout"
        << "没有访问该串口的权限。将当前用户加入 dialout 组（sudo usermod -aG dialout $USER），然后重新登录";
    QTest::newRow("uucp")
        << "uucp"
        << "没有访问该串口的权限。将当前用户加入 uucp 组（sudo usermod -aG uucp $USER），然后重新登录";
    QTest::newRow("unknown group") << ""
                                   << "没有访问该串口的权限";
    QTest::newRow("root's group") << "root"
                                  << "没有访问该串口的权限";
}

void TestPortInfo::permissionText()
{
    QFETCH(QString, group);
    QFETCH(QString, text);
    QCOMPARE(SerialAdapter::permissionText(group), text);
}

void TestPortInfo::owningGroup()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("device"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The expected name is that of the process's effective group, looked up by its id. getgrgid
    // returns null when the id has no entry, and QVERIFY then stops the test before gr_name is
    // read.
    const struct group *own = ::getgrgid(::getegid());
    QVERIFY(own);
    QCOMPARE(SerialAdapter::owningGroup(path), QString::fromLocal8Bit(own->gr_name));
    // A path that does not exist has no owning group, which gives an empty string.
    QCOMPARE(SerialAdapter::owningGroup(dir.filePath(QStringLiteral("missing"))), QString());
}

void TestPortInfo::permissionErrorOfAnOpenableDevice()
{
    // A device this user may open that still gives a permission error is held by another program.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ttyUSB0"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A permission error on a path that exists gives the text for a port held by another program.
    // A path that does not exist, or no path at all, gives the text covering both held and not
    // permitted.
    QCOMPARE(SerialAdapter::errorText(QSerialPort::PermissionError, QString(), path),
             QStringLiteral("串口已被其他程序占用"));
    QCOMPARE(SerialAdapter::errorText(QSerialPort::PermissionError, QString(),
                                      dir.filePath(QStringLiteral("gone"))),
             QStringLiteral("串口被占用或没有访问权限"));
    QCOMPARE(SerialAdapter::errorText(QSerialPort::PermissionError, QString()),
             QStringLiteral("串口被占用或没有访问权限"));
}

QTEST_GUILESS_MAIN(TestPortInfo)
#include "tst_portinfo.moc"
