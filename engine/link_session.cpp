// Link control: the port opened on demand, closed when a job ends or the modem falls silent, the receive
// path, and the port probe that borrows the link's own port.
#include "engine/link_session.h"
#include "texts/user_texts.h"

QString JobEndLine(JobEnd end) {
    switch (end) {
    case JobEnd::Done:
        return Texts::Done();
    case JobEnd::VerifyFailed:
        return Texts::VerifyFailed();
    case JobEnd::ModemSilent:
        return Texts::ModemSilent();
    case JobEnd::NoAnswer:
        return Texts::NoAnswer();
    case JobEnd::StoreMismatch:
        return Texts::StoreMismatch();
    case JobEnd::Abandoned:
        return Texts::QueueCleared();
    case JobEnd::Refused:
        break;
    }
    return {};
}

LinkSession::LinkSession(SessionHost& host, SessionEvents& events) : host_(host), events_(events) {
    queue_.ReserveForLongestJob();
}

bool LinkSession::OpenLink(const QString& portName) {
    portName_ = portName;
    if (!host_.HasPort()) {
        AddLog(Texts::RestartNeeded());
        return false;
    }
    if (host_.PortOpen()) {
        host_.RestartWatchdog();
        return true;
    }
    AddLog(Texts::OpeningPort());
    if (!host_.OpenPort(portName)) {
        // The cause is not shown; the watchdog is left as it was.
        AddLog(Texts::PortCannotOpen());
        return false;
    }
    host_.RaiseRTS();
    AddLog(Texts::PortOpened(portName));
    host_.RestartWatchdog();
    return true;
}

void LinkSession::CloseLink() {
    if (host_.HasPort() && host_.PortOpen()) {
        AddLog(Texts::ClosingPort());
        host_.ClosePort();
        PortClosed();
        AddLog(Texts::PortClosed());
    }
    // No command outlives the link.
    queue_.ClearQueue();
}

void LinkSession::JobCompleted() {
    CloseLink();
    jobDone_ = true;
}

void LinkSession::DispatchFrame(const std::uint8_t* frame) {
    dispatcher_.DispatchFrame(frame);
    if (jobDone_) {
        jobDone_ = false;
        events_.JobEnded(JobEnd::Done);
    }
}

void LinkSession::Timer1Timer() {
    EndLink(JobEnd::ModemSilent);
}

void LinkSession::EndLink(JobEnd end) {
    AddLog(JobEndLine(end));
    CloseLink();
    host_.StopWatchdog();
    events_.JobEnded(end);
}

void LinkSession::OnDeviceLost() {
    // Nothing more will come from a device that is gone: no need to wait out the watchdog's count.
    Timer1Timer();
}

void LinkSession::OnHeadUnanswered() {
    // The modem is there and polls, so not "Модем не подключен!", but the link ends the same way.
    EndLink(JobEnd::NoAnswer);
}

void LinkSession::OnStoreMismatch() {
    AddLog(JobEndLine(JobEnd::StoreMismatch));
    queue_.ClearQueue();
    events_.JobEnded(JobEnd::StoreMismatch);
    // What the store now holds is shown by a fresh list.
    RequestStatus();
}

void LinkSession::ReceiveData(const std::uint8_t* Buffer, std::size_t BufferLength) {
    scanner_.Receive(Buffer, BufferLength);
}

void LinkSession::PortClosed() {
    dispatcher_.guard().Reset();
}

QStringList LinkSession::ScanPorts(const QStringList& names) {
    QStringList found;
    AddLog(Texts::SearchingPorts());
    if (host_.HasPort()) {
        for (const QString& name : names) {
            // The port's own close: nothing logged, the queue and the watchdog untouched.
            host_.ClosePort();
            PortClosed();
            if (!host_.OpenPort(name))
                continue;
            found << name;
            AddLog(Texts::PortFound(name));
        }
        host_.ClosePort();
        PortClosed();
    }
    AddLog(Texts::SearchDone());
    return found;
}
