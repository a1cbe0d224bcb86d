// One command's hold on its port and its panel: the port held from the command's first job to its last, so
// no other program can take it in between, and every changing job asked for the panel the command read at
// its start, as the command's own jobs left it (a moved cable ends such a job with nothing written).
#pragma once

#include "engine/engine_thread.h"
#include "engine/job.h"
#include "service/panel_fingerprint.h"
#include "service/panel_profile.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class HeldPanel {
public:
    HeldPanel(EngineThread& engine, QString port) : engine_(engine), port_(std::move(port)) {}

    // Before the command's first job and after its last (an error and a stop signal included).
    void Hold();
    void Release();

    // Asks the engine for the job; a changing one carries the panel as last read.
    void Submit(JobRequest request);
    // Follows the panel: the job's last complete reading is the panel as the command's jobs left it.
    void JobEnded(const JobResult& result);
    // Starts over on the panel the next reading finds (a workshop unit tried again).
    void Forget();

    const QString& port() const { return port_; }
    // The last complete reading, and its fingerprint; nullopt until one completed.
    const std::optional<PanelReading>& reading() const { return reading_; }
    const std::optional<PanelFingerprint>& fingerprint() const { return fingerprint_; }
    // The last complete reading as a profile read now; nullopt with the reason when there is none.
    std::optional<PanelProfile> Profile(QString* error) const;

private:
    EngineThread& engine_;
    QString port_;
    std::optional<PanelReading> reading_;
    std::optional<PanelFingerprint> fingerprint_;
};

// Ends a command's or a unit's hold: the panel at once, the port with its engine on `owner`'s next turn of
// the event loop, never from inside a report, whose sender goes with the engine; then `released` runs.
void ReleaseHeldPort(QObject* owner, HeldPanel& held, std::unique_ptr<EngineThread>& engine,
                     std::function<void()> released);
