// Link control and the life of a job: the port opened when a job starts, kept open for the jobs waiting
// behind it (and for a holder's next job), and closed with the watchdog stopped when the last one ends;
// the endings, each reported once; which panel the jobs meet.
#include "engine/link_session.h"

#include "link/frame.h"
#include "link/message_types.h"
#include "texts/link_texts.h"

LinkSession::LinkSession(SessionHost& host, SessionEvents& events) : host_(host), events_(events) {}

bool LinkSession::OpenLink(const QString& portName) {
    if (!host_.HasPort()) {
        portName_ = portName;
        AddLog(Texts::RestartNeeded());
        return false;
    }
    if (host_.PortOpen()) {
        if (portName == portName_) {
            host_.RestartWatchdog();
            return true;
        }
        // Another port, perhaps another panel: nothing queued for this one may go there.
        CloseLink();
    }
    portName_ = portName;
    AddLog(Texts::OpeningPort());
    if (!host_.OpenPort(portName)) {
        // The cause is not shown; the watchdog is left as it was.
        AddLog(Texts::PortCannotOpen());
        return false;
    }
    host_.RaiseRTS();
    lastArrivalMs_.reset();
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

void LinkSession::PortClosed() {
    dispatcher_.guard().PortClosed();
    // What is left of a chunk read before the close came from a port that is no longer ours: a late
    // reply in it must not answer a frame sent to whatever port opens next.
    scanner_.Discard();
    lastArrivalMs_.reset();
}

bool LinkSession::WritePort(const std::uint8_t* data, int count) {
    counters_.bytesSent += count;
    // A frame that changes the panel has gone out: what it holds may differ from what was read.
    if (job_ && count > TypeAt) {
        const std::uint8_t type = FrameView(data).type();
        const MessageTypeInfo* info = FindMessageType(type);
        if (info && info->effect != Effect::Reads) {
            job_->panelTouched = true;
            // The job's last reading no longer shows the panel as the job leaves it.
            job_->reading.reset();
        }
        if (type == TypeCode(MsgType::WriteConstants))
            job_->writeSent = true;
    }
    return host_.WritePort(data, count);
}

void LinkSession::ReceiveData(const std::uint8_t* Buffer, std::size_t BufferLength) {
    counters_.bytesReceived += static_cast<std::int64_t>(BufferLength);
    NoteArrival();
    scanner_.Receive(Buffer, BufferLength);
}

void LinkSession::NoteArrival() {
    const std::int64_t now = host_.NowMs();
    // Decided before the chunk's polls are answered: not even a copy of a frame already sent may go out to
    // whatever panel answers after the gap.
    if (lastArrivalMs_ && now - *lastArrivalMs_ >= PollGapMs && job_) {
        if (job_->panel)
            dispatcher_.guard().AskIdentity();
        job_->readingGap = job_->readingOpen;
    }
    lastArrivalMs_ = now;
}

std::uint64_t LinkSession::Submit(JobRequest request, const QString& port) {
    Job job;
    job.id = nextId_++;
    job.request = std::move(request);
    job.port = port;
    const std::uint64_t id = job.id;
    if (job_) {
        AddLog(Texts::JobWaits());
        waitingCommands_ += InitialCommands(job.request);
        waiting_.push_back(std::move(job));
        UpdateIndicator();
        return id;
    }
    StartJob(std::move(job));
    return id;
}

std::optional<JobKind> LinkSession::RunningKind() const {
    return job_ ? std::optional(job_->request.kind) : std::nullopt;
}

void LinkSession::StartJob(Job job) {
    job.countersAtStart = counters_;
    job.startMs = host_.NowMs();
    job_ = std::move(job);
    events_.JobStarted(job_->id, job_->request.kind);
    const QString refusal = RefusalBeforeStart();
    if (!refusal.isEmpty()) {
        EndJob(JobEnd::Refused, refusal);
        return;
    }
    if (held_ && job_->port != heldPort_) {
        // Another port would mean closing the holder's: its remaining jobs would then open it again, and
        // another program could take it in between.
        EndJob(JobEnd::Refused, Texts::PortHeld(heldPort_, job_->port));
        return;
    }
    const JobKind kind = job_->request.kind;
    // Connect and Refresh read whatever panel is there.
    if (job_->request.panel && kind != JobKind::Connect && kind != JobKind::Refresh)
        job_->panel = Expected(*job_->request.panel, job_->port);
    // What the plans named before a job that moves files: from the last complete reading of this panel.
    if ((kind == JobKind::Remove || kind == JobKind::Erase || kind == JobKind::Upload) && lastReading_ &&
        lastReadingPort_ == job_->port && lastReading_->constants) {
        const ConstantsValues& c = *lastReading_->constants;
        std::array<std::optional<QString>, 2> names;
        const int plans[2] = {c.Plan1, c.Plan2};
        for (int k = 0; k < 2; ++k)
            if (plans[k] >= 0 && plans[k] < lastReading_->files.size() && lastReading_->files[plans[k]])
                names[std::size_t(k)] = lastReading_->files[plans[k]]->Name;
        job_->planNames = names;
    }
    if (!OpenLink(job_->port)) {
        // OpenLink has said so; the window's status bar and the command line say why. Nothing of the job
        // waits for a later open.
        job_->reason = host_.OpenFailureReason(job_->port);
        job_->remedy = host_.OpenFailureRemedy(job_->port);
        if (!job_->reason.isEmpty())
            events_.StatusText(job_->reason);
        EndJob(JobEnd::PortUnavailable, Texts::PortCannotOpen(), false);
        return;
    }
    if (job_->request.backupFirst) {
        // The panel as it is now goes to the backup before anything is changed.
        job_->backupReading = true;
        RequestStatus();
        AddLog(Texts::BackupReading());
        return;
    }
    QueueJob();
}

void LinkSession::StartNextJob() {
    Job next = std::move(waiting_.front());
    waiting_.pop_front();
    waitingCommands_ = std::max(0, waitingCommands_ - InitialCommands(next.request));
    StartJob(std::move(next));
}

void LinkSession::EndJob(JobEnd end, const QString& line, bool log) {
    if (!job_)
        return;
    if (log && !line.isEmpty())
        AddLog(line);
    queue_.ClearQueue();
    dispatcher_.guard().IdentityAnswered();
    const JobResult result = ResultOf(*job_, end, line);
    FollowLineage(*job_, end);
    job_.reset();
    events_.JobEnded(result);
    if (!waiting_.empty()) {
        StartNextJob();
        return;
    }
    if (held_ && host_.PortOpen() && portName_ == heldPort_) {
        // The holder's next job finds the port open and still its own.
        host_.StopWatchdog();
        return;
    }
    CloseLink();
    host_.StopWatchdog();
}

void LinkSession::EndLink(JobEnd end, const QString& line) {
    AddLog(line);
    CloseLink();
    host_.StopWatchdog();
    dispatcher_.guard().IdentityAnswered();
    if (job_) {
        const JobResult result = ResultOf(*job_, end, line);
        FollowLineage(*job_, end);
        job_.reset();
        events_.JobEnded(result);
    }
    CancelWaiting();
}

void LinkSession::CancelWaiting() {
    if (waiting_.empty())
        return;
    const QString line = Texts::WaitingCancelled(static_cast<int>(waiting_.size()));
    AddLog(line);
    std::deque<Job> cancelled;
    cancelled.swap(waiting_);
    waitingCommands_ = 0;
    UpdateIndicator();
    for (const Job& job : cancelled)
        events_.JobEnded(ResultOf(job, JobEnd::Cancelled, line));
}

void LinkSession::Interrupt() {
    const bool wasHeld = held_;
    held_ = false;
    if (job_)
        EndLink(JobEnd::Interrupted, Texts::Interrupted());
    else if (wasHeld) {
        CloseLink();
        host_.StopWatchdog();
    }
}

bool LinkSession::Hold(const QString& port) {
    if ((held_ && port != heldPort_) || (job_ && job_->port != port))
        return false;
    held_ = true;
    heldPort_ = port;
    return true;
}

void LinkSession::Release() {
    if (!held_)
        return;
    held_ = false;
    // A running job closes the port when it ends.
    if (!job_) {
        CloseLink();
        host_.StopWatchdog();
    }
}

JobResult LinkSession::ResultOf(const Job& job, JobEnd end, const QString& line) const {
    JobResult r;
    r.id = job.id;
    r.kind = job.request.kind;
    r.end = end;
    r.line = line;
    r.panelTouched = job.panelTouched;
    r.mismatchOffset = job.mismatchOffset;
    r.reason = job.reason;
    r.remedy = job.remedy;
    r.planMoves = job.planMoves;
    if (job.request.kind == JobKind::Upload && job.panelTouched &&
        (end == JobEnd::ModemSilent || end == JobEnd::NoAnswer || end == JobEnd::Interrupted)) {
        // The last file whose AddFile the count confirmed may lack data, and the next one's AddFile may
        // have gone out unconfirmed; files before them are whole, later ones never began.
        const auto& files = job.request.files;
        const int last = std::min(job.addsConfirmed, static_cast<int>(files.size()) - 1);
        for (int i = std::max(0, job.addsConfirmed - 1); i <= last; ++i)
            r.unfinishedFiles << files[std::size_t(i)].path;
    }
    r.mismatch = job.mismatch;
    r.reading = job.reading;
    r.readingCut = job.readingCut;
    if (end != JobEnd::Cancelled) {
        r.stats.traffic = counters_ - job.countersAtStart;
        r.stats.elapsedMs = host_.NowMs() - job.startMs;
    }
    return r;
}

void LinkSession::UpdateIndicator() {
    SetQueueMaximum(queue_.size());
    SetQueuePosition(queue_.size());
}

void LinkSession::Timer1Timer() {
    EndLink(JobEnd::ModemSilent, Texts::ModemSilent());
}

void LinkSession::OnDeviceLost() {
    // Nothing more will come from a device that is gone: no need to wait out the watchdog's count.
    Timer1Timer();
}

void LinkSession::OnHeadUnanswered() {
    // The modem is there and polls, so not "Модем не подключен!", but the link ends the same way.
    EndLink(JobEnd::NoAnswer, Texts::NoAnswer());
}

QStringList LinkSession::ScanPorts(const QStringList& names) {
    // The probe takes the port from under a running job: that job ends here, not on another port.
    Interrupt();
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
