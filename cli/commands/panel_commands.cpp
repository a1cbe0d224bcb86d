// The commands that read or change a panel: info, flash, upload, remove, erase and constants set.
#include "cli/commands/panel_commands.h"

#include "cli/arguments/chosen_files.h"
#include "cli/arguments/constants_change.h"
#include "device/constants.h"
#include "filestore/upload_checks.h"
#include "texts/cli_texts.h"

#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>
#include <functional>

namespace {

QString FreeText(const PanelSnapshot& panel) {
    return panel.freeBytes() ? Texts::CliFreeTail(*panel.freeBytes()) : QString();
}

// The plans a command that moves files left naming other files: {"plan", "was", "number", "now",
// "repointed", "after"}, numbers from 1 as the window's table shows them: what the removal or upload made
// the plan name, whether the job pointed it back, and the file number it names once the command is done.
void AddPlans(const PortResult& r, QJsonObject& entry) {
    QJsonArray plans;
    const std::optional<ConstantsValues>& after = r.after.constants();
    for (const PlanMove& m : r.planMoves) {
        const auto text = [](const std::optional<QString>& s) { return s ? QJsonValue(*s) : QJsonValue(); };
        const int index = !after ? NoPlan : m.plan == 1 ? after->Plan1 : after->Plan2;
        plans.append(
            QJsonObject{{QStringLiteral("plan"), m.plan},
                        {QStringLiteral("was"), text(m.was)},
                        {QStringLiteral("number"), m.nowIndex ? QJsonValue(*m.nowIndex + 1) : QJsonValue()},
                        {QStringLiteral("now"), text(m.now)},
                        {QStringLiteral("repointed"), m.repointed},
                        {QStringLiteral("after"), index == NoPlan ? QJsonValue() : QJsonValue(index + 1)}});
    }
    entry.insert(QStringLiteral("plans"), plans);
}

// A job that moves files, with the plans pointed back by name when asked.
JobRequest KeepingPlans(JobRequest request, bool keepPlans) {
    request.keepPlans = keepPlans;
    return request;
}

void AddFree(const PortResult& r, QJsonObject& entry) {
    if (r.jobsDone > 0 && r.after.freeBytes())
        entry.insert(QStringLiteral("free"), *r.after.freeBytes());
}

class InfoCommand final : public PanelCommand {
public:
    JobPlan Plan(const PanelSnapshot&) const override { return {}; }
    void AddJson(const PortResult& r, QJsonObject& entry) const override {
        if (r.panelRead)
            r.after.AddJson(entry);
    }
    QString Text(const PortResult& r) const override {
        return Texts::PortHeading(r.port) + QLatin1Char('\n') + r.after.Text();
    }
};

class FlashCommand final : public PanelCommand {
public:
    explicit FlashCommand(CliImage image) : image_(std::move(image)) {}
    JobPlan Plan(const PanelSnapshot&) const override {
        JobPlan plan;
        plan.jobs.push_back(JobRequest::Flash(image_.bytes, false, image_.path));
        return plan;
    }
    void AddJson(const PortResult& r, QJsonObject& entry) const override {
        AddImageJson(image_, entry);
        entry.insert(QStringLiteral("flashed"), r.jobsDone == 1);
    }
    QString Text(const PortResult& r) const override { return Texts::CliFlashed(r.port, image_.label); }

private:
    CliImage image_;
};

class UploadCommand final : public PanelCommand {
public:
    struct File {
        QString path; // absolute: the panel stores where the file came from
        QByteArray contents;
    };
    UploadCommand(std::vector<File> files, bool keepPlans, bool force)
        : files_(std::move(files)), keepPlans_(keepPlans), force_(force) {}
    JobPlan Plan(const PanelSnapshot& panel) const override {
        JobPlan plan;
        // A file the panel holds already, or one given twice, would be a second entry of the same file.
        PanelFiles stored = panel.panelFiles();
        for (const File& f : files_) {
            if (const QStringList doubts = UploadDoubts(f.path, f.contents, stored);
                !doubts.isEmpty() && !force_) {
                plan.refusal = Outcome::UsageError;
                plan.error = doubts.join(QStringLiteral("; ")) + Texts::UploadForceHint();
                return plan;
            }
            stored << StoredFileOf(BuildFileUpload(f.path, f.contents, MaxStoreSize + UploadSpaceReserve));
        }
        // One job: the engine checks the whole request against the panel's count and free space.
        std::vector<UploadFile> files;
        for (const File& f : files_)
            files.push_back({f.path, f.contents, false});
        plan.jobs.push_back(KeepingPlans(JobRequest::Upload(std::move(files)), keepPlans_));
        return plan;
    }
    void AddJson(const PortResult& r, QJsonObject& entry) const override {
        QJsonArray done;
        if (r.jobsDone > 0)
            for (const File& f : files_)
                done.append(f.path);
        entry.insert(QStringLiteral("uploaded"), done);
        if (r.jobsDone > 0)
            entry.insert(QStringLiteral("files"), r.after.fileCount());
        AddFree(r, entry);
        AddPlans(r, entry);
    }
    QString Text(const PortResult& r) const override {
        return Texts::CliUploaded(r.port, r.jobsDone > 0 ? int(files_.size()) : 0, r.after.fileCount(),
                                  FreeText(r.after));
    }

private:
    std::vector<File> files_;
    bool keepPlans_;
    bool force_;
};

class RemoveCommand final : public PanelCommand {
public:
    RemoveCommand(QList<int> numbers, bool keepPlans) : numbers_(std::move(numbers)), keepPlans_(keepPlans) {}
    JobPlan Plan(const PanelSnapshot& panel) const override {
        JobPlan plan;
        // numbers_ is highest first, so its first number is the one that must exist.
        if (numbers_.first() > panel.fileCount()) {
            plan.refusal = Outcome::UsageError;
            plan.error = Texts::CliNoSuchFile(numbers_.first(), panel.fileCount());
            return plan;
        }
        // Highest first, so no removal moves a file that a later one names; each names the file the first
        // reading showed, and the engine refuses when the panel holds another one there.
        for (int n : numbers_) {
            const StoredFile f = panel.files()[n - 1];
            plan.jobs.push_back(
                KeepingPlans(JobRequest::Remove(static_cast<std::uint8_t>(n - 1),
                                                f.readable ? std::optional(f.info) : std::nullopt),
                             keepPlans_));
        }
        return plan;
    }
    void AddJson(const PortResult& r, QJsonObject& entry) const override {
        QJsonArray removed;
        for (int i = 0; i < r.jobsDone; ++i) {
            const int n = numbers_[i];
            const StoredFile f = r.before.files()[n - 1];
            removed.append(QJsonObject{{QStringLiteral("number"), n},
                                       {QStringLiteral("name"), f.readable ? QJsonValue(f.info.Name)
                                                                           : QJsonValue(QJsonValue::Null)}});
        }
        entry.insert(QStringLiteral("removed"), removed);
        if (r.jobsDone > 0)
            entry.insert(QStringLiteral("files"), r.after.fileCount());
        AddFree(r, entry);
        AddPlans(r, entry);
    }
    QString Text(const PortResult& r) const override {
        QStringList numbers;
        for (int n : numbers_)
            numbers << QString::number(n);
        return Texts::CliRemoved(r.port, numbers.join(QStringLiteral(", ")), r.after.fileCount(),
                                 FreeText(r.after));
    }

private:
    QList<int> numbers_;
    bool keepPlans_;
};

class EraseCommand final : public PanelCommand {
public:
    explicit EraseCommand(bool keepPlans) : keepPlans_(keepPlans) {}
    JobPlan Plan(const PanelSnapshot&) const override {
        JobPlan plan;
        plan.jobs.push_back(KeepingPlans(JobRequest::Erase(), keepPlans_));
        return plan;
    }
    void AddJson(const PortResult& r, QJsonObject& entry) const override {
        if (r.jobsDone > 0) {
            entry.insert(QStringLiteral("erased"), r.before.fileCount());
            entry.insert(QStringLiteral("files"), r.after.fileCount());
        }
        AddFree(r, entry);
        AddPlans(r, entry);
    }
    QString Text(const PortResult& r) const override {
        return Texts::CliErased(r.port, r.before.fileCount(), r.after.fileCount(), FreeText(r.after));
    }

private:
    bool keepPlans_;
};

class ConstantsSetCommand final : public PanelCommand {
public:
    ConstantsSetCommand(const QStringList& assignments, bool force)
        : assignments_(assignments), change_(ParseConstantsChange(assignments, force)), force_(force) {}
    JobPlan Plan(const PanelSnapshot& panel) const override {
        JobPlan plan;
        // Keys not given keep what the panel holds, so without a reading there is nothing to start from.
        if (!panel.constants()) {
            plan.refusal = Outcome::Failed;
            plan.error = Texts::CliConstantsNotRead();
            return plan;
        }
        try {
            const ConstantsValues values =
                ApplyConstantsChange(change_, *panel.constants(), panel.panelFiles(), force_);
            plan.jobs.push_back(JobRequest::SaveConstants(values));
        } catch (const UsageError& e) {
            plan.refusal = Outcome::UsageError;
            plan.error = e.text();
        }
        return plan;
    }
    void AddJson(const PortResult& r, QJsonObject& entry) const override {
        entry.insert(QStringLiteral("changed"), ChangedJson(change_));
        if (r.jobsDone > 0)
            entry.insert(QStringLiteral("constants"), r.after.ConstantsJson());
    }
    QString Text(const PortResult& r) const override {
        return Texts::CliConstantsWritten(r.port, assignments_.join(QStringLiteral(", ")));
    }

private:
    QStringList assignments_;
    ConstantsChange change_;
    bool force_;
};

} // namespace

