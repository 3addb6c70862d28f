/*
 * Turns a selection in a table view into clipboard content, and clipboard text back into grid
 * values. Copying reduces the selection to one rectangle and renders its cell texts twice, as
 * tab-separated text and as an HTML table, so the receiving program can take either. Pasting
 * parses tab-separated text and offers the values to the grid one by one; what cannot go in is
 * collected as refusals, which then become a single message. Rows and columns are grid coordinates
 * throughout, with row 0 holding the headers.
 */
#include "gui/dali/GridClipboard.h"

#include "gui/dali/GridModel.h"
#include "lang/AddedTexts.h"
#include "lang/StringTable.h"
#include "util/Csv.h"
#include "util/Printable.h"

#include <QItemSelectionModel>
#include <QMimeData>
#include <QTableView>
#include <algorithm>

namespace dali {

CellBlock selectedBlock(const QTableView& view) {
    QModelIndexList cells =
        view.selectionModel() ? view.selectionModel()->selectedIndexes() : QModelIndexList();
    if (cells.isEmpty() && view.currentIndex().isValid()) {
        cells.append(view.currentIndex());
    }
    // The default block has right 0 below left 1 and bottom 0 below top 1, so the copy loops run
    // zero times on it.
    if (cells.isEmpty()) {
        return {};
    }
    // Starting from a real cell gives the comparisons below valid limits. Cells (2,3) and (5,1)
    // yield rows 2 to 5 and columns 1 to 3, unselected cells between them included.
    CellBlock block{GridModel::gridRow(cells.front()), cells.front().column(),
                    GridModel::gridRow(cells.front()), cells.front().column()};
    for (const QModelIndex& i : cells) {
        block.top = std::min(block.top, GridModel::gridRow(i));
        block.bottom = std::max(block.bottom, GridModel::gridRow(i));
        block.left = std::min(block.left, i.column());
        block.right = std::max(block.right, i.column());
    }
    return block;
}

QString tabSeparated(const Grid& grid, const CellBlock& block) {
    std::string out;
    for (int r = block.top; r <= block.bottom; ++r) {
        for (int c = block.left; c <= block.right; ++c) {
            // Tabs stand between cells only, while each row, the last included, ends in a line
            // break.
            if (c > block.left) {
                out += '\t';
            }
            out += util::csv::field(cellText(grid, r, c), '\t');
        }
        out += '\n';
    }
    return QString::fromStdString(out);
}

QString htmlTable(const Grid& grid, const CellBlock& block) {
    QString out = QStringLiteral("<table>");
    for (int r = block.top; r <= block.bottom; ++r) {
        out += QStringLiteral("<tr>");
        for (int c = block.left; c <= block.right; ++c) {
            // Plain text: a cell's "<b>" is shown as typed, never as markup.
            QString cell = QString::fromStdString(cellText(grid, r, c)).toHtmlEscaped();
            // The pair goes first: replacing the lone line feed earlier would leave a stray
            // carriage return in the cell. Both follow the escaping, which would otherwise turn
            // the inserted tags into visible text.
            cell.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
            cell.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
            out += QStringLiteral("<td>") + cell + QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>");
    }
    return out + QStringLiteral("</table>");
}

// The caller owns the returned object until it hands it on, for example to the clipboard.
QMimeData* copiedCells(const Grid& grid, const CellBlock& block) {
    auto* data = new QMimeData;
    data->setText(tabSeparated(grid, block));
    data->setHtml(htmlTable(grid, block));
    return data;
}

// Writes straight into the grid, not through the model, so a view on that grid has to be refreshed
// afterwards. Nothing is rolled back: values accepted before or after a refusal stay in place.
std::vector<PasteRefusal> pasteCells(Grid& grid, DaliTable table, int top, int left,
                                     const QString& text,
                                     const std::vector<std::string>& functionList,
                                     const lang::StringTable& texts) {
    std::vector<PasteRefusal> refusals;
    const std::string utf8 = text.toStdString();
    const util::csv::Parsed parsed = util::csv::parse(utf8, '\t', false);
    const std::vector<util::csv::Record>& records = parsed.records;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int row = top + static_cast<int>(i);
        for (std::size_t k = 0; k < records[i].fields.size(); ++k) {
            const int col = left + static_cast<int>(k);
            // The protection put on formula-looking texts comes off first, so the checks and the
            // cell get the plain value.
            const std::string value = util::csv::unprotect(records[i].fields[k]);
            if (!grid.validCell(row, col)) {
                // Empty values beyond the grid pass silently, so trailing tabs or blank lines in
                // the copied text raise no refusal.
                if (!value.empty()) {
                    refusals.push_back({row, col, texts.text(lang::added::kCsvNoCell)});
                }
                // Past the table's last column or row, the first value that has no cell is
                // named and the rest of it left: a sheet of any size costs no more.
                if (col >= grid.colCount() && !value.empty()) {
                    break;
                }
                continue;
            }
            if (col == 0) {
                continue; // row labels copied with their row
            }
            // An accepted value is already in the grid when this returns None; the other results
            // only choose the reason to report, with the offending value appended where it helps
            // the user.
            switch (enterText(grid, table, row, col, value, functionList)) {
            case CellRefusal::None:
                break;
            case CellRefusal::NotInList:
                refusals.push_back(
                    {row, col, texts.text(lang::added::kCsvNotInList) + util::printable(value)});
                break;
            case CellRefusal::NotAFlag:
                refusals.push_back(
                    {row, col, texts.text(lang::added::kCsvNotAFlag) + util::printable(value)});
                break;
            case CellRefusal::Locked:
                refusals.push_back({row, col, texts.text(lang::added::kPasteLocked)});
                break;
            }
        }
        // Stops after the first row below the grid that had a refusal. With 10 grid rows (0 to 9)
        // and 1000 pasted ones, row 10 is reported and the rest is not visited; blank rows there
        // do not end the loop.
        if (row >= grid.rowCount() && !refusals.empty() && refusals.back().row == row) {
            break;
        }
    }
    if (parsed.unclosedLine > 0) {
        refusals.push_back({top + static_cast<int>(records.size()), left,
                            texts.text(lang::added::kCsvUnclosedQuote)});
    }
    return refusals;
}

std::string pasteRefusalText(const lang::StringTable& texts, const Grid& grid,
                             const std::vector<PasteRefusal>& refusals) {
    std::string out = texts.text(lang::added::kPasteRefused);
    // A paste of a whole sheet into a small table: the first lines say enough.
    constexpr std::size_t kShown = 20;
    for (std::size_t i = 0; i < refusals.size() && i < kShown; ++i) {
        const int col = refusals[i].column;
        // Grid row 0 holds the column headers. A refusal may lie past the last column, where there
        // is no header to read, so the bare number is used.
        const std::string column = col >= 0 && col < grid.colCount()
                                       ? util::printable(grid.text(0, col))
                                       : std::to_string(col);
        out += '\n' + lang::formatMessage(texts.text(lang::added::kPasteRow), {refusals[i].row}) +
               column + ": " + refusals[i].reason;
    }
    if (refusals.size() > kShown) {
        out += "\n...";
    }
    return out;
}

} // namespace dali
