// The link's lifecycle: open on demand, close at the end of a job, and the 10-second watchdog that closes
// the link when the modem stops polling.
#include "port/modem_link.h"

#include "port/comm32.h"

ModemLink::ModemLink(LinkClient& client, QObject* parent) : QObject(parent), client_(client) {
    queue_.ReserveForLongestJob();
    Comm321_ = new TComm32(this);
    Comm321_->BaudRate = 1000000;
    Comm321_->Parity = pOdd;
    Comm321_->ByteSize = sz_8;
    Comm321_->StopBits = sb1_0;
    Comm321_->FlowControl = fcNone;
    Comm321_->EventChar = 0;
    Comm321_->OnReceiveData = [this](const std::uint8_t* Buffer, std::uint16_t BufferLength) {
        Comm321ReceiveData(Buffer, BufferLength);
    };
    // Should the port object ever go away, OpenLink asks for a restart instead of touching it.
    connect(Comm321_, &QObject::destroyed, this, [this] { Comm321_ = nullptr; });

    Timer1_.setInterval(WatchdogMs);
    Timer1_.setSingleShot(false);
    connect(&Timer1_, &QTimer::timeout, this, &ModemLink::Timer1Timer);
    Timer1_.start();
}

ModemLink::~ModemLink() {
    Timer1_.stop();
    // The port goes before the queue and scanner it delivers to.
    delete Comm321_;
    Comm321_ = nullptr;
}

void ModemLink::OpenLink(const QString& portName) {
    if (!Comm321_) {
        client_.AddLog(QStringLiteral("Необходим перезапуск программы!"));
        return;
    }
    if (Comm321_->Connected()) {
        RestartWatchdog();
        return;
    }
    client_.AddLog(QStringLiteral("Открытие портa связи:"));
    Comm321_->CommPort = portName;
    try {
        Comm321_->Open();
    } catch (const ECommsError&) {
        // The cause is not shown; the watchdog is left as it was.
        client_.AddLog(QStringLiteral("Порт связи не может быть открыт."));
        return;
    }
    Comm321_->RaiseRTS();
    client_.AddLog(QStringLiteral("Порт связи открыт. (") + Comm321_->CommPort + QLatin1Char(')'));
    RestartWatchdog();
}

void ModemLink::CloseLink() {
    if (Comm321_ && Comm321_->Connected()) {
        client_.AddLog(QStringLiteral("Закрытие порта связи"));
        Comm321_->Close();
        client_.AddLog(QStringLiteral("Порт связи закрыт"));
    }
    // No command outlives the link.
    queue_.ClearQueue();
}

void ModemLink::Timer1Timer() {
    client_.AddLog(QStringLiteral("Модем не подключен!"));
    CloseLink();
    // Stays off until the next successful open or the next Poll.
    Timer1_.stop();
}

bool ModemLink::WritePort(const std::uint8_t* data, int count) {
    if (!Comm321_ || count <= 0 || count > TComm32::MaxWrite)
        return false;
    return Comm321_->Write(data, static_cast<std::uint16_t>(count));
}

void ModemLink::RestartWatchdog() {
    Timer1_.stop();
    Timer1_.start();
}

void ModemLink::Comm321ReceiveData(const std::uint8_t* Buffer, std::uint16_t BufferLength) {
    scanner_.Receive(Buffer, BufferLength);
}
