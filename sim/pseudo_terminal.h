// The master side of a pseudo-terminal: the simulated modem's line, and the tests' stand-in for a modem.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>

class PseudoTerminal {
public:
    enum class Io { NonBlocking, Blocking };

    // Opens a new master, raw and without echo. IsValid() tells whether that worked, ErrorString() why not.
    explicit PseudoTerminal(Io io = Io::NonBlocking);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool IsValid() const { return master_ >= 0 && !slavePath_.isEmpty(); }
    const QString& SlavePath() const { return slavePath_; }
    const QString& ErrorString() const { return error_; }
    // The master's descriptor, for a caller's own poll loop; -1 after HangUp().
    int Handle() const { return master_; }

    // True while some process holds the slave open.
    bool IsSlaveOpen() const;

    // Writes what the line takes now, without waiting: the count written, less than asked when the
    // slave's input is full. Bytes written while no slave is open are lost, as on an unplugged line.
    qsizetype WriteNow(std::span<const std::uint8_t> bytes);
    // Writes every byte, waiting while the slave's input is full. False when the line failed or the
    // bytes were not all taken within timeoutMs (-1: no limit).
    bool Send(const QByteArray& bytes, int timeoutMs = 5000);

    // Reads what is waiting, never waiting itself: the count read, 0 when nothing is there, -1 when
    // no slave is open or the line failed.
    qsizetype Read(std::span<std::uint8_t> into);

    // Everything the slave's side has sent, accumulated; each call adds what arrived since the last.
    const QByteArray& Drain();
    // Waits up to timeoutMs in all, without an event loop, until at least count bytes are accumulated.
    const QByteArray& DrainBlocking(qsizetype count, int timeoutMs);
    // Hands over what was accumulated and starts afresh.
    QByteArray Take();

    // Closes the master: the slave sees a hang-up, as when an adapter is unplugged.
    void HangUp();

private:
    void Fail(const char* what);

    int master_ = -1;
    bool blocking_ = false;
    QString slavePath_;
    QString error_;
    QByteArray received_;
};
