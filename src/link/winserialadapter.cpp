// The Win32 serial adapter. One overlapped read is always outstanding while the port is open: it asks
// for one byte when the driver holds none, so that it completes as soon as a byte arrives, and then for
// exactly what the driver holds, which completes at once. (Asking for more than is there and relying on
// the timeouts to return early is what Windows documents, but Wine's driver then waits for the whole
// buffer.) The read's event wakes the event loop through a QWinEventNotifier. Writes are overlapped
// too, so a request never blocks the window while it goes out at 9600 baud; they start from the event
// loop, so that the bytes written in one go leave in one piece, without a gap the devices would take for
// the end of a frame.
#include "winserialadapter.h"

#include "linklog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWinEventNotifier>

#include <windows.h>

struct WinSerialAdapter::Io
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED readOv = {};
    OVERLAPPED writeOv = {};
    QWinEventNotifier *readNotifier = nullptr;
    QWinEventNotifier *writeNotifier = nullptr;
    char readBuffer[4096];
    QByteArray writing; // the bytes of the write in progress; must stay put until it completes
    DWORD readSize = 1; // the size of the read in progress
    bool readPending = false;
    bool writePending = false;
    bool writeScheduled = false; // a start of the queued bytes waits in the event queue
    bool losing = false; // a loss is being reported; the port is closed from the event queue

    enum class Outcome { NotYet, Done, Failed };
    // The end of the overlapped operation ov, whose event was signalled: Done with the bytes moved in *n,
    // Failed with the Win32 error in *code, or NotYet (a stale wake-up; it is still pending). Once it has
    // ended its event is reset, so that the notifier waits for the next operation.
    Outcome finish(OVERLAPPED &ov, bool &pending, DWORD *n, DWORD *code)
    {
        if (!pending)
            return Outcome::NotYet;
        const bool done = GetOverlappedResult(handle, &ov, n, FALSE);
        *code = done ? ERROR_SUCCESS : GetLastError();
        if (!done && *code == ERROR_IO_INCOMPLETE)
            return Outcome::NotYet;
        pending = false;
        ResetEvent(ov.hEvent);
        return done ? Outcome::Done : Outcome::Failed;
    }
};

namespace {

// A read returns as soon as one byte or more has arrived, with every byte there; with none it waits for
// the first byte up to the constant (then completes empty and is started again). Writes never time out.
COMMTIMEOUTS lineTimeouts()
{
    COMMTIMEOUTS timeouts = {};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = 60000;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = 0;
    return timeouts;
}

// 9600 baud, 8 data bits, no parity, 1 stop bit, binary, no flow control of any kind. DTR and RTS are
// raised as opening a serial device raises them on Linux; an RS-485 converter that switches direction
// by itself ignores them.
void setLine(DCB &dcb)
{
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
}

QString lostText()
{
    return QCoreApplication::translate("serialport", "串口设备已不可用（可能已被拔出或关闭）");
}

} // namespace

WinSerialAdapter::WinSerialAdapter(QObject *parent) : SerialPortInterface(parent), m_io(std::make_unique<Io>())
{
}

WinSerialAdapter::~WinSerialAdapter()
{
    release();
}

QString WinSerialAdapter::portNameForNumber(int number)
{
    return QStringLiteral("COM%1").arg(number);
}

QString WinSerialAdapter::devicePath(int number)
{
    return QStringLiteral("\\\\.\\COM%1").arg(number);
}

QString WinSerialAdapter::systemMessage(quint32 code)
{
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString text = length ? QString::fromWCharArray(buffer, int(length)).trimmed() : QString();
    LocalFree(buffer);
    return text;
}

QString WinSerialAdapter::openErrorText(quint32 code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return QCoreApplication::translate("serialport", "找不到该串口");
    // Windows refuses a second opening of a COM port with "access denied"; a port opened without sharing
    // by a program of the same session may also say "sharing violation".
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return QCoreApplication::translate("serialport", "串口已被其他程序占用");
    default:
        break;
    }
    const QString message = systemMessage(code);
    if (message.isEmpty())
        return QCoreApplication::translate("serialport", "无法打开串口（错误 %1）").arg(code);
    return QCoreApplication::translate("serialport", "无法打开串口（错误 %1：%2）").arg(code).arg(message);
}

