// The engine's port and watchdog: TComm32 at 1,000,000 baud 8O1, and a precise 10-second timer.
#include "engine/link_engine.h"

#include "engine/cross_thread_event.h"
#include "link/traffic_tap.h"
#include "port/comm32.h"
#include "port/open_failure.h"
#include "port/port_names.h"

#include <QThread>

LinkEngine::LinkEngine(EngineReports* reports) : reports_(reports) {
    clock_.start();
}

LinkEngine::~LinkEngine() {
    // Normally released by Stop on the engine's thread already; the port must not outlive the session
    // it delivers to.
    delete port_;
}

void LinkEngine::Start() {
    port_ = new TComm32(this);
    port_->BaudRate = 1000000;
    port_->Parity = pOdd;
    port_->ByteSize = sz_8;
    port_->StopBits = sb1_0;
    port_->FlowControl = fcNone;
    port_->EventChar = 0;
    port_->Tap = tap_.get();
    port_->OnReceiveData = [this](const std::uint8_t* Buffer, std::uint16_t BufferLength) {
        session_.ReceiveData(Buffer, BufferLength);
        ScheduleReports();
    };
    port_->OnDeviceLost = [this] {
        session_.OnDeviceLost();
        ScheduleReports();
    };
    // Should the port object ever go away, OpenLink asks for a restart instead of touching it.
    connect(port_, &QObject::destroyed, this, [this] { port_ = nullptr; });

    watchdog_ = new QTimer(this);
    // A coarse timer may fire half a second early: a modem polling every 9.6 s would trip it.
    watchdog_->setTimerType(Qt::PreciseTimer);
    watchdog_->setInterval(WatchdogMs);
    connect(watchdog_, &QTimer::timeout, this, [this] {
        session_.Timer1Timer();
        ScheduleReports();
    });

    reportTimer_ = new QTimer(this);
    reportTimer_->setSingleShot(true);
    reportTimer_->setInterval(ReportEveryMs);
    connect(reportTimer_, &QTimer::timeout, this, &LinkEngine::FlushReports);
    watchdog_->start();
}

void LinkEngine::Stop(QThread* owner) {
    delete watchdog_;
    watchdog_ = nullptr;
    // The port goes before the session it delivers to; it closes on the thread that opened it.
    delete port_;
    port_ = nullptr;
    tap_.reset();
    FlushReports();
    delete reportTimer_;
    reportTimer_ = nullptr;
    moveToThread(owner);
}

bool LinkEngine::OpenPort(const QString& name) {
    port_->CommPort = name;
    try {
        port_->Open();
    } catch (const ECommsError&) {
        return false;
    }
    return true;
}

void LinkEngine::ClosePort() {
    port_->Close();
}

QString LinkEngine::OpenFailureReason(const QString& name) const {
    // A stored adapter that is not plugged in says more than the system's "no such device".
    const QString adapter = MissingAdapterText(name);
    if (!adapter.isEmpty() || !port_)
        return adapter;
    return ::OpenFailureReason(LastOpenFailure(*port_));
}

QString LinkEngine::OpenFailureRemedy(const QString& name) const {
    Q_UNUSED(name);
    return port_ ? ::OpenFailureRemedy(LastOpenFailure(*port_)) : QString();
}

bool LinkEngine::PortOpen() const {
    return port_->Connected();
}

void LinkEngine::RaiseRTS() {
    port_->RaiseRTS();
}

bool LinkEngine::WritePort(const std::uint8_t* data, int count) {
    if (count <= 0 || count > TComm32::MaxWrite)
        return false;
    return port_->Write(data, static_cast<std::uint16_t>(count));
}

void LinkEngine::RestartWatchdog() {
    watchdog_->start(); // a running timer starts its count afresh
}

void LinkEngine::StopWatchdog() {
    watchdog_->stop();
}

bool LinkEngine::event(QEvent* event) {
    if (!CrossThreadEvent<LinkEngine>::Run(*this, event))
        return QObject::event(event);
    ScheduleReports();
    return true;
}

void LinkEngine::ScheduleReports() {
    if (!pending_.empty() && reportTimer_ && !reportTimer_->isActive())
        reportTimer_->start();
}

void LinkEngine::FlushReports() {
    if (reportTimer_)
        reportTimer_->stop();
    if (pending_.empty())
        return;
    std::vector<std::function<void(EngineReports&)>> batch;
    batch.swap(pending_);
    reports_->Post([batch = std::move(batch)](EngineReports& r) {
        for (const auto& report : batch)
            report(r);
    });
}

void LinkEngine::SetTrafficTap(std::unique_ptr<TrafficTap> tap) {
    if (port_)
        port_->Tap = tap.get();
    tap_ = std::move(tap);
}
