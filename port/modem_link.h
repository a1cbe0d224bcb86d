// The serial link for the whole run: the port, the 10-second watchdog, the receive path, the command queue
// and the reply dispatcher. Opens the port on demand and closes it when the job ends or the modem is silent.
#pragma once

#include "link/command_queue.h"
#include "link/link_client.h"
#include "link/reply_dispatcher.h"
#include "link/rx_scanner.h"

#include <QObject>
#include <QTimer>

class TComm32;

class ModemLink final : public QObject, public LinkPort {
    Q_OBJECT
public:
    static constexpr int WatchdogMs = 10000;

    // The watchdog starts counting here, as the window that owns the link is created.
    explicit ModemLink(LinkClient& client, QObject* parent = nullptr);
    ~ModemLink() override;

    // Opens the named port if closed (1,000,000 baud, 8O1, RTS raised) and restarts the watchdog.
    void OpenLink(const QString& portName);
    // Closes the port if open and clears the queue.
    void CloseLink() override;
    // The watchdog's tick: "Модем не подключен!", CloseLink, and the watchdog stops.
    void Timer1Timer();

    bool WritePort(const std::uint8_t* data, int count) override;
    void RestartWatchdog() override;

    // The port's receive event: every chunk goes through the scanner to the dispatcher.
    void Comm321ReceiveData(const std::uint8_t* Buffer, std::uint16_t BufferLength);

    CommandQueue& queue() { return queue_; }
    ReplyDispatcher& dispatcher() { return dispatcher_; }
    TComm32* Comm321() { return Comm321_; }
    QTimer& Timer1() { return Timer1_; }

private:
    LinkClient& client_;
    CommandQueue queue_{client_, *this};
    ReplyDispatcher dispatcher_{queue_, client_, *this};
    RxScanner scanner_{dispatcher_};
    TComm32* Comm321_ = nullptr; // child of this object
    QTimer Timer1_;
};
