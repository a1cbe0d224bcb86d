// Every value from the register is escaped: identifiers and file names come from panels and other PCs.
// Each cell carries the value it sorts by (UTC time, a number, or its text), so sorting needs no parsing.
// A page opened with "#sort=N" (or "#sort=-N", descending) clicks column N's heading itself: how a test
// or a bookmark asks for an order.
#include "register/register_page.h"

#include "texts/register_texts.h"

#include <QSaveFile>

namespace {

// Builds one HTML string from the panel list and the histories, and writes finished bytes to disk.
// RegisterPage puts the style in the head, then a table with one row per panel, then one history
// section per panel, and the script last. Cell and SortTime give the panel cells the data-sort
// values that the script reads back when a heading is clicked, so C++ and script must agree on
// column order and on which columns are numbers. WriteReportFile knows nothing of the page and
// takes whatever bytes it is given.
const char* const Style = R"(
body { font: 14px/1.4 "DejaVu Sans", Arial, sans-serif; margin: 24px; color: #1d2733; background: #fff; }
h1 { font-size: 22px; margin: 0 0 4px; }
h2 { font-size: 18px; margin: 32px 0 8px; }
h3 { font-size: 15px; margin: 20px 0 6px; }
.made { color: #5b6673; margin: 0 0 12px; }
input[type=search] { font: inherit; padding: 4px 8px; width: 320px; margin-bottom: 10px; }
table { border-collapse: collapse; }
th, td { border: 1px solid #d0d6dd; padding: 4px 8px; text-align: left; vertical-align: top; }
#panels th { background: #e9eef3; cursor: pointer; user-select: none; white-space: nowrap; }
#panels th.asc::after { content: " \25B2"; }
#panels th.desc::after { content: " \25BC"; }
#panels tbody tr:nth-child(even) { background: #f6f8fa; }
td.num { text-align: right; }
.history td { font-size: 13px; }
.failed { color: #a31515; }
.changes { margin: 0; padding-left: 16px; }
)";

// Numbers that do not parse, such as an empty data-sort, go last in both directions, because those
// returns come before the direction is applied. Sorting moves the existing rows, so rows hidden by
// the filter stay hidden. A first click sorts ascending and a second descending, which is why
// "#sort=-1" clicks heading 1 twice; columns count from 0.
const char* const Script = R"(
(function () {
  var table = document.getElementById('panels');
  var heads = table.tHead.rows[0].cells;
  var body = table.tBodies[0];
  function key(row, col, number) {
    var v = row.cells[col].getAttribute('data-sort');
    return number ? parseFloat(v) : v;
  }
  function sortBy(col, dir) {
    var number = heads[col].getAttribute('data-type') === 'number';
    var rows = Array.prototype.slice.call(body.rows);
    rows.sort(function (a, b) {
      var x = key(a, col, number), y = key(b, col, number);
      if (number && isNaN(x)) return isNaN(y) ? 0 : 1;
      if (number && isNaN(y)) return -1;
      var c = number ? x - y : x.localeCompare(y, 'ru');
      return dir === 'asc' ? c : -c;
    });
    rows.forEach(function (r) { body.appendChild(r); });
    for (var i = 0; i < heads.length; i++) heads[i].className = i === col ? dir : '';
    table.setAttribute('data-sorted', col + ':' + dir);
  }
  Array.prototype.forEach.call(heads, function (th, col) {
    th.addEventListener('click', function () { sortBy(col, th.className === 'asc' ? 'desc' : 'asc'); });
  });
  document.getElementById('filter').addEventListener('input', function (e) {
    var text = e.target.value.toLowerCase();
    Array.prototype.forEach.call(body.rows, function (r) {
      r.style.display = r.textContent.toLowerCase().indexOf(text) < 0 ? 'none' : '';
    });
  });
  var asked = /^#sort=(-?)(\d+)$/.exec(location.hash);
  if (asked && heads[+asked[2]]) {
    heads[+asked[2]].click();
    if (asked[1]) heads[+asked[2]].click();
  }
})();
)";

// Escapes <, >, & and the double quote but not the single quote, so an attribute filled through it
// must stand in double quotes.
QString E(const QString& s) {
    return s.toHtmlEscaped();
}

// The three values go into one arg() call, which replaces the markers in a single pass: a file
// name holding "%1" is shown as it is. Chained calls would fill it in again.
QString Cell(const QString& text, const QString& sortBy, bool number = false) {
    return QStringLiteral("<td%1 data-sort=\"%2\">%3</td>")
        .arg(number ? QStringLiteral(" class=\"num\"") : QString(), E(sortBy), E(text));
}

// UTC in ISO form with milliseconds has a fixed width, so comparing it as text gives the order in
// time. An invalid time gives an empty text, which comes first when ascending.
QString SortTime(const QDateTime& t) {
    return t.isValid() ? t.toUTC().toString(Qt::ISODateWithMs) : QString();
}

} // namespace

// Rows and sections follow the order of `panels`. The page declares UTF-8, so the caller has to
// encode the returned text that way.
QString RegisterPage(const QList<PanelSummary>& panels, const QHash<QString, QList<HistoryEntry>>& histories,
                     const QDateTime& made) {
    const QString title = Texts::RegisterPageTitle();
    QString html =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width\">\n<title>%1</title>\n"
                       "<style>%2</style>\n</head>\n<body>\n<h1>%1</h1>\n")
            .arg(E(title), QString::fromUtf8(Style));
    html += QStringLiteral("<p class=\"made\">%1</p>\n")
                .arg(E(Texts::RegisterPageMade(
                    made.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), int(panels.size()))));
    html += QStringLiteral("<input id=\"filter\" type=\"search\" placeholder=\"%1\">\n")
                .arg(E(Texts::RegisterPageFilter()));

