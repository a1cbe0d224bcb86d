// Parsing of the global options (anywhere on the line, up to "--"), the command and its operand count.
#include "cli/cli_arguments.h"

#include "texts/user_texts.h"

#include <algorithm>
#include <functional>

namespace {

// A store holds at most 255 files, numbered from 1 as the window's table shows them.
constexpr int MaxFileNumber = 255;

struct CommandForm {
    QString name;
    CliCommand command;
    int minOperands;
    int maxOperands; // -1: any number
};

const CommandForm Commands[] = {
    {QStringLiteral("ports"), CliCommand::Ports, 0, 0},
    {QStringLiteral("info"), CliCommand::Info, 0, 0},
    {QStringLiteral("flash"), CliCommand::Flash, 1, 1},
    {QStringLiteral("upload"), CliCommand::Upload, 1, -1},
    {QStringLiteral("remove"), CliCommand::Remove, 1, -1},
    {QStringLiteral("erase"), CliCommand::Erase, 0, 0},
};

QString Quoted(const QString& s) {
    return QStringLiteral("«%1»").arg(s);
}

} // namespace

CliArguments ParseCliArguments(const QStringList& args) {
    CliArguments a;
    QStringList words;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            words << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("--port") || arg == QLatin1String("-p") ||
                   arg.startsWith(QLatin1String("--port="))) {
            QString name;
            if (arg.startsWith(QLatin1String("--port="))) {
                name = arg.mid(7);
            } else {
                if (i + 1 >= args.size())
                    throw UsageError(QStringLiteral("после %1 нужно имя порта").arg(arg));
                name = args[++i];
            }
            if (name.isEmpty())
                throw UsageError(QStringLiteral("пустое имя порта"));
            if (a.ports.contains(name))
                throw UsageError(QStringLiteral("порт %1 указан дважды").arg(name));
            a.ports << name;
        } else if (arg == QLatin1String("--json")) {
            a.json = true;
        } else if (arg == QLatin1String("--quiet") || arg == QLatin1String("-q")) {
            a.quiet = true;
        } else if (arg == QLatin1String("--verbose") || arg == QLatin1String("-v")) {
            a.verbose = true;
        } else if (arg == QLatin1String("--yes") || arg == QLatin1String("-y")) {
            a.yes = true;
        } else if (arg == QLatin1String("--watch")) {
            a.watch = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            a.help = true;
        } else if (arg == QLatin1String("--version")) {
            a.version = true;
        } else if (ParseServiceOption(args, i, a.service)) {
        } else {
            throw UsageError(QStringLiteral("неизвестный ключ %1").arg(Quoted(arg)));
        }
    }
    if (a.help || a.version)
        return a;
    if (words.isEmpty())
        throw UsageError(
            QStringLiteral("не задана команда (ports, info, flash, upload, remove, erase, constants set)"));

    const QString name = words.takeFirst();
    if (name == QLatin1String("constants")) {
        if (words.isEmpty() || words.first() != QLatin1String("set"))
            throw UsageError(QStringLiteral("ожидается «constants set КЛЮЧ=ЗНАЧЕНИЕ...»"));
        words.removeFirst();
        if (words.isEmpty())
            throw UsageError(QStringLiteral("constants set: не задано ни одного КЛЮЧ=ЗНАЧЕНИЕ"));
        if (a.watch)
            throw UsageError(Texts::WatchOnlyWithPorts());
        a.command = CliCommand::ConstantsSet;
        a.operands = words;
        CheckServiceArguments(a);
        return a;
    }
    if (const std::optional<CliCommand> service = ServiceCommandNamed(name)) {
        a.command = *service;
        a.operands = words;
        CheckServiceArguments(a);
        return a;
    }
    const auto form = std::find_if(std::begin(Commands), std::end(Commands),
                                   [&](const CommandForm& f) { return f.name == name; });
    if (form == std::end(Commands))
        throw UsageError(QStringLiteral("неизвестная команда %1").arg(Quoted(name)));
    if (words.size() < form->minOperands)
        throw UsageError(form->command == CliCommand::Flash
                             ? QStringLiteral("flash: не задан файл прошивки")
                             : QStringLiteral("%1: не заданы аргументы").arg(name));
    if (form->maxOperands >= 0 && words.size() > form->maxOperands)
        throw UsageError(
            QStringLiteral("%1: лишний аргумент %2").arg(name, Quoted(words[form->maxOperands])));
    if (form->command == CliCommand::Erase && !a.yes)
        throw UsageError(
            QStringLiteral("erase удаляет все файлы из памяти пульта: подтвердите ключом --yes"));
    a.command = form->command;
    a.operands = words;
    if (a.watch && a.command != CliCommand::Ports)
        throw UsageError(Texts::WatchOnlyWithPorts());
    if (a.watch && !a.ports.isEmpty())
        throw UsageError(Texts::WatchTakesNoPort());
    if (a.command == CliCommand::Remove)
        ParseFileNumbers(a.operands); // only to refuse a bad number before any port is opened
    CheckServiceArguments(a);
    return a;
}

