#include "report/pdf/ReportPdf.h"

#include "util/Identity.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace report::pdf {

namespace {

// A QGuiApplication for as long as the PDF is made, when the caller has none; ended with it,
// so that the font database lets go of what it holds. Without XDG_RUNTIME_DIR (a service, a
// superuser's shell) Qt would make a runtime folder of its own and warn on standard error, the
// stream scripts read: the application gets a private one (mode 0700) in the temporary folder
// instead, removed with it.
class Application {
public:
    Application() {
        if (QGuiApplication::instance() != nullptr) {
            return;
        }
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            m_runtime = std::make_unique<QTemporaryDir>();
            if (m_runtime->isValid() &&
                QFile::setPermissions(m_runtime->path(), QFileDevice::ReadOwner |
                                                             QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner)) {
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
            } else {
                m_runtime.reset();
            }
        }
        static int argc = 1;
        static char name[] = "tessaron-cli";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<QGuiApplication>(argc, argv);
    }
    ~Application() {
        m_application.reset();
        if (m_runtime) {
            qunsetenv("XDG_RUNTIME_DIR");
        }
    }
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

private:
    std::unique_ptr<QTemporaryDir> m_runtime; // outlives the application
    std::unique_ptr<QGuiApplication> m_application;
};

constexpr int kDpi = 300;
constexpr qreal kPageWidthMm = 297; // A4 landscape
constexpr qreal kPageHeightMm = 210;
constexpr qreal kMarginMm = 15;
// A table of at most this many rows is kept on one page (all the small tables of the report).
constexpr std::size_t kKeptRows = 12;

qreal pt(qreal points) {
    return points * kDpi / 72.0;
}
qreal mm(qreal millimetres) {
    return millimetres * kDpi / 25.4;
}

QString qs(const std::string& text) {
    // displayText: the document's texts go in as plain text, never as markup; a line break
    // stays one within its cell
    QString shown = QString::fromStdString(displayText(text));
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return shown;
}

// A text broken into lines at a width, in one or more blocks one under the other (a cell's
// value and its note): what is drawn, measured once.
class Text {
public:
    struct Line {
        std::size_t block;
        int index;
        qreal top; // from the top of the text
        qreal height;
    };

    void add(const QString& text, const QFont& font, const QColor& colour, qreal width, bool wrap,
             QPaintDevice* device) {
        auto layout = std::make_unique<QTextLayout>(text, font, device);
        QTextOption option;
        option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, m_height));
            m_lines.push_back({m_blocks.size(), line.lineNumber(), m_height, line.height()});
            m_height += line.height();
        }
        layout->endLayout();
        m_blocks.push_back({std::move(layout), colour});
    }

    qreal height() const { return m_height; }
    const std::vector<Line>& lines() const { return m_lines; }

    // Lines [first, last) with the top of `first` at `at`.
    void draw(QPainter& painter, QPointF at, std::size_t first, std::size_t last) const {
        if (first >= last) {
            return;
        }
        const qreal top = m_lines[first].top;
        for (std::size_t i = first; i < last; ++i) {
            const Line& l = m_lines[i];
            const Block& b = m_blocks[l.block];
            const QTextLine line = b.layout->lineAt(l.index);
            painter.setPen(b.colour);
            line.draw(&painter, at + QPointF(0, l.top - top - line.y()));
        }
    }

private:
    struct Block {
        std::unique_ptr<QTextLayout> layout;
        QColor colour;
    };
    std::vector<Block> m_blocks;
    std::vector<Line> m_lines;
    qreal m_height = 0;
};

struct Row {
    std::vector<Text> cells;
    std::vector<bool> marked; // a cell with a note
    qreal height = 0;
};

// A heading, a paragraph or a table, laid out: a heading or a paragraph is a row of one cell
// without borders.
struct Item {
    bool bordered = false;
    bool keep = false; // all on one page where it fits
    qreal x = 0;
    std::vector<qreal> widths;
    std::optional<Row> header;
    std::vector<Row> rows;
    qreal before = 0; // space above, but at the top of a page
    qreal after = 0;
    bool withNext = false; // a heading: on the page where what follows it starts

