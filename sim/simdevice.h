// The simulated QM27 device's registers and its Modbus RTU request handling: bytes in, reply bytes out,
// no I/O. The pseudo-terminal transport (qm27-sim) and the tests drive it with whole blocks from RtuFramer.
#pragma once

#include "device/registermap.h"
#include "device/rtuframe.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

class SimDevice
{
public:
    // Registers this device answers for; the channel blocks use eight registers of every ten.
    static constexpr int FirstChannelBlock = 170;
    static constexpr int LastRegister = 257;

    static constexpr int RegAddress = 1;
    static constexpr int RegFlashEnable = 20;
    static constexpr int RegStorageInterval = 21;
    static constexpr int RegRecordCount = 22;
    static constexpr int RegClock = device::ClockRegister;                 // 60..66: the clock block
    static constexpr int RegServerAddress = device::ServerAddressRegister; // 70..84: the text block
    static constexpr int ServerAddressRegisters = device::ServerAddressRegisterCount;

    // The device gives rtu::IllegalFunction, rtu::IllegalDataAddress and rtu::IllegalDataValue.
    using Exception = rtu::ExceptionCode;

    // What the device does with one block ended by silence on the line.
    struct Outcome
    {
        QByteArray reply; // the bytes to send, CRC included; empty when the device stays silent
        QString note;     // for the log: why it stayed silent, or which exception it gave; else empty
    };

    // A device with its factory settings and the given unit address (register 1). nowMs starts the
    // record-count clock.
    explicit SimDevice(quint8 address = 1, qint64 nowMs = 0);

    // Serves one block holding one request: requestIn() accepts it, answers() picks it up, handle()
    // answers it; otherwise silence, with the reason in the note.
    Outcome serve(const QByteArray &block, qint64 nowMs);

    // The pieces of a block ended by silence, each to go through requestIn(): the complete requests
    // with a valid check that stand back to back at its start (a receiver that was slow to read saw
    // no silence between them, and a device that frames by length answers each in turn), then the
    // rest as the last piece, so a tail of zeros after the last request (the server-address write)
    // stays with it. A block with no such split is one piece.
    static QList<QByteArray> splitBlock(const QByteArray &block);

    // The request a piece carries: the piece is accepted when its whole check is valid and it
    // begins with a complete request whose own check is valid; bytes after that request are ignored
    // (the server-address write arrives as its 39-byte request followed by twelve zero bytes).
    // Nothing, with the reason in *why, for a piece that is not accepted.
    static std::optional<QByteArray> requestIn(const QByteArray &piece, QString *why);

    // Whether a request to unit is for this device: unit 0 and its own address are.
    bool answers(quint8 unit) const { return unit == 0 || unit == address(); }

    // Acts on an accepted request addressed to this device and gives the reply (normal or exception).
    Outcome handle(const QByteArray &request, qint64 nowMs);

    // A device that reads one register per request: a function 3 read of more than one register is
    // refused with exception 03, except the server-address block, which goes only as a whole.
    void setSingleRegisterReads(bool single) { m_singleReads = single; }

    // Length of the request that starts buf, from its function code: 8 for functions 3 and 6,
    // 9 + byte count for 16; 0 while buf is too short to tell or when the function is unknown.
    static qsizetype requestLength(const QByteArray &buf);

    static bool isMapped(int reg);
    static bool isWritable(int reg);

    quint8 address() const { return static_cast<quint8>(m_regs[RegAddress]); }
    // Content of a mapped register as of nowMs (the record count grows with time); 0 for others.
    quint16 registerValue(int reg, qint64 nowMs);
    // Sets a mapped register as a write from the bus would, without the checks; returns false for others.
    bool setRegister(int reg, quint16 value, qint64 nowMs);

    // The server-address block's text: block byte 29 (low byte of register 84) gives its length.
    QByteArray serverAddressText() const;

private:
    QByteArray readHolding(const QByteArray &req, Outcome &out);
    QByteArray writeSingle(const QByteArray &req, Outcome &out);
    QByteArray writeMultiple(const QByteArray &req, Outcome &out);
    QByteArray exception(const QByteArray &req, Exception code, Outcome &out) const;
    static bool valueFits(int reg, quint16 value);
    void store(int reg, quint16 value, qint64 nowMs);
    void advanceRecords(qint64 nowMs);

    std::array<quint16, LastRegister + 1> m_regs{};
    qint64 m_recordAnchorMs = 0; // start of the storage interval now running
    qint64 m_nowMs = 0;
    bool m_singleReads = false;
};
