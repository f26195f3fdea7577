// Where a reply ends: the length a reply's header announces, for the functions this program sends, and
// the search for the reply to a request among the bytes a line delivered. Pure: tests call these with
// bytes.
//
//   function 3 reply:   unit 03 count data[count] crc crc     -> 5 + count bytes
//   function 6/16 reply: unit fn reg reg value/count crc crc  -> 8 bytes
//   exception reply:    unit fn|80 code crc crc               -> 5 bytes
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace framing {

// The length of the block whose header starts at bytes[from], when the header is one of a reply to
// function 3, 6 or 16 or an exception to one of them; 0 when it is none of these; -1 when the bytes
// end before the header tells.
qsizetype announcedLength(const QByteArray &bytes, qsizetype from = 0);

// The window's rule for its accumulated bytes: they end with a valid check and, where their header
// announces a length, have exactly that length. (A block whose last two bytes happen to be the check of
// the bytes before them is not taken before the rest of it has come: 01 03 02 A1 31 is no reply.)
bool isCompleteBlock(const QByteArray &bytes);

struct Found
{
    enum class Kind {
        None,     // nothing that can become the reply
        Partial,  // the start of a reply (unit and function at least) whose length has not all arrived
        Complete, // the reply: bytes[at .. at + length - 1]
    };
    Kind kind = Kind::None;
    qsizetype at = 0;
    qsizetype length = 0;
};

// The reply to request (with its check) among bytes: the first position where a block starts with the
// request's unit (any unit for a request to unit 0) and its function or that function's exception, has
// the length the request calls for and a valid check. Bytes before it are strays (noise, an echo, a
// stale reply); a candidate whose check fails is passed over, so a reply behind damaged bytes is found.
Found findReply(const QByteArray &request, const QByteArray &bytes);

} // namespace framing