    qreal fullHeight() const {
        qreal h = header ? header->height : 0;
        for (const Row& r : rows) {
            h += r.height;
        }
        return h;
    }
};

// One row, or the part of a row taller than a page that one page holds, placed on a page:
// for each cell the lines [first, last) drawn there.
struct Placed {
    const Item* item;
    const Row* row;
    bool header;
    qreal y;
    qreal height;
    std::vector<std::pair<std::size_t, std::size_t>> lines;
};

using Page = std::vector<Placed>;

class Layout {
public:
    explicit Layout(QPaintDevice* device) : m_device(device) {
        QFont base(QStringLiteral("DejaVu Sans"));
        // Any letter spacing turns off the ligatures of scripts that need none ("ff" would come
        // out of the PDF as one character, and a search for "Off" would not find it); joining
        // scripts are still shaped.
        base.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
        m_body = sized(base, 9);
        m_cell = sized(base, 7);
        m_headerCell = m_cell;
        m_headerCell.setWeight(QFont::Bold);
        m_digest = m_cell;
        m_digest.setFamilies({QStringLiteral("DejaVu Sans Mono")});
        m_digest.setFixedPitch(true);
        m_footer = sized(base, 7);
        m_noteFont = m_cell;
        m_noteFont.setItalic(true);
    }

    void title(const std::string& text) { heading(text, 16, 0); }
    void heading(const std::string& text, qreal points, qreal before) {
        QFont f = sized(m_body, points);
        f.setWeight(QFont::Bold);
        Item item = paragraph(qs(text), f, Qt::black);
        item.before = pt(before);
        item.after = pt(points / 3);
        item.withNext = true;
        m_items.push_back(std::move(item));
    }

    void problems(const Report& report) {
        const QColor red(0xCC, 0, 0);
        QFont bold = m_body;
        bold.setWeight(QFont::Bold);
        Item head = paragraph(qs(report.problemsHeading), bold, red);
        head.before = pt(4);
        head.after = pt(2);
        head.withNext = true;
        m_items.push_back(std::move(head));
        for (const std::string& p : report.problems) {
            Item item = paragraph(QStringLiteral("\u2022 ") + qs(p), m_body, red);
            item.x = pt(10);
            item.after = pt(2);
            m_items.push_back(std::move(item));
        }
        m_items.back().after = pt(6);
    }

    void part(const Part& part, const std::string& deviceGets) {
        if (!part.heading.empty()) {
            heading(part.heading, 10, 10);
        }
        if (part.table.rows.empty()) {
            Item item = paragraph(qs(part.empty), m_body, Qt::black);
            item.after = pt(6);
            m_items.push_back(std::move(item));
            return;
        }
        m_items.push_back(table(part.table, deviceGets));
    }

    std::vector<Page> paginate() const {
        Paginator p{*this};
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            p.place(i);
        }
        return std::move(p.pages);
    }

    void draw(QPainter& painter, const Placed& placed) const {
        const Item& item = *placed.item;
        qreal x = left() + item.x;
        const qreal padding = item.bordered ? pt(2) : 0;
        for (std::size_t c = 0; c < item.widths.size(); ++c) {
            const QRectF cell(x, placed.y, item.widths[c], placed.height);
            if (item.bordered) {
                const bool marked = c < placed.row->marked.size() && placed.row->marked[c];
                if (placed.header || marked) {
                    painter.fillRect(cell, placed.header ? QColor(0xEE, 0xEE, 0xEE)
                                                         : QColor(0xFF, 0xF3, 0xC4));
                }
                painter.setPen(QPen(QColor(0x99, 0x99, 0x99), pt(0.5)));
                painter.drawRect(cell);
            }
            if (c < placed.row->cells.size()) {
                placed.row->cells[c].draw(painter, cell.topLeft() + QPointF(padding, padding),
                                          placed.lines[c].first, placed.lines[c].second);
            }
            x += item.widths[c];
        }
    }

    void footer(QPainter& painter, const Report& report, int page, int pages) const {
        const QFontMetricsF metrics(m_footer, m_device);
        const qreal y = mm(kPageHeightMm - kMarginMm) + mm(6) + metrics.ascent();
        const QString number =
            QString::fromStdString(displayText(pageOfPages(report, page, pages)));
        const qreal numberWidth = metrics.horizontalAdvance(number);
        const QString name = metrics.elidedText(qs(report.configuration), Qt::ElideMiddle,
                                                bodyWidth() - numberWidth - mm(10));
        painter.setFont(m_footer);
        painter.setPen(QColor(0x55, 0x55, 0x55));
        painter.drawText(QPointF(left(), y), name);
        painter.drawText(QPointF(left() + bodyWidth() - numberWidth, y), number);
    }

