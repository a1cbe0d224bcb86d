// Readings of a job that changes the panel are not recorded on their own: the job's record carries the
// panel as the job left it. Jobs end in the order they were asked, so the requests wait in a queue and are
// matched to the jobs by kind (a job cancelled before it started ends without starting).
#include "register/register_feed.h"

#include "engine/job_words.h"
#include "filestore/file_upload.h"
#include "link/text_1251.h"
#include "register/panel_state.h"
#include "register/register_log.h"
#include "service/data_folder.h"
#include "service/line_quality.h"
#include "texts/register_texts.h"

#include <QDir>

#include <algorithm>
#include <utility>

namespace {

// How many recorded states the backup writer can find its reading among.
constexpr int FilingsKept = 8;

// A stored file as the panel lists it, for matching contents to it.
QString StoredFileKey(const QString& name, int type, int size) {
    return QStringLiteral("%1/%2/").arg(type).arg(size) + name;
}

} // namespace

RegisterFeed::RegisterFeed(EngineReports* reports, std::function<QString()> port, QObject* parent)
    : QObject(parent), port_(std::move(port)) {
    SetDataFolder(DataFolder());
    connect(reports, &EngineReports::jobStarted, this, &RegisterFeed::OnJobStarted);
    connect(reports, &EngineReports::panelRead, this, &RegisterFeed::OnPanelRead);
    connect(reports, &EngineReports::jobEnded, this, &RegisterFeed::OnJobEnded);
}

RegisterFeed::~RegisterFeed() = default;

void RegisterFeed::SetDataFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    if (recorder_ && clean == folder_)
        return;
    folder_ = clean;
    recorder_ = std::make_unique<RegisterRecorder>(folder_);
    std::lock_guard lock(filings_->mutex);
    filings_->byState.clear();
    filings_->panelKey.clear();
    filings_->contents.clear();
}

QString RegisterFeed::BackupRoot() const {
    return recorder_->layout().backups;
}

void RegisterFeed::Submitting(const JobRequest& request) {
    Asked a;
    a.kind = request.kind;
    if (request.kind == JobKind::Flash || request.kind == JobKind::VerifyImage) {
        a.imagePath = request.imagePath;
        a.image = request.image;
    }
    if (request.kind == JobKind::Upload) {
        a.files = request.files;
        // The files as the panel will list them, so that a backup taken before this feed hears of the
        // upload's end can name their contents.
        std::lock_guard lock(filings_->mutex);
        for (const UploadFile& f : request.files) {
            const FileUpload up = BuildFileUpload(f.path, f.contents, MaxStoreSize + UploadSpaceReserve);
            if (up.Refusal != UploadRefusal::urNone)
                continue;
            const QByteArray& name = up.Header.Name;
            filings_->contents.insert(
                StoredFileKey(FromWin1251({reinterpret_cast<const std::uint8_t*>(name.constData()),
                                           std::size_t(name.size())}),
                              up.Header.TypeCode, up.Header.TotalSize),
                ContentStore::Sha256(f.contents));
        }
    }
    asked_.push_back(std::move(a));
}

void RegisterFeed::BackupWritten(const QString& path) {
    // A front end that keeps the backup itself does so once the reading job before the change has ended.
    (running_ && ChangesPanel(running_->asked.kind) ? running_->backupPath : nextBackup_) = path;
}

BackupFilingFor RegisterFeed::Filing() const {
    return [cache = filings_](const PanelProfile& profile, const QString&) {
        const QByteArray state = StateHash(profile);
        std::lock_guard lock(cache->mutex);
        for (const auto& [hash, filing] : cache->byState)
            if (hash == state)
                return filing;
        // The engine checks that the panel is the one its jobs were asked for: the last one this feed saw.
        if (cache->panelKey.isEmpty()) {
            qCDebug(lcRegister) << "backup of a panel not recorded, filed by its identifier";
            return BackupFiling{};
        }
        BackupFiling filing{cache->panelKey, {}};
        for (const ProfileFile& f : profile.files) {
            const auto known = cache->contents.constFind(StoredFileKey(f.name, f.type, f.size));
            filing.contents << (known == cache->contents.cend() ? std::nullopt
                                                                : std::optional<QByteArray>(*known));
        }
        return filing;
    };
}

BackupFiling RegisterFeed::FilingNow(const PanelProfile& profile, const QString& port) {
    QString error;
    if (std::optional<BackupFiling> filing = recorder_->FilingFor(profile, port, &error))
        return *filing;
    Fail(error);
    return {};
}

void RegisterFeed::OnJobStarted(quint64, JobKind kind) {
    running_.reset();
    // A backup kept between jobs goes with the next job that changes the panel.
    const QString backup = ChangesPanel(kind) ? std::exchange(nextBackup_, QString()) : QString();
    while (!asked_.empty()) {
        Asked a = std::move(asked_.front());
        asked_.pop_front();
        if (a.kind == kind) {
            running_ = Running{std::move(a), last_, backup};
            return;
        }
    }
    // A job this feed was not told of: recorded all the same, without its image or files.
    running_ = Running{Asked{kind, {}, {}, {}}, last_, backup};
}

std::optional<PanelProfile> RegisterFeed::ProfileOfReading(const PanelReading& reading, const QString& port) {
    QString error;
    std::optional<PanelProfile> profile =
        BuildProfile(reading, port, QDateTime::currentDateTimeUtc(), &error);
    if (!profile)
        qCDebug(lcRegister) << "reading not recorded:" << error;
    return profile;
}