    // Columns whose order is by number: files and free space.
    const QStringList names = PanelColumnNames();
    html += QStringLiteral("<table id=\"panels\">\n<thead><tr>");
    // Counted from 0, columns 5, 6 and 7 are files, free space and the line's speed. These numbers
    // must follow the order of the cells added below; a column moved without them would be sorted
    // as text.
    for (qsizetype i = 0; i < names.size(); ++i)
        html += QStringLiteral("<th%1>%2</th>")
                    .arg(i == 5 || i == 6 || i == 7 ? QStringLiteral(" data-type=\"number\"") : QString(),
                         E(names[i]));
    html += QStringLiteral("</tr></thead>\n<tbody>\n");
    for (qsizetype n = 0; n < panels.size(); ++n) {
        const PanelSummary& p = panels[n];
        const PanelCells c = CellsOf(p);
        // The speed may be null or absent. The cell then gets an empty sort value and goes last,
        // where a zero would rank it as the slowest line.
        const QJsonValue speed = p.line.value(QStringLiteral("speed"));
        html += QStringLiteral("<tr>");
        // The link target is the panel's position plus one, so the first row points to "panel-1".
        // The section loop below numbers the same list in the same way, and both must change
        // together.
        html += QStringLiteral("<td data-sort=\"%1\"><a href=\"#panel-%2\">%1</a></td>")
                    .arg(E(c.identifier), QString::number(n + 1));
        html += Cell(c.lastSeen, SortTime(p.lastAt));
        html += Cell(c.where, c.where);
        html += Cell(c.firmware, c.firmware);
        html += Cell(c.plans, c.plans);
        // A panel without a known state sorts as empty, not as one with 0 files.
        html += Cell(c.files, p.state ? QString::number(p.state->files.size()) : QString(), true);
        html += Cell(c.free, p.state ? QString::number(p.state->freeBytes) : QString(), true);
        html += Cell(c.line, speed.isDouble() ? QString::number(speed.toDouble()) : QString(), true);
        html += Cell(c.backup, SortTime(p.backupAt));
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody>\n</table>\n<h2>%1</h2>\n").arg(E(Texts::RegisterPageHistories()));

    for (qsizetype n = 0; n < panels.size(); ++n) {
        const PanelSummary& p = panels[n];
        html += QStringLiteral("<section id=\"panel-%1\" class=\"history\">\n<h3>%2</h3>\n<table>\n")
                    .arg(QString::number(n + 1), E(CellsOf(p).identifier));
        // A key without a history gives an empty list, so the section is still written and the
        // link from the table still lands.
        for (const HistoryEntry& h : histories.value(p.key)) {
            QString changes;
            // `changes` collects finished markup: each item is escaped here, and the list is
            // inserted below without escaping, which would show its tags as text.
            for (const QString& c : h.changes)
                changes += QStringLiteral("<li>%1</li>").arg(E(c.trimmed()));
            if (!h.backup.isEmpty())
                changes += QStringLiteral("<li>%1</li>").arg(E(Texts::HistoryBackup(h.backup)));
            html += QStringLiteral("<tr%1><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td><ul "
                                   "class=\"changes\">%6</ul></td></tr>\n")
                        .arg(h.failed ? QStringLiteral(" class=\"failed\"") : QString(), E(h.when),
                             E(h.where), E(h.what), E(h.ending), changes);
        }
        html += QStringLiteral("</table>\n</section>\n");
    }
    // The script comes after the tables because it looks them up as soon as it runs. It goes in
    // unescaped, so it must not contain a closing script tag.
    html += QStringLiteral("<script>%1</script>\n</body>\n</html>\n").arg(QString::fromUtf8(Script));
    return html;
}

bool WriteReportFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // The order matters: QSaveFile writes to a temporary file and only commit() puts it in place
    // of the old one. After a short write commit() is skipped, so the earlier file stays as it
    // was. `error` must not be null.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