private:
    static QFont sized(QFont f, qreal points) {
        f.setPointSizeF(points);
        return f;
    }
    static qreal left() { return mm(kMarginMm); }
    static qreal bodyWidth() { return mm(kPageWidthMm - 2 * kMarginMm); }
    static qreal top() { return mm(kMarginMm); }
    static qreal bottom() { return mm(kPageHeightMm - kMarginMm); }

    Item paragraph(const QString& text, const QFont& font, const QColor& colour) const {
        Item item;
        item.widths = {bodyWidth() - pt(10)};
        Row row;
        row.cells.emplace_back();
        row.cells.back().add(text, font, colour, item.widths[0], true, m_device);
        row.height = row.cells.back().height();
        item.rows.push_back(std::move(row));
        return item;
    }

    // The widest a column's texts are unbroken, and the narrowest it can be without breaking
    // a word (a digest is never broken).
    struct Extent {
        qreal natural = 0;
        qreal least = 0;
        bool whole = false; // never broken
    };
    static void measure(Extent& e, const QString& text, const QFontMetricsF& metrics, bool whole) {
        qsizetype longest = 0;
        qsizetype longestLength = 0;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == QChar::LineSeparator) {
                e.natural =
                    std::max(e.natural, metrics.horizontalAdvance(text.mid(start, i - start)));
                start = i + 1;
            }
        }
        if (whole) {
            e.least = std::max(e.least, e.natural);
            e.whole = true;
            return;
        }
        start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i].isSpace()) {
                if (i - start > longestLength) {
                    longest = start;
                    longestLength = i - start;
                }
                start = i + 1;
            }
        }
        if (longestLength > 0) {
            e.least =
                std::max(e.least, metrics.horizontalAdvance(text.mid(longest, longestLength)));
        }
    }

    Item table(const Table& t, const std::string& deviceGets) const {
        const bool pairs = t.header.empty();
        std::size_t columns = t.header.size();
        for (const auto& r : t.rows) {
            columns = std::max(columns, r.size());
        }
        const qreal padding = pt(2);
        const auto fontOf = [&](std::size_t c, bool header) -> const QFont& {
            if (pairs) {
                return m_body;
            }
            if (header) {
                return m_headerCell;
            }
            return static_cast<int>(c) == t.digestColumn ? m_digest : m_cell;
        };
        // the texts, then the columns' widths from them
        std::vector<std::vector<QString>> texts;
        texts.reserve(t.rows.size() + 1);
        if (!pairs) {
            texts.emplace_back();
            for (const std::string& h : t.header) {
                texts.back().push_back(qs(h));
            }
        }
        for (const auto& r : t.rows) {
            texts.emplace_back();
            for (const std::string& cell : r) {
                texts.back().push_back(qs(cell));
            }
        }
        std::vector<Extent> extents(columns);
        for (std::size_t c = 0; c < columns; ++c) {
            const QFontMetricsF body(fontOf(c, false), m_device);
            const QFontMetricsF head(fontOf(c, true), m_device);
            const bool whole = static_cast<int>(c) == t.digestColumn;
            for (std::size_t r = 0; r < texts.size(); ++r) {
                if (c < texts[r].size()) {
                    const bool isHeader = !pairs && r == 0;
                    measure(extents[c], texts[r][c], isHeader ? head : body, whole && !isHeader);
                }
            }
        }
        for (const CellNote& n : t.notes) {
            if (n.column < columns) {
                measure(extents[n.column], qs(deviceGets + n.deviceGets),
                        QFontMetricsF(m_noteFont, m_device), false);
            }
        }

        Item item;
        item.bordered = true;
        item.keep = t.rows.size() <= kKeptRows;
        item.before = pt(4);
        item.after = pt(6);
        item.widths = columnWidths(extents, 2 * padding + pt(1), !pairs);

        const auto makeRow = [&](const std::vector<QString>& cells, bool header,
                                 std::size_t index) {
            Row row;
            row.cells.resize(columns);
            row.marked.resize(columns);
            for (std::size_t c = 0; c < columns; ++c) {
                const qreal width = item.widths[c] - 2 * padding;
                const bool wrap = header || static_cast<int>(c) != t.digestColumn;
                const QColor colour = pairs && c == 0 ? QColor(0x33, 0x33, 0x33) : Qt::black;
                row.cells[c].add(c < cells.size() ? cells[c] : QString(), fontOf(c, header), colour,
                                 width, wrap, m_device);
                if (const CellNote* note = header ? nullptr : t.noteAt(index, c)) {
                    row.cells[c].add(qs(deviceGets + note->deviceGets), m_noteFont,
                                     QColor(0x7A, 0x4B, 0x00), width, true, m_device);
                    row.marked[c] = true;
                }
                row.height = std::max(row.height, row.cells[c].height() + 2 * padding);
            }
            return row;
        };
        std::size_t r = 0;
        if (!pairs) {
            item.header = makeRow(texts[r++], true, 0);
        }
        item.rows.reserve(t.rows.size());
        for (std::size_t index = 0; r < texts.size(); ++r, ++index) {
            item.rows.push_back(makeRow(texts[r], false, index));
        }
        return item;
    }

    // Each column as wide as its widest text where the page allows; else each as wide as its
    // longest word, and what is left shared out as they would take more. No column's longest
    // word takes more than its share of the page, though: a word longer than that is broken
    // where the line ends (a digest never is). A table with a header row spans the page, as
    // its columns are many.
    static std::vector<qreal> columnWidths(std::vector<Extent> extents, qreal extra, bool spread) {
        const qreal available = bodyWidth();
        qreal unbroken = 0;
        std::size_t breakable = 0;
        for (const Extent& e : extents) {
            if (e.whole) {
                unbroken += e.least + extra;
            } else {
                ++breakable;
            }
        }
        if (breakable > 0) {
            const qreal share =
                std::max(available - unbroken, 0.0) / static_cast<qreal>(breakable) - extra;
            for (Extent& e : extents) {
                if (!e.whole) {
                    e.least = std::min(e.least, std::max(share, 0.0));
                }
            }
        }
        qreal natural = 0;
        qreal least = 0;
        for (const Extent& e : extents) {
            natural += e.natural + extra;
            least += e.least + extra;
        }
        std::vector<qreal> widths;
        for (const Extent& e : extents) {
            qreal w = e.natural + extra;
            if (natural > available) {
                w = least >= available
                        ? (e.least + extra) * available / least
                        : e.least + extra +
                              (e.natural - e.least) * (available - least) / (natural - least);
            } else if (spread && natural > 0) {
                w = (e.natural + extra) * available / natural;
            }
            widths.push_back(w);
        }
        return widths;
    }

    // Places the items on pages in order: a row is never split but where it is taller than a
    // page, a table that fits on a page is not split, a heading goes on with what follows it,
    // and a table that goes on over a page repeats its header row there.
    struct Paginator {
        const Layout& layout;
        std::vector<Page> pages{Page{}};
        qreal y = top();

        bool atTop() const { return pages.back().empty(); }
        void newPage() {
            pages.emplace_back();
            y = top();
        }

        // What must go on the page where item i starts.
        qreal startHeight(std::size_t i) const {
            const Item& item = layout.m_items[i];
            qreal h = item.before;
            if (item.keep && item.fullHeight() <= bottom() - top()) {
                h += item.fullHeight();
            } else {
                h += (item.header ? item.header->height : 0) +
                     (item.rows.empty() ? 0 : item.rows.front().height);
            }
            if (item.withNext && i + 1 < layout.m_items.size()) {
                h += item.after + startHeight(i + 1);
            }
            return h;
        }

        void whole(const Item& item, const Row& row, bool header) {
            Placed p{&item, &row, header, y, row.height, {}};
            for (const Text& cell : row.cells) {
                p.lines.emplace_back(0, cell.lines().size());
            }
            pages.back().push_back(std::move(p));
            y += row.height;
        }

        void place(std::size_t i) {
            const Item& item = layout.m_items[i];
            if (!atTop() && y + startHeight(i) > bottom()) {
                newPage();
            }
            if (!atTop()) {
                y += item.before;
            }
            if (item.header) {
                whole(item, *item.header, true);
            }
            for (const Row& row : item.rows) {
                if (y + row.height > bottom() && !(atTop() || onlyHeader(item))) {
                    newPage();
                    if (item.header) {
                        whole(item, *item.header, true);
                    }
                }
                if (y + row.height <= bottom()) {
                    whole(item, row, false);
                } else {
                    split(item, row);
                }
            }
            y += item.after;
        }

        // The page holds nothing but the header row of this table, just placed.
        bool onlyHeader(const Item& item) const {
            return pages.back().size() == 1 && pages.back().front().item == &item &&
                   pages.back().front().header;
        }

        // A row taller than a page: each cell goes on with its next lines on the next page.
        void split(const Item& item, const Row& row) {
            const qreal padding = item.bordered ? 2 * pt(2) : 0;
            std::vector<std::size_t> next(row.cells.size(), 0);
            for (;;) {
                Placed p{&item, &row, false, y, 0, {}};
                bool left = false;
                for (std::size_t c = 0; c < row.cells.size(); ++c) {
                    const auto& lines = row.cells[c].lines();
                    std::size_t last = next[c];
                    qreal used = 0;
                    while (
                        last < lines.size() &&
                        (last == next[c] || y + padding + used + lines[last].height <= bottom())) {
                        used += lines[last].height;
                        ++last;
                    }
                    p.lines.emplace_back(next[c], last);
                    p.height = std::max(p.height, used + padding);
                    next[c] = last;
                    left = left || last < lines.size();
                }
                pages.back().push_back(std::move(p));
                y += pages.back().back().height;
                if (!left) {
                    return;
                }
                newPage();
                if (item.header) {
                    whole(item, *item.header, true);
                }
            }
        }
    };

    QPaintDevice* m_device;
    QFont m_body;
    QFont m_cell;
    QFont m_headerCell;
    QFont m_digest;
    QFont m_footer;
    QFont m_noteFont;
    std::vector<Item> m_items;
};

} // namespace

