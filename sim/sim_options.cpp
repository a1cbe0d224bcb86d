// Command line of the simulated modem: every option is checked, anything doubtful is refused.
#include "sim/sim_options.h"

#include <functional>
#include <map>
#include <type_traits>

namespace {

// Reads the whole text as a decimal number and takes it only within lo..hi, both ends included.
// Text that isn't a number or overflows 64 bits clears ok, so it is refused before the bounds
// matter. On refusal *out keeps its old value. With the bounds of --capacity, "65535" passes and
// "65536" parses but is refused.
bool ToInt(const QString& text, std::int64_t lo, std::int64_t hi, std::int64_t* out) {
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// Accepts 0 to 1 inclusive and leaves *out alone on refusal.
bool ToProbability(const QString& text, double* out) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !(v >= 0.0 && v <= 1.0))
        return false;
    *out = v;
    return true;
}

} // namespace

// The defaults named here (20, 16384, 1500) are typed out by hand and repeat the initial values in
// SimOptions, and the option names repeat the two tables in ParseSimOptions; a change to one has
// to be made in the others too.
QString SimUsage() {
    return QStringLiteral(
        "Usage: modem-sim [options]\n"
        "Simulated panel modem on a pseudo-terminal; prints the slave's path as its first line.\n"
        "  --link PATH          also make PATH a symbolic link to the slave\n"
        "  --poll-ms N          Poll period while the host sends nothing (default 20)\n"
        "  --capacity N         file store size in bytes, at most 65535 (default 16384)\n"
        "  --empty              start with no files, zero constants and zeroed program memory\n"
        "  --state FILE         load the modem's memory from FILE (if it exists), save it there at exit\n"
        "  --stats FILE         write the run's statistics to FILE as JSON at exit\n"
        "  --state-b FILE       a second panel, B, that a moved cable reaches: its memory is loaded from "
        "FILE\n"
        "                       (if it exists) and saved there at exit; without FILE, or while it does not\n"
        "                       exist, B is another demo panel (another identifier, other files)\n"
        "  --swap-after N       move the cable to the other panel after N commands carried out (once);\n"
        "                       SIGUSR1 moves it at any moment, each move to the other panel of the two\n"
        "  --swap-gap MS        how long a move leaves the line silent: no Poll, and what the host sends is\n"
        "                       lost, as are its frames the first panel had not taken in (default 1500)\n"
        "  --seed N             seed of the fault injection\n"
        "  --drop P             probability that a reply is not sent\n"
        "  --corrupt P          probability that one byte of an outgoing frame is flipped\n"
        "  --noise P            probability of random bytes before a Poll\n"
        "  --lose-host P        probability that a host frame arrives damaged and is ignored\n"
        "  --cross P            probability that a Poll goes out just before a host frame is taken in\n"
        "  --burst P            probability that a Poll goes out as 2 to 4 Polls back to back\n"
        "  --stall P            probability that a host frame is taken only after a stall of 20 to 80 ms,\n"
        "                       while Polls go on at their period; the frames behind it wait their turn\n"
        "  --pileup P           probability that a Poll is followed by 2 to 4 more, a few milliseconds "
        "apart\n"
        "                       (each read on its own), with any host frame taken only after the last\n"
        "  --dribble            write every byte on its own with short gaps\n"
        "  --silent-after N     stop polling after N commands\n"
        "  --verify-fail OFFSET VerifyProgram at OFFSET always reports a mismatch\n"
        "  --verify-constants-fail  VerifyConstants always reports a mismatch\n"
        "  --files N            start with N generated year plans (0..255) instead of the demo files\n"
        "  --hangup-after N     close the line after N commands and exit\n"
        "  --pace BAUD          each byte, both ways, takes its time on an 8O1 line of BAUD\n"
        "  --pace-sleep         with --pace: sleep instead of spinning the last microseconds of each wait;\n"
        "                       bytes leave in small bursts at the same rate, and a processor is not kept\n"
        "                       busy per modem (several modems on a machine with few processors)\n"
        "  --trace              one line per frame on stderr\n"
        "  --replay FILE        play back the modem side of a traffic trace recorded by the configurator:\n"
        "                       each recorded chunk goes out once the host has sent the frames before it,\n"
        "                       and no sooner than its recorded gap; no panel is simulated (--state is\n"
        "                       neither read nor written) and no faults are injected\n"
        "  --replay-fast        with --replay: send each chunk as soon as its turn comes, without the gaps\n"
        "  --help               this text\n");
}