std::unique_ptr<PanelCommand> MakeInfoCommand(const CliArguments&) {
    return std::make_unique<InfoCommand>();
}

std::unique_ptr<PanelCommand> MakeFlashCommand(const CliArguments& args) {
    return std::make_unique<FlashCommand>(ReadImage(args.operands.first(), args.force));
}

std::unique_ptr<PanelCommand> MakeUploadCommand(const CliArguments& args) {
    std::vector<UploadCommand::File> files;
    for (const QString& path : args.operands) {
        UploadCommand::File f{QFileInfo(path).absoluteFilePath(),
                              ReadForPanel(path, MaxStoreSize, UploadRefusalText(UploadRefusal::urTooLarge))};
        // A file of no known type is refused before any port is opened; a second copy needs the panel.
        if (const QStringList doubts = UploadDoubts(f.path, f.contents, {}); !doubts.isEmpty() && !args.force)
            throw UsageError(doubts.join(QStringLiteral("; ")) + Texts::UploadForceHint());
        files.push_back(std::move(f));
    }
    return std::make_unique<UploadCommand>(std::move(files), args.keepPlans, args.force);
}

std::unique_ptr<PanelCommand> MakeRemoveCommand(const CliArguments& args) {
    return std::make_unique<RemoveCommand>(ParseFileNumbers(args.operands), args.keepPlans);
}

std::unique_ptr<PanelCommand> MakeEraseCommand(const CliArguments& args) {
    return std::make_unique<EraseCommand>(args.keepPlans);
}

std::unique_ptr<PanelCommand> MakeConstantsSetCommand(const CliArguments& args) {
    return std::make_unique<ConstantsSetCommand>(args.operands, args.force);
}

QList<int> ParseFileNumbers(const QStringList& operands) {
    QList<int> numbers;
    for (const QString& s : operands) {
        bool ok = false;
        const int n = s.toInt(&ok);
        if (!ok || n < 1 || n > MaxFiles)
            throw UsageError(Texts::CliNotFileNumber(s, MaxFiles));
        if (!numbers.contains(n))
            numbers << n;
    }
    // Highest first: removing a file renumbers only the files behind it.
    std::sort(numbers.begin(), numbers.end(), std::greater<>());
    return numbers;
}
