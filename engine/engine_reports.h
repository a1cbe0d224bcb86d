// The engine's reports on the front end's side: an object that lives on the front end's thread and emits
// there, in order, what the engine reported from its own thread. The window and the command line connect
// to it directly.
#pragma once

#include "device/constants.h"
#include "engine/link_session.h"
#include "filestore/file_list.h"

#include <QObject>

#include <functional>

class EngineReports final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // From the engine's thread: runs `report` on this object's thread, after every report before it.
    void Post(std::function<void(EngineReports&)> report);
    // On this object's thread: delivers at once whatever the engine has reported so far. Asked from a
    // report's own handler it does nothing: the reports after that one are still to come in their order,
    // and what the handler shows belongs right after it.
    void DeliverPending();

signals:
    void logLine(const QString& text);
    void queueMaximum(int maximum);
    void queuePosition(int position);
    void fileCountRead(int count);
    void fileInfoRead(const FileInfo& info, bool readable);
    void freeSpaceRead(int bytes);
    void constantsRead(const ConstantsValues& values);
    // A reading shown row by row above, whole, once it has completed (never a backup's, never a cut one).
    void panelRead(const PanelReading& reading);
    void statusText(const QString& text);
    void jobStarted(quint64 id, JobKind kind);
    void jobEnded(const JobResult& result);

protected:
    bool event(QEvent* event) override;

private:
    bool delivering_ = false;
};
