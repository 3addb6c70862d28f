// The floor of the report benchmark: a program that does what `tessaron-cli report` must do to
// put a report of that shape on disk and nothing more, with none of the project's code. For the
// PDF it lays out tables of ready-made text (the rows, columns and mean cell length the report
// has, the same fonts), each cell once with QTextLayout, and draws them with their borders on a
// QPdfWriter (A4 landscape, 300 dpi), a new page where a row does not fit; then writes the file;
// for the HTML it writes a file of the same size. A file is written the safe way the report is: a
// temporary beside it, flushed, then renamed. Usage: bench-report-floor pdf OUT
// ROWSxCOLUMNS:CELL_LENGTH:HEADER...
//        bench-report-floor html OUT SIZE
#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Shape {
    int rows = 0;
    int columns = 0;
    int cellLength = 0;
    bool header = false;
};

bool parseShape(const char* text, Shape& shape) {
    int header = 0;
    if (std::sscanf(text, "%dx%d:%d:%d", &shape.rows, &shape.columns, &shape.cellLength, &header) !=
            4 ||
        shape.rows < 1 || shape.columns < 1 || shape.cellLength < 0) {
        return false;
    }
    shape.header = header != 0;
    return true;
}

bool writeSafely(const std::string& out, const char* data, std::size_t size) {
    const std::string tmp = out + ".floor-tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    bool ok = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    return ok && std::rename(tmp.c_str(), out.c_str()) == 0;
}

// Ready-made text of `length` characters, a word break every eight.
QString cellText(int row, int column, int length) {
    QString text = QStringLiteral("%1.%2 ").arg(row).arg(column);
    while (text.size() < length) {
        text += (text.size() % 8 == 7) ? QLatin1Char(' ')
                                       : QLatin1Char(static_cast<char>('a' + text.size() % 26));
    }
    text.truncate(length);
    return text;
}

int pdf(int argc, char* argv[], const std::string& out) {
    std::vector<Shape> shapes;
    for (int i = 3; i < argc; ++i) {
        Shape s;
        if (!parseShape(argv[i], s)) {
            return 2;
        }
        shapes.push_back(s);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly)) {
            return 1;
        }
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        writer.setResolution(300);
        QFont base(QStringLiteral("DejaVu Sans"));
        base.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
        QFont body = base;
        body.setPointSizeF(9);
        QFont heading = body;
        heading.setWeight(QFont::Bold);
        heading.setPointSizeF(10);
        QFont cell = base;
        cell.setPointSizeF(7);
        QFont headerCell = cell;
        headerCell.setWeight(QFont::Bold);
        // A4 landscape at 300 dpi less margins of 15 mm
        const qreal left = 177;
        const qreal top = 177;
        const qreal width = 3508 - 2 * left;
        const qreal bottom = 2480 - top;
        QPainter painter(&writer);
        painter.setPen(Qt::black);
        qreal y = top;
        const auto fits = [&](qreal height) {
            if (y + height > bottom) {
                writer.newPage();
                y = top;
            }
        };
        // each text laid out once at its column's width, its cells drawn with their borders
        const auto row = [&](const std::vector<QString>& texts, const QFont& font,
                             qreal columnWidth) {
            std::vector<std::unique_ptr<QTextLayout>> layouts;
            qreal height = 0;
            for (const QString& text : texts) {
                auto layout = std::make_unique<QTextLayout>(text, font, &writer);
                QTextOption option;
                option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                layout->setTextOption(option);
                layout->beginLayout();
                qreal h = 0;
                for (QTextLine line = layout->createLine(); line.isValid();
                     line = layout->createLine()) {
                    line.setLineWidth(columnWidth - 24);
                    line.setPosition(QPointF(0, h));
                    h += line.height();
                }
                layout->endLayout();
                height = std::max(height, h + 24);
                layouts.push_back(std::move(layout));
            }
            fits(height);
            for (std::size_t c = 0; c < layouts.size(); ++c) {
                const QPointF at(left + static_cast<qreal>(c) * columnWidth, y);
                painter.drawRect(QRectF(at, QSizeF(columnWidth, height)));
                layouts[c]->draw(&painter, at + QPointF(12, 12));
            }
            y += height;
        };
        for (std::size_t t = 0; t < shapes.size(); ++t) {
            const Shape& s = shapes[t];
            row({QStringLiteral("Table %1").arg(t + 1)}, heading, width);
            const int rows = s.rows + (s.header ? 1 : 0);
            const qreal columnWidth = width / s.columns;
            for (int r = 0; r < rows; ++r) {
                const bool isHeader = s.header && r == 0;
                std::vector<QString> texts;
                for (int c = 0; c < s.columns; ++c) {
                    texts.push_back(cellText(r, c, s.cellLength));
                }
                row(texts, isHeader ? headerCell : (s.header ? cell : body), columnWidth);
            }
        }
    }
    if (!bytes.startsWith("%PDF")) {
        return 1;
    }
    return writeSafely(out, bytes.constData(), static_cast<std::size_t>(bytes.size())) ? 0 : 1;
}

int html(const std::string& out, const char* sizeText) {
    const long size = std::strtol(sizeText, nullptr, 10);
    if (size < 64) {
        return 2;
    }
    std::string text = "<!DOCTYPE html>\n<html><body><table>\n";
    const std::string end = "</table></body></html>\n";
    const std::string row = "<tr><td>ready-made</td><td>text</td></tr>\n";
    const auto want = static_cast<std::size_t>(size);
    while (text.size() + row.size() + end.size() <= want) {
        text += row;
    }
    text.append(want - text.size() - end.size(), ' ');
    text += end;
    return writeSafely(out, text.data(), text.size()) ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        return 2;
    }
    const std::string form = argv[1];
    const std::string out = argv[2];
    if (form == "pdf") {
        return pdf(argc, argv, out);
    }
    if (form == "html" && argc == 4) {
        return html(out, argv[3]);
    }
    return 2;
}
