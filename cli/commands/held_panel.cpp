// The hold and the fingerprint travel with the command's jobs through the engine's own queue of work, so
// they follow everything asked before them.
#include "cli/commands/held_panel.h"

#include "engine/job_words.h"
#include "texts/front_texts.h"

#include <QDateTime>

void HeldPanel::Hold() {
    // A fresh engine per port: nothing else can hold it, so the hold cannot be refused.
    engine_.Post([port = port_](LinkEngine& e) { e.session().Hold(port); });
}

void HeldPanel::Release() {
    engine_.Post([](LinkEngine& e) { e.session().Release(); });
}

void HeldPanel::Submit(JobRequest request) {
    // Without a complete reading (a row the modem could not describe) the job is not checked: refusing it
    // would leave such a panel beyond repair from the command line.
    if (ChangesPanel(request.kind) && !request.panel)
        request.panel = fingerprint_;
    engine_.Post([port = port_, request = std::move(request)](LinkEngine& e) mutable {
        e.session().Submit(std::move(request), port);
    });
}

void HeldPanel::JobEnded(const JobResult& result) {
    // Another panel's reading (the engine reads the one now connected) is not the command's panel: the
    // command ends on that ending, and nothing more is asked for the panel it began with.
    if (result.end == JobEnd::OtherPanel || !result.reading)
        return;
    reading_ = result.reading;
    fingerprint_ = PanelFingerprint::Of(*result.reading);
}

std::optional<PanelProfile> HeldPanel::Profile(QString* error) const {
    if (!reading_) {
        *error = Texts::PanelReadIncomplete();
        return std::nullopt;
    }
    return BuildProfile(*reading_, port_, QDateTime::currentDateTimeUtc(), error);
}

void HeldPanel::Forget() {
    reading_.reset();
    fingerprint_.reset();
}

void ReleaseHeldPort(QObject* owner, HeldPanel& held, std::unique_ptr<EngineThread>& engine,
                     std::function<void()> released) {
    held.Release();
    QMetaObject::invokeMethod(
        owner,
        [&engine, released = std::move(released)] {
            engine.reset();
            released();
        },
        Qt::QueuedConnection);
}