// Looks each argument up in one of two tables: flags, which set a bool, and valued options, whose
// entry both checks the text and stores it in o. The first bad argument ends parsing with a reason
// in *error, and the half-filled o is dropped. Rules between options are checked only after the
// loop, so their order on the command line doesn't matter. An option given twice keeps its last
// value. --help only sets its flag here; the remaining arguments are still checked.
std::optional<SimOptions> ParseSimOptions(const QStringList& args, QString* error) {
    SimOptions o;
    // Makes a setter for a plain number field. The inner lambda copies the pointer and the bounds,
    // as it outlives this call inside the table. The bounds must fit the target's type, because
    // the cast after ToInt narrows without a check: 100'000'000 for --pace still fits an int.
    auto integer = [](auto* target, std::int64_t lo, std::int64_t hi) {
        return [=](const QString& v) {
            std::int64_t n = 0;
            if (!ToInt(v, lo, hi, &n))
                return false;
            *target = static_cast<std::remove_reference_t<decltype(*target)>>(n);
            return true;
        };
    };
    // Like integer, but for std::optional fields, casting to the type held inside. Any accepted
    // value engages the optional, zero included, so "--silent-after 0" differs from leaving the
    // option out.
    auto optionalInt = [](auto* target, std::int64_t lo, std::int64_t hi) {
        return [=](const QString& v) {
            std::int64_t n = 0;
            if (!ToInt(v, lo, hi, &n))
                return false;
            *target = static_cast<typename std::remove_reference_t<decltype(*target)>::value_type>(n);
            return true;
        };
    };
    auto probability = [](double* target) {
        return [=](const QString& v) { return ToProbability(v, target); };
    };
    // Stores before it checks: an empty path ends up in the field, but returning false makes the
    // whole parse fail, so that value never reaches the caller.
    auto path = [](QString* target) {
        return [=](const QString& v) {
            *target = v;
            return !v.isEmpty();
        };
    };
    // The std::function type lets setters of different lambda types share one table. They hold
    // pointers or references into the local o, so they must not be kept beyond this function.
    const std::map<QString, std::function<bool(const QString&)>> valued{
        {"--link", path(&o.link)},
        {"--state", path(&o.state)},
        {"--stats", path(&o.stats)},
        {"--state-b", path(&o.stateB)},
        {"--replay", path(&o.replay)},
        {"--poll-ms", integer(&o.pollMs, 1, 3'600'000)},
        {"--capacity", integer(&o.capacity, 0, 65535)},
        {"--seed",
         [&o](const QString& v) {
             bool ok = false;
             // Parsed here and not through ToInt, whose limits are signed: a seed may use all 64
             // bits, up to 18446744073709551615.
             o.seed = v.toULongLong(&ok);
             return ok;
         }},
        {"--drop", probability(&o.drop)},
        {"--corrupt", probability(&o.corrupt)},
        {"--noise", probability(&o.noise)},
        {"--lose-host", probability(&o.loseHost)},
        {"--cross", probability(&o.cross)},
        {"--burst", probability(&o.burst)},
        {"--stall", probability(&o.stall)},
        {"--pileup", probability(&o.pileup)},
        {"--silent-after", optionalInt(&o.silentAfter, 0, INT64_MAX)},
        {"--hangup-after", optionalInt(&o.hangupAfter, 0, INT64_MAX)},
        {"--verify-fail", optionalInt(&o.verifyFail, 0, 65535)},
        {"--files", optionalInt(&o.files, 0, 255)},
        {"--pace", integer(&o.paceBaud, 1, 100'000'000)},
        {"--swap-after", optionalInt(&o.swapAfter, 1, INT64_MAX)},
        {"--swap-gap", integer(&o.swapGapMs, 0, 3'600'000)},
    };
    // Kept apart from the valued options because a name found here must not consume the argument
    // after it.
    const std::map<QString, bool*> flags{{"--empty", &o.empty},
                                         {"--verify-constants-fail", &o.verifyConstantsFail},
                                         {"--dribble", &o.dribble},
                                         {"--trace", &o.trace},
                                         {"--replay-fast", &o.replayFast},
                                         {"--pace-sleep", &o.paceSleep},
                                         {"--help", &o.help}};

    for (qsizetype i = 0; i < args.size(); ++i) {
        QString name = args[i];
        std::optional<QString> value;
        // Splits at the first '=' only, so a value may hold more of them: "--link=a=b" gives the
        // name --link and the value "a=b". An argument that doesn't start with "--" is left whole.
        // "--poll-ms=" gives an empty value, not a missing one, and the setter refuses it.
        if (const qsizetype eq = name.indexOf('='); name.startsWith("--") && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
        }
        // A flag written with a value, such as "--empty=1", doesn't match here; it goes on to the
        // valued table, isn't found there and is reported as an unknown option.
        if (const auto f = flags.find(name); f != flags.end() && !value) {
            *f->second = true;
            continue;
        }
        const auto v = valued.find(name);
        if (v == valued.end()) {
            *error = QStringLiteral("unknown option: %1").arg(args[i]);
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value").arg(name);
                return std::nullopt;
            }
            // Takes the next argument as it stands, whatever it begins with, and moves i on so the
            // loop doesn't read it again as an option. From here args[i] may be the value, which
            // is why the message below uses name.
            value = args[++i];
        }
        if (!v->second(*value)) {
            *error = QStringLiteral("bad value for %1: %2").arg(name, *value);
            return std::nullopt;
        }
    }
    // Zero can only mean that --pace was not given, as its setter accepts nothing below 1.
    if (o.paceSleep && o.paceBaud == 0) {
        *error = QStringLiteral("--pace-sleep needs --pace");
        return std::nullopt;
    }
    // Both files are saved at exit, so with one path the memory of one panel would overwrite the
    // other's. The empty test lets through the usual case where neither option is given.
    if (!o.stateB.isEmpty() && o.stateB == o.state) {
        *error = QStringLiteral("--state-b names the same file as --state");
        return std::nullopt;
    }
    if (o.replayFast && o.replay.isEmpty()) {
        *error = QStringLiteral("--replay-fast needs --replay");
        return std::nullopt;
    }
    // A replay sends what was recorded and nothing else: a fault or a panel of its own would make it
    // another conversation.
    const bool shaped = o.drop > 0 || o.corrupt > 0 || o.noise > 0 || o.loseHost > 0 || o.cross > 0 ||
                        o.burst > 0 || o.stall > 0 || o.pileup > 0 || o.dribble || o.silentAfter ||
                        o.hangupAfter || o.verifyFail || o.verifyConstantsFail || o.files || o.empty ||
                        o.paceBaud > 0 || !o.stateB.isEmpty() || o.swapAfter;
    // The numbers count by value and the optionals by being set: "--drop 0" is accepted with
    // --replay, while "--silent-after 0" is refused. Options absent from shaped, such as --link,
    // --stats, --trace, --seed and --state, may accompany a replay. A new option that alters what
    // the modem sends belongs in shaped too.
    if (!o.replay.isEmpty() && shaped) {
        *error = QStringLiteral("--replay takes no fault, pacing or panel options");
        return std::nullopt;
    }
    return o;
}
