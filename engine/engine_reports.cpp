// Reports crossing from the engine's thread to the front end's.
#include "engine/engine_reports.h"

#include "engine/cross_thread_event.h"

// Queues reports as events for this object's thread and runs them there, with a flag that keeps a
// handler from starting another delivery.
void EngineReports::Post(std::function<void(EngineReports&)> report) {
    CrossThreadEvent<EngineReports>::Post(this, std::move(report));
}

void EngineReports::DeliverPending() {
    if (delivering_)
        return;
    QCoreApplication::sendPostedEvents(this, CrossThreadEvent<EngineReports>::EventType());
}

bool EngineReports::event(QEvent* event) {
    // Only the outermost event clears the flag; a nested one leaves it set.
    const bool outer = !delivering_;
    delivering_ = true;
    const bool ran = CrossThreadEvent<EngineReports>::Run(*this, event);
    if (outer)
        delivering_ = false;
    return ran || QObject::event(event);
}
