#include "report/pdf/ReportPdf.h"

#include "util/Identity.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <memory>

namespace report::pdf {

namespace {

QString qs(const std::string& text) {
    // displayText: the document's texts go in as plain text, never as markup
    return QString::fromStdString(displayText(text));
}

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

class Writer {
public:
    explicit Writer(QTextDocument& doc) : m_cursor(&doc) {
        m_body.setFontPointSize(9);
        m_heading = m_body;
        m_heading.setFontWeight(QFont::Bold);
        m_cell = m_body;
        m_cell.setFontPointSize(7);
        m_headerCell = m_cell;
        m_headerCell.setFontWeight(QFont::Bold);
        m_digestCell = m_cell;
        m_digestCell.setFontFamilies({QStringLiteral("DejaVu Sans Mono")});
        m_digestCell.setFontFixedPitch(true);
    }

    void heading(const std::string& text, double points, bool first = false) {
        QTextBlockFormat block;
        block.setTopMargin(first ? 0 : points);
        block.setBottomMargin(points / 3);
        block.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        if (!first) {
            m_cursor.insertBlock(block);
        } else {
            m_cursor.setBlockFormat(block);
        }
        QTextCharFormat f = m_heading;
        f.setFontPointSize(points);
        m_cursor.insertText(qs(text), f);
    }

    void paragraph(const std::string& text, const QTextCharFormat& format) {
        m_cursor.insertBlock(QTextBlockFormat());
        m_cursor.insertText(qs(text), format);
    }

    void problems(const Report& report) {
        QTextCharFormat red = m_heading;
        red.setForeground(QColor(0xCC, 0, 0));
        paragraph(report.problemsHeading, red);
        red.setFontWeight(QFont::Normal);
        QTextListFormat list;
        list.setStyle(QTextListFormat::ListDisc);
        m_cursor.insertList(list);
        bool first = true;
        for (const std::string& p : report.problems) {
            if (!first) {
                m_cursor.insertBlock();
            }
            first = false;
            m_cursor.insertText(qs(p), red);
        }
        m_cursor.insertBlock(QTextBlockFormat());
        m_cursor.setBlockFormat(QTextBlockFormat()); // out of the list
    }

    void part(const Part& part) {
        if (!part.heading.empty()) {
            heading(part.heading, 10);
        }
        if (part.table.rows.empty()) {
            paragraph(part.empty, m_body);
            return;
        }
        const bool pairs = part.table.header.empty();
        const int header = pairs ? 0 : 1;
        const int rows = static_cast<int>(part.table.rows.size()) + header;
        const int columns =
            static_cast<int>(pairs ? part.table.rows.front().size() : part.table.header.size());
        QTextTableFormat format;
        format.setHeaderRowCount(header);
        format.setBorder(1);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(QColor(0x99, 0x99, 0x99));
        // Collapsed borders would look the same and take four times as long to lay out.
        format.setBorderCollapse(false);
        format.setCellPadding(2);
        format.setCellSpacing(0);
        format.setTopMargin(4);
        format.setBottomMargin(6);
        if (!pairs) {
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        }
        // The cursor stands in the first cell; it is moved from cell to cell, as looking each
        // cell up (cellAt) takes longer the larger the table is.
        m_cursor.insertTable(rows, columns, format);
        if (!pairs) {
            fillRow(columns, part.table.header, m_headerCell);
        }
        for (const std::vector<std::string>& row : part.table.rows) {
            fillRow(columns, row, pairs ? m_body : m_cell, part.table.digestColumn);
        }
        m_cursor.movePosition(QTextCursor::End);
    }

private:
    // One row's cells from the cursor's cell on; the cursor ends in the next row's first cell.
    void fillRow(int columns, const std::vector<std::string>& cells, const QTextCharFormat& format,
                 int digestColumn = -1) {
        for (int c = 0; c < columns; ++c) {
            const std::size_t i = static_cast<std::size_t>(c);
            if (c == digestColumn) {
                QTextBlockFormat unbroken;
                unbroken.setNonBreakableLines(true);
                m_cursor.setBlockFormat(unbroken);
            }
            if (i < cells.size()) {
                m_cursor.insertText(qs(cells[i]), c == digestColumn ? m_digestCell : format);
            }
            m_cursor.movePosition(QTextCursor::NextCell);
        }
    }

    QTextCursor m_cursor;
    QTextCharFormat m_body;
    QTextCharFormat m_heading;
    QTextCharFormat m_cell;
    QTextCharFormat m_headerCell;
    QTextCharFormat m_digestCell;
};

} // namespace

bool reportPdf(const Report& report, std::string& pdf, std::string& error) {
    const Application application;
    QTextDocument doc;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    // Any letter spacing turns off the ligatures of scripts that need none ("ff" would come out
    // of the PDF as one character, and a search for "Off" would not find it); joining scripts
    // are still shaped.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
    doc.setDefaultFont(font);
    {
        Writer w(doc);
        w.heading(report.title, 16, true);
        if (!report.valid()) {
            w.problems(report);
        }
        for (const Section& s : report.sections) {
            if (!s.heading.empty()) {
                w.heading(s.heading, 13);
            }
            for (const Part& p : s.parts) {
                w.part(p);
            }
        }
    }

    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly)) {
            error = buffer.errorString().toStdString();
            return false;
        }
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        writer.setResolution(300);
        writer.setTitle(qs(report.title));
        writer.setCreator(QString::fromUtf8(identity::kTitleText).trimmed() + QStringLiteral(" ") +
                          QString::fromUtf8(identity::kSwVersion));
        // the document's own 2 cm margins and page numbers
        doc.print(&writer);
    }
    if (!bytes.startsWith("%PDF")) {
        error = "Qt's PDF writer gave no document";
        return false;
    }
    pdf.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

} // namespace report::pdf

// The module's entry point, found by name when tessaron-cli loads it.
extern "C" __attribute__((visibility("default"))) bool
tessaron_report_pdf(const report::Report& report, std::string& pdf, std::string& error) {
    return report::pdf::reportPdf(report, pdf, error);
}
