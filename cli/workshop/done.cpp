// The register's panels are those it knew before the run began: what the run records itself cannot vouch
// for a panel.
#include "cli/workshop/done.h"

#include "register/panel_state.h"
#include "texts/workshop_texts.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <algorithm>

std::optional<QString> DoneWithPlan(const PanelProfile& now, bool changesNeeded, const WorkshopPlan& plan,
                                    const QList<PanelSummary>& known) {
    if (changesNeeded)
        return std::nullopt;
    const QByteArray state = StateHash(now);
    QList<const PanelSummary*> same;
    for (const PanelSummary& p : known)
        if (p.state && StateHash(*p.state) == state)
            same << &p;
    if (same.isEmpty())
        return std::nullopt;
    if (plan.firmwarePath.isEmpty())
        return Texts::WorkshopSkippedDone();
    const QByteArray sha = QCryptographicHash::hash(plan.firmware, QCryptographicHash::Sha256);
    QDateTime confirmed;
    // Panels alike in every reading (factory defaults, say) are told apart only so far: each must have it.
    for (const PanelSummary* p : same) {
        const FirmwareKnowledge& f = p->firmware;
        if (f.state != FirmwareKnowledge::State::Known || !f.image || f.image->sha256 != sha ||
            f.image->size != plan.firmware.size())
            return std::nullopt;
        confirmed = std::max(confirmed, f.at);
    }
    return Texts::WorkshopSkippedDoneWithImage(
        QFileInfo(plan.firmwarePath).fileName(),
        confirmed.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}