util::Expected<std::string> reportPdf(const Report& report) {
    const Application application;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly)) {
            return util::Failure{buffer.errorString().toStdString()};
        }
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        writer.setResolution(kDpi);
        writer.setTitle(qs(report.title));
        writer.setCreator(QString::fromUtf8(identity::kTitleText).trimmed() + QStringLiteral(" ") +
                          QString::fromUtf8(identity::kSwVersion));

        // Everything measured first, then placed on pages, then drawn: the footer counts the
        // pages.
        Layout layout(&writer);
        layout.title(report.title);
        if (!report.valid()) {
            layout.problems(report);
        }
        for (const Section& s : report.sections) {
            if (!s.heading.empty()) {
                layout.heading(s.heading, 13, 13);
            }
            for (const Part& p : s.parts) {
                layout.part(p, report.deviceGets);
            }
        }
        const std::vector<Page> pages = layout.paginate();
        QPainter painter;
        if (!painter.begin(&writer)) {
            return util::Failure{"Qt's PDF writer could not be painted on"};
        }
        for (std::size_t n = 0; n < pages.size(); ++n) {
            if (n > 0) {
                writer.newPage();
            }
            for (const Placed& placed : pages[n]) {
                layout.draw(painter, placed);
            }
            layout.footer(painter, report, static_cast<int>(n) + 1, static_cast<int>(pages.size()));
        }
        painter.end();
    }
    if (!bytes.startsWith("%PDF")) {
        return util::Failure{"Qt's PDF writer gave no document"};
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace report::pdf

// The module's entry point, found by name when tessaron-cli loads it.
extern "C" __attribute__((visibility("default"))) void
tessaron_report_pdf(const report::Report& report, util::Expected<std::string>* out) {
    *out = report::pdf::reportPdf(report);
}