bool WinSerialAdapter::select(const PortName &name, QString *error)
{
    QString refusal;
    switch (name.kind) {
    case PortName::Kind::Number:
        m_number = name.number;
        return true;
    case PortName::Kind::Path:
        refusal = QCoreApplication::translate("serialport",
                                              "Windows 上请用 COMn 形式的串口名（如 COM3），而不是：%1")
                      .arg(name.text);
        break;
    case PortName::Kind::Tcp:
        refusal = QCoreApplication::translate("serialport", "串口不能打开 TCP 地址：%1").arg(name.text);
        break;
    case PortName::Kind::Invalid:
        refusal = name.error;
        break;
    }
    if (error)
        *error = refusal;
    return false;
}

void WinSerialAdapter::open(Opened done)
{
    // A COM port opens at once: done is told before open returns.
    const auto fail = [&](const QString &text) { done(false, text); };
    if (isOpen())
        return fail(QCoreApplication::translate("serialport", "串口已经打开"));
    if (m_number <= 0)
        return fail(QCoreApplication::translate("serialport", "无效的串口号"));

    const std::wstring path = devicePath(m_number).toStdWString();
    // No sharing: a COM port belongs to one program at a time, which is also why no lock file is kept.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return fail(openErrorText(GetLastError()));

    DCB dcb = {};
    dcb.DCBlength = sizeof dcb;
    COMMTIMEOUTS timeouts = lineTimeouts();
    if (!GetCommState(handle, &dcb)) {
        const DWORD code = GetLastError();
        CloseHandle(handle);
        // Something that opens as COMn but is no serial port (a printer port mapped there, say).
        return fail(
            QCoreApplication::translate("serialport", "该设备不是串口（%1）").arg(systemMessage(code)));
    }
    setLine(dcb);
    if (!SetCommState(handle, &dcb) || !SetCommTimeouts(handle, &timeouts)) {
        CloseHandle(handle);
        return fail(QCoreApplication::translate("serialport", "串口不支持所需的通信参数"));
    }
    PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);

    Io &io = *m_io;
    io.handle = handle;
    io.readOv = {};
    io.writeOv = {};
    io.readOv.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    io.writeOv.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    io.readNotifier = new QWinEventNotifier(io.readOv.hEvent, this);
    io.writeNotifier = new QWinEventNotifier(io.writeOv.hEvent, this);
    connect(io.readNotifier, &QWinEventNotifier::activated, this, &WinSerialAdapter::onReadDone);
    connect(io.writeNotifier, &QWinEventNotifier::activated, this, &WinSerialAdapter::onWriteDone);
    io.losing = false;
    m_received.clear();
    m_queued.clear();
    ++m_openCount;
    startRead();
    done(true, QString());
}

void WinSerialAdapter::release()
{
    Io &io = *m_io;
    if (io.handle == INVALID_HANDLE_VALUE)
        return;
    // The driver may still write into the read buffer until a cancelled read has completed.
    CancelIoEx(io.handle, nullptr);
    DWORD n = 0;
    if (io.readPending)
        GetOverlappedResult(io.handle, &io.readOv, &n, TRUE);
    if (io.writePending)
        GetOverlappedResult(io.handle, &io.writeOv, &n, TRUE);
    io.readPending = io.writePending = false;
    delete io.readNotifier;
    delete io.writeNotifier;
    io.readNotifier = io.writeNotifier = nullptr;
    CloseHandle(io.handle);
    CloseHandle(io.readOv.hEvent);
    CloseHandle(io.writeOv.hEvent);
    io.handle = INVALID_HANDLE_VALUE;
    io.writing.clear();
    m_queued.clear();
}

bool WinSerialAdapter::close(QString *error)
{
    Q_UNUSED(error);
    release();
    return true;
}

bool WinSerialAdapter::isOpen() const
{
    return m_io->handle != INVALID_HANDLE_VALUE;
}

