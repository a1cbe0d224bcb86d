// A command of ostrand-cli as every port runs it: the jobs it queues on a panel as the panel's first
// refresh showed it, and what its result says.
#pragma once

#include "cli/commands/panel_snapshot.h"
#include "cli/commands/service_report.h"
#include "cli/outcome.h"
#include "engine/job.h"

#include <QJsonObject>

#include <memory>
#include <vector>

// The command's jobs on one panel, asked of the engine one after another.

struct JobPlan {
    std::vector<JobRequest> jobs;
    // When not Done, nothing runs on this panel, for the reason in `error`.
    Outcome refusal = Outcome::Done;
    QString error;
};

struct PortResult {
    QString port;
    Outcome outcome = Outcome::Done;
    QString error;        // one line; empty when done
    PanelSnapshot before; // as the modem's first refresh showed it
    PanelSnapshot after;  // as the refresh behind the last finished job showed it
    int jobsDone = 0;
    bool panelRead = false; // the first refresh ended
    // Annual plans that the jobs left naming other files, in the order they were found.
    QList<PlanMove> planMoves;
    // SIGINT or SIGTERM when the run was stopped by one, else 0.
    int stopSignal = 0;
    ServiceReport service;
};

class PanelCommand {
public:
    virtual ~PanelCommand() = default;

    virtual JobPlan Plan(const PanelSnapshot& panel) const = 0;
    // The plan with the port's result at hand, for commands that keep what they found there (the service
    // tools); by default the plan of the reading alone.
    virtual JobPlan PlanFor(PortResult& /*result*/, const PanelSnapshot& panel) const { return Plan(panel); }
    // The command's own fields of a port's JSON entry (what it changed), whatever the outcome.
    virtual void AddJson(const PortResult& result, QJsonObject& entry) const = 0;
    // What a port where the command succeeded prints without --json.
    virtual QString Text(const PortResult& result) const = 0;
};
