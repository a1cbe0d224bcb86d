// SIGINT and SIGTERM (on Windows: Ctrl+C, Ctrl+Break, closing the console) turned into a signal on the
// event loop's thread, so the program ends what it does at a safe point instead of dying in the middle.
#pragma once

#include <QObject>

class StopSignals final : public QObject {
    Q_OBJECT
public:
    // One at a time: it owns the process's handlers until it is destroyed, which restores the defaults.
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool ok() const { return ok_; }

signals:
    // The signal's number: SIGINT or SIGTERM (shells expect 128 + it as the exit code).
    void stopRequested(int signal);

private:
    bool ok_ = false;
};
