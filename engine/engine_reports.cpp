// Reports crossing from the engine's thread to the front end's.
#include "engine/engine_reports.h"

#include "engine/cross_thread_event.h"

void EngineReports::Post(std::function<void(EngineReports&)> report) {
    CrossThreadEvent<EngineReports>::Post(this, std::move(report));
}

void EngineReports::DeliverPending() {
    QCoreApplication::sendPostedEvents(this, CrossThreadEvent<EngineReports>::EventType());
}

bool EngineReports::event(QEvent* event) {
    return CrossThreadEvent<EngineReports>::Run(*this, event) || QObject::event(event);
}
