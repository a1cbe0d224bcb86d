// The text form of a traffic trace: one line per frame, readable by eye and by grep, parsed back for replay.
//
//   ostrand-trace 1
//   # started 2026-12-15T10:00:00.000Z
//   * 0 open /dev/ttyUSB0
//   < 1520 5C 59 54 57 01 00 9E Poll
//   > 1610 5C 59 54 57 01 10 8E GetFileCount
//   < 2893 5C 59 54 57 02 10 04 8B GetFileCount
//   < 22010 13 A7 damaged
//   * 30500 close
//
// The first line names the format and its version. Every other line is empty, a comment (#) or a record:
// the direction (> host to modem, < modem to host, * the port itself), the time in microseconds since the
// trace started, then for > and < the bytes in hex and what they are: the message type's name, "type-XX"
// for a code the link does not use, "untyped" for a frame of Length 0, or "damaged" for bytes a receiver
// skips (noise, a frame whose checksum fails, a frame left unfinished). A port line says "open DEVICE",
// "close" or "lost" (the device went away). Times never decrease; a frame's time is its last byte's.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

inline constexpr int TraceFormatVersion = 1;
// A trace's times stay below a century: anything later is no recording, and a replay turns times into
// nanoseconds on the system's clock, which must not overflow.
inline constexpr std::int64_t MaxTraceMicros = 100LL * 365 * 24 * 3600 * 1'000'000;
// A working day on one panel writes some tens of megabytes; a file far larger is not read into memory.
inline constexpr qint64 MaxTraceFileBytes = qint64(512) << 20;

enum class TraceDirection : char { HostToModem = '>', ModemToHost = '<', Port = '*' };

struct TraceRecord {
    enum class Kind { Frame, Damaged, Open, Close, Lost };

    Kind kind = Kind::Frame;
    TraceDirection direction = TraceDirection::Port;
    std::int64_t micros = 0;
    QByteArray bytes; // Frame and Damaged
    QString device;   // Open

    bool operator==(const TraceRecord&) const = default;
};

// "ostrand-trace 1\n".
QByteArray TraceHeader();
// One record as its line, with the newline.
QByteArray FormatTraceRecord(const TraceRecord& record);
// What an intact frame is called in a trace: its type's name, "type-XX" or "untyped".
QByteArray FrameLabel(const QByteArray& frame);

// The records of a trace; nullopt with "line N: what is wrong" for a file this reader cannot take.
std::optional<QList<TraceRecord>> ParseTrace(const QByteArray& text, QString* error);
// Only a regular file of at most MaxTraceFileBytes is read.
std::optional<QList<TraceRecord>> ReadTraceFile(const QString& path, QString* error);