void RegisterFeed::OnPanelRead(const PanelReading& reading) {
    const QString port = port_();
    std::optional<PanelProfile> profile = ProfileOfReading(reading, port);
    if (!profile)
        return;
    last_ = profile;
    // A changing job's readings go into its own record; a verify's reading is the panel as before.
    if (running_ && (ChangesPanel(running_->asked.kind) || running_->asked.kind == JobKind::VerifyImage))
        return;
    QString error;
    Recorded(recorder_->RecordReading(*profile, DescribePort(port), &error), *profile, port, error);
}

QString RegisterFeed::KnownKey(const PanelProfile& state) const {
    const QByteArray hash = StateHash(state);
    std::lock_guard lock(filings_->mutex);
    for (const auto& [h, filing] : filings_->byState)
        if (h == hash)
            return filing.panelKey;
    return {};
}

JobEvent RegisterFeed::EventOf(const JobResult& result, Running& running, QString* error) {
    JobEvent e;
    e.job = RecordedJob{result.kind, result.end, result.line, result.panelTouched};
    e.before = running.before;
    // Another panel's reading is no state of the panel the job was for.
    if (result.reading && result.end != JobEnd::OtherPanel)
        e.after = ProfileOfReading(*result.reading, port_());
    e.line = LineQuality{result.stats.traffic, result.stats.elapsedMs};
    e.backupPath = running.backupPath;
    if (e.before)
        e.panelKey = KnownKey(*e.before);
    const Asked& a = running.asked;
    if (!a.image.isEmpty() && !a.imagePath.isEmpty()) {
        if (std::optional<FirmwareImage> image = recorder_->DescribeImage(a.imagePath, a.image, error))
            e.firmware = image;
        else
            Fail(*error);
    }
    // The files an upload added are behind those the panel held before, in the order they were sent.
    if (result.kind == JobKind::Upload && e.before && e.after) {
        const QList<ProfileFile>& after = e.after->files;
        qsizetype at = e.before->files.size();
        for (const UploadFile& f : a.files) {
            if (at >= after.size() || result.unfinishedFiles.contains(f.path))
                break;
            const ProfileFile& stored = after[at++];
            if (std::optional<UploadedFile> kept =
                    recorder_->KeepUpload(stored.name, stored.type, stored.size, f.contents, error))
                e.uploaded << *kept;
            else
                Fail(*error);
        }
    }
    return e;
}

void RegisterFeed::OnJobEnded(const JobResult& result) {
    std::optional<Running> running = std::move(running_);
    running_.reset();
    if (!running || running->asked.kind != result.kind) {
        // Cancelled before it started: its request leaves the queue, and there is nothing to record.
        for (auto it = asked_.begin(); it != asked_.end(); ++it)
            if (it->kind == result.kind) {
                asked_.erase(it);
                break;
            }
        return;
    }
    const QString port = port_();
    const bool verify = result.kind == JobKind::VerifyImage &&
                        (result.end == JobEnd::Done || result.end == JobEnd::VerifyFailed);
    const bool reached = result.end != JobEnd::Cancelled && result.end != JobEnd::PortUnavailable;
    if (!reached || !(ChangesPanel(result.kind) || verify))
        return;
    QString error;
    JobEvent event = EventOf(result, *running, &error);
    if (event.after)
        last_ = event.after;
    const PanelProfile* state = event.after ? &*event.after : event.before ? &*event.before : nullptr;
    if (!state)
        return; // it never read a panel: there is no panel to record it for
    const PanelProfile keyedBy = *state;
    Recorded(recorder_->RecordJob(event, DescribePort(port), &error), keyedBy, port, error);
    // The panel the job left behind when it was another one.
    if (result.end == JobEnd::OtherPanel && result.reading)
        if (std::optional<PanelProfile> other = ProfileOfReading(*result.reading, port)) {
            last_ = other;
            Recorded(recorder_->RecordReading(*other, DescribePort(port), &error), *other, port, error);
        }
}

void RegisterFeed::Recorded(const std::optional<QString>& path, const PanelProfile& state,
                            const QString& port, const QString& error) {
    if (!path) {
        Fail(error);
        return;
    }
    failing_ = false;
    qCDebug(lcRegister) << "recorded" << *path;
    // The filing of this state now, while the register is at hand: a backup of it is asked for on the
    // engine's thread, where the register is not.
    QString filingError;
    const std::optional<BackupFiling> filing = recorder_->FilingFor(state, port, &filingError);
    if (!filing) {
        Fail(filingError);
        return;
    }
    const QByteArray hash = StateHash(state);
    std::lock_guard lock(filings_->mutex);
    if (filings_->panelKey != filing->panelKey) {
        // Another panel: the contents known of the one before are not its files'.
        if (!filings_->panelKey.isEmpty())
            filings_->contents.clear();
        filings_->panelKey = filing->panelKey;
    }
    for (qsizetype i = 0; i < state.files.size() && i < filing->contents.size(); ++i)
        if (const std::optional<QByteArray>& sha = filing->contents[i])
            filings_->contents.insert(
                StoredFileKey(state.files[i].name, state.files[i].type, state.files[i].size), *sha);
    auto& list = filings_->byState;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.first == hash; }),
               list.end());
    list.prepend({hash, *filing});
    while (list.size() > FilingsKept)
        list.removeLast();
}

void RegisterFeed::Fail(const QString& error) {
    qCDebug(lcRegister) << "register not written:" << error;
    if (failing_)
        return;
    failing_ = true;
    emit notWritten(Texts::RegisterNotWritten(error));
}