void WinSerialAdapter::startRead()
{
    Io &io = *m_io;
    // What the driver holds already, or one byte to wait for.
    DWORD errors = 0;
    COMSTAT status = {};
    io.readSize = 1;
    if (ClearCommError(io.handle, &errors, &status) && status.cbInQue > 0)
        io.readSize = qMin<DWORD>(status.cbInQue, sizeof io.readBuffer);
    // Starting the read sets the event to non-signalled; it is signalled again when the read completes,
    // also when it completes at once.
    if (!ReadFile(io.handle, io.readBuffer, io.readSize, nullptr, &io.readOv) &&
        GetLastError() != ERROR_IO_PENDING) {
        lose(GetLastError());
        return;
    }
    io.readPending = true;
}

void WinSerialAdapter::onReadDone()
{
    Io &io = *m_io;
    DWORD n = 0;
    DWORD code = 0;
    switch (io.finish(io.readOv, io.readPending, &n, &code)) {
    case Io::Outcome::NotYet:
        return;
    case Io::Outcome::Failed:
        // A purge of the driver's buffers may abort the read of a port that is still there.
        if (code == ERROR_OPERATION_ABORTED)
            startRead();
        else
            lose(code);
        return;
    case Io::Outcome::Done:
        break;
    }
    m_received.append(io.readBuffer, qsizetype(n));
    startRead();
    // One receive event for what arrived together: raised once the driver holds nothing more (or a
    // buffer's worth is waiting, on a line that never falls silent). Queued, as the other adapters raise
    // it: the link reads from its own handler, not from inside this one.
    if (n > 0 && (io.readSize == 1 || m_received.size() >= qsizetype(sizeof io.readBuffer)))
        QMetaObject::invokeMethod(this, [this] { emit commEvent(EvReceive); }, Qt::QueuedConnection);
}

void WinSerialAdapter::write(const QByteArray &bytes)
{
    if (!isOpen() || m_io->losing || bytes.isEmpty())
        return;
    m_queued.append(bytes);
    if (m_io->writePending || m_io->writeScheduled)
        return;
    m_io->writeScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Closing drops what was queued; a port opened again since starts on its own bytes.
            m_io->writeScheduled = false;
            if (isOpen() && !m_io->writePending && !m_queued.isEmpty())
                startWrite();
        },
        Qt::QueuedConnection);
}

void WinSerialAdapter::startWrite()
{
    Io &io = *m_io;
    io.writing = m_queued;
    m_queued.clear();
    if (!WriteFile(io.handle, io.writing.constData(), DWORD(io.writing.size()), nullptr, &io.writeOv) &&
        GetLastError() != ERROR_IO_PENDING) {
        lose(GetLastError());
        return;
    }
    io.writePending = true;
}

void WinSerialAdapter::onWriteDone()
{
    Io &io = *m_io;
    DWORD n = 0;
    DWORD code = 0;
    switch (io.finish(io.writeOv, io.writePending, &n, &code)) {
    case Io::Outcome::NotYet:
        return;
    case Io::Outcome::Failed:
        lose(code);
        return;
    case Io::Outcome::Done:
        break;
    }
    if (qsizetype(n) < io.writing.size())
        m_queued.prepend(io.writing.mid(qsizetype(n)));
    io.writing.clear();
    if (!m_queued.isEmpty())
        startWrite();
}

QByteArray WinSerialAdapter::readAll()
{
    return std::exchange(m_received, QByteArray());
}

void WinSerialAdapter::discardInput()
{
    if (isOpen())
        PurgeComm(m_io->handle, PURGE_RXCLEAR);
    m_received.clear();
}

void WinSerialAdapter::lose(quint32 code)
{
    Io &io = *m_io;
    if (io.losing || !isOpen())
        return;
    io.losing = true;
    qCDebug(lcLink) << "serial port lost, Win32 error" << code << systemMessage(code);
    // Closed from the event queue, not from inside the notifier's own signal.
    QMetaObject::invokeMethod(
        this,
        [this, openCount = m_openCount] {
            // The user may have closed the port, or closed and opened it again, in the meantime.
            if (openCount != m_openCount || !isOpen())
                return;
            release();
            emit lost(lostText());
        },
        Qt::QueuedConnection);
}