QList<int> ParseFileNumbers(const QStringList& operands) {
    QList<int> numbers;
    for (const QString& s : operands) {
        bool ok = false;
        const int n = s.toInt(&ok);
        if (!ok || n < 1 || n > MaxFileNumber)
            throw UsageError(
                QStringLiteral("remove: %1 не номер файла (1..%2)").arg(Quoted(s)).arg(MaxFileNumber));
        if (!numbers.contains(n))
            numbers << n;
    }
    // Highest first: removing a file renumbers only the files behind it.
    std::sort(numbers.begin(), numbers.end(), std::greater<>());
    return numbers;
}

QString CliUsage() {
    return QStringLiteral("Использование: ostrand-cli [--port ИМЯ]... [--json] [--quiet] [--verbose] КОМАНДА "
                          "[АРГУМЕНТЫ]\n"
                          "Командная строка конфигуратора GPS-модемов.\n"
                          "\n"
                          "Команды:\n") +
           Texts::CliPortsCommand() +
           QStringLiteral(
               "  info                        файлы пульта, свободное место и константы\n"
               "  flash ОБРАЗ                 прошивка основной программы (запись, верификация) и "
               "обновление\n"
               "  upload ФАЙЛ...              добавление файлов, по одному за операцию, по порядку\n"
               "  remove НОМЕР...             удаление файлов по номерам таблицы окна (с 1)\n"
               "  erase --yes                 удаление всех файлов\n"
               "  constants set КЛЮЧ=ЗНАЧЕНИЕ...\n"
               "                              запись констант; ключи: identifier, correction (-128..127),\n"
               "                              tz-offset (минуты, -32768..32767), daylight (0 Нет, 1 Есть),\n"
               "                              plan1, plan2 (номер файла или none); остальные не меняются\n") +
           Texts::CliServiceCommands() +
           QStringLiteral(
               "\n"
               "Ключи:\n"
               "  -p, --port ИМЯ   порт модема (можно несколько: команда выполняется на всех сразу);\n"
               "                   без него - порт, выбранный в окне конфигуратора\n"
               "  --json           результат одним документом JSON на stdout\n"
               "  -q, --quiet      без индикатора хода операции\n"
               "  -v, --verbose    журнал связи на stderr\n"
               "  -y, --yes        подтверждение для erase\n") +
           Texts::CliWatchOption() + Texts::CliServiceOptions() +
           QStringLiteral("  -h, --help       эта справка\n"
                          "  --version        версия программы\n"
                          "\n"
                          "Коды завершения: 0 успешно; 1 операция не удалась; 2 ошибка в аргументах;\n"
                          "3 порт не открывается; 4 модем молчит.\n");
}
