// The floor of the DALI Access benchmark: a bare dialog of the same size and modality holding one
// QTableView of the same place, rows and shown columns, painted with as many threads as the
// program's, from creation to the first painted frame and on to the first idle moment, after a
// first window and a moment, as the measured program.
// Usage: bench-dali-floor REPORT THREADS MODALITY W H X Y VIEW_W VIEW_H HEADER_H ROWS ROW_H
//                         COLUMN_WIDTH...
#include "FirstFrame.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QHeaderView>
#include <QTableView>
#include <QThreadPool>
#include <vector>

namespace {

class TextModel : public QAbstractTableModel {
public:
    TextModel(int rows, int columns) : m_rows(rows), m_columns(columns) {}
    int rowCount(const QModelIndex& = {}) const override { return m_rows; }
    int columnCount(const QModelIndex& = {}) const override { return m_columns; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) {
            return {};
        }
        return QStringLiteral("Cell %1.%2").arg(index.row() + 1).arg(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            return QStringLiteral("Column %1").arg(section);
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    int m_rows;
    int m_columns;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc < 13) {
        return 2;
    }
    QThreadPool::globalInstance()->setMaxThreadCount(std::atoi(argv[2]));
    const auto modality = static_cast<Qt::WindowModality>(std::atoi(argv[3]));
    std::vector<int> n;
    for (int i = 4; i < argc; ++i) {
        n.push_back(std::atoi(argv[i]));
    }
    const int rows = n[7];

    first_frame::warmUp();
    first_frame::idle(first_frame::kReactionMs); // as long as the measured program waits
    CALLGRIND_START_INSTRUMENTATION;
    const first_frame::Mark start;
    QDialog dialog;
    dialog.setWindowModality(modality);
    dialog.setFixedSize(n[0], n[1]);
    TextModel model(rows, static_cast<int>(n.size()) - 9);
    auto* view = new QTableView(&dialog);
    view->setGeometry(n[2], n[3], n[4], n[5]);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(n[8]);
    view->horizontalHeader()->setFixedHeight(n[6]);
    view->setModel(&model);
    for (std::size_t c = 9; c < n.size(); ++c) {
        view->setColumnWidth(static_cast<int>(c - 9), n[c]);
    }
    dialog.show();
    first_frame::waitForFirstFrame(dialog);
    const first_frame::Mark frame = first_frame::frameMark();
    first_frame::waitForIdle();
    first_frame::reportAndExit(argv[1], frame, &start);
}
