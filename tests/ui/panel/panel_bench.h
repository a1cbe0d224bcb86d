// The window against the simulated modem through a pseudo-terminal, for whole jobs: the bench and the files
// the jobs send.
#pragma once

#include "link/text_1251.h"
#include "support/engine_access.h"
#include "support/sim_process.h"
#include "support/test_files.h"
#include "ui/window/window_fixture.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

namespace panel {

constexpr int JobTimeoutMs = 120000;
const QString Done = QStringLiteral("Операция успешно завершена.");

inline QString Text(const QByteArray& win1251) {
    return FromWin1251(
        {reinterpret_cast<const std::uint8_t*>(win1251.constData()), std::size_t(win1251.size())});
}

// A window whose stored port is the modem's pseudo-terminal, started as the program starts it, at the
// modem's own poll period.
struct Bench {
    SimProcess sim;
    Window w;
    engine_access::JobWatch watch{w->engine};
    // `backups` false: the jobs run without the backup's reading in front of them, as tests that count
    // their commands expect.
    explicit Bench(QStringList simArgs = {}, bool backups = true)
        : sim(std::move(simArgs)), backups(backups) {}
    bool backups;
    bool start() {
        if (!sim.start())
            return false;
        WriteSettings("[General]\nComPort=" + sim.slavePath().toUtf8() + "\n" +
                      (backups ? "" : "AutomaticBackups=false\n"));
        w->FormShow();
        return true;
    }
    int jobs() const { return watch.count(JobEnd::Done); }
    // Waits until `count` jobs have ended successfully and the window shows all the engine reported.
    bool waitJobs(int count) {
        const bool done = watch.WaitForDone(count, JobTimeoutMs);
        w->CatchUp();
        return done;
    }
    // The same for `count` ends of any kind.
    bool waitEnds(int count) {
        const bool ended = watch.WaitForEnds(count, JobTimeoutMs);
        w->CatchUp();
        return ended;
    }
    bool linkOpen() const { return engine_access::PortOpen(w->engine); }
};

} // namespace panel
