#include "gui/dali/GridView.h"

#include "gui/dali/GridModel.h"
#include "gui/parts/ComboBox.h"
#include "gui/parts/Style.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

namespace dali {

namespace {

// Tahoma 8 pt, as the tables use it (11 pixels at 96 dpi). Where Tahoma is missing, the
// windows' own font at that size narrowed to Tahoma's width (the stand-ins are as wide as
// Verdana), so that the texts fit the columns drawn for Tahoma. Taking the windows' family by
// name spares a round of font matching for the missing family at the first paint.
QFont tableFont() {
    static const QFont font = [] {
        const QString tahoma = QStringLiteral("Tahoma");
        if (ui::fontInstalled(tahoma)) {
            QFont f(tahoma);
            f.setPixelSize(11);
            return f;
        }
        QFont f = ui::baseFont();
        f.setPixelSize(11);
        f.setStretch(86);
        return f;
    }();
    return font;
}

QFont boldTableFont() {
    QFont bold = tableFont();
    bold.setBold(true);
    return bold;
}

constexpr int kHeaderHeight = 22;
constexpr int kRowHeight = 22;

// The header row has one fixed height; answering that directly spares the view from measuring
// every header text each time it lays itself out.
class FixedHeightHeader : public QHeaderView {
public:
    FixedHeightHeader(Qt::Orientation orientation, QWidget* parent)
        : QHeaderView(orientation, parent) {}
    QSize sizeHint() const override { return {length(), kHeaderHeight}; }
};

Editor editorOf(const GridModel& model, const QModelIndex& index) {
    return index.column() == 0 ? Editor::None : model.grid().column(index.column()).editor;
}

// The style's check box, drawn once for each state, size and palette and then copied: a table
// page shows dozens of them.
void drawCheckBox(QPainter* painter, const QStyleOptionButton& box, const QStyle* style,
                  const QWidget* widget) {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    using Key = std::tuple<const QStyle*, int, int, int, qint64, qreal>;
    static std::map<Key, QPixmap> drawn;
    const Key key{style,          box.rect.width(),       box.rect.height(),
                  int(box.state), box.palette.cacheKey(), ratio};
    auto it = drawn.find(key);
    if (it == drawn.end()) {
        QPixmap pm(box.rect.size() * ratio);
        pm.setDevicePixelRatio(ratio);
        pm.fill(Qt::transparent);
        QStyleOptionButton at = box;
        at.rect = QRect(QPoint(0, 0), box.rect.size());
        QPainter p(&pm);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &at, &p, widget);
        p.end();
        if (drawn.size() > 64) {
            drawn.clear(); // palettes or styles changed many times: start again
        }
        it = drawn.emplace(key, pm).first;
    }
    painter->drawPixmap(box.rect.topLeft(), it->second);
}

QRect checkBoxRect(const QStyleOptionViewItem& option, const QWidget* widget) {
    QStyleOptionButton opt;
    opt.QStyleOption::operator=(option);
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, widget);
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, box.size(), option.rect);
}

} // namespace

GridDelegate::GridDelegate(GridModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const Editor editor = editorOf(m_model, index);
    if (editor == Editor::List || editor == Editor::ListWithText) {
        auto* combo = new ui::ComboBox(parent);
        combo->setFont(option.font);
        combo->setEditable(editor == Editor::ListWithText);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMaxVisibleItems(16);
        // A long list (the 251 functions) shows 16 rows and a scroll bar, not a screen-tall
        // popup: the style's own popup ignores the row count.
        combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
        if (m_items) {
            combo->addItems(m_items(GridModel::gridRow(index), index.column()));
        }
        const int row = GridModel::gridRow(index);
        const int col = index.column();
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, row, col](int i) {
            if (i < 0) {
                return;
            }
            // The cell takes the chosen entry at once, so whatever reacts to the change sees it.
            emit const_cast<GridDelegate*>(this)->commitData(combo);
            emit const_cast<GridDelegate*>(this)->comboChanged(row, col, combo->itemText(i));
        });
        m_editor = combo;
        if (std::exchange(m_openListAtOnce, false)) {
            // Clicked: the list opens with the editor, not at a second click.
            QTimer::singleShot(0, combo, [combo] { combo->showPopup(); });
        }
        return combo;
    }
    m_openListAtOnce = false;
    if (editor == Editor::Text) {
        auto* line = new QLineEdit(parent);
        line->setMaxLength(std::numeric_limits<int>::max()); // a long text read is kept whole
        line->setFont(option.font);
        line->setFrame(false);
        m_editor = line;
        return line;
    }
    return nullptr;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const QSignalBlocker block(combo);
        const int found = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        combo->setCurrentIndex(found);
        if (combo->isEditable()) {
            combo->setEditText(text);
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (combo->isEditable()) {
            model->setData(index, combo->currentText(), Qt::EditRole);
        } else if (combo->currentIndex() >= 0) {
            // A list without a choice leaves the cell as it was.
            model->setData(index, combo->currentText(), Qt::EditRole);
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, line->text(), Qt::EditRole);
    }
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (opt.state & QStyle::State_HasFocus) {
        opt.font.setBold(true); // the current cell
    }
    const bool checkBox = editorOf(m_model, index) == Editor::CheckBox;
    if (checkBox) {
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator; // drawn centred below
    }
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    if (opt.features & (QStyleOptionViewItem::HasDecoration |
                        QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::WrapText)) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    } else {
        paintCell(painter, opt, style);
    }
    if (checkBox) {
        // A check box centred in the cell, over the cell's colour.
        QStyleOptionButton box;
        box.QStyleOption::operator=(option);
        box.rect = checkBoxRect(option, widget);
        box.state = QStyle::State_Enabled |
                    (opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        drawCheckBox(painter, box, style, widget);
    }
}

void GridDelegate::paintCell(QPainter* painter, const QStyleOptionViewItem& opt,
                             const QStyle* style) const {
    // A cell of one line of text, as the style draws an item but with the text shaped once for
    // its width and once for drawing: the style's own item drawing lays the text out twice with
    // line breaking, which made the table's first paint the slowest part of opening the dialog.
    const QWidget* widget = opt.widget;
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    QPalette::ColorGroup group =
        opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) {
        group = QPalette::Inactive;
    }
    const bool selected = opt.state & QStyle::State_Selected;
    if (!opt.text.isEmpty()) {
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        const QFontMetrics metrics(opt.font);
        QString text = opt.text;
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        int width = metrics.horizontalAdvance(text);
        if (width > textRect.width()) {
            text = metrics.elidedText(text, opt.textElideMode, textRect.width());
            width = metrics.horizontalAdvance(text);
        }
        const QRect at = QStyle::alignedRect(opt.direction, opt.displayAlignment,
                                             QSize(width, metrics.height()), textRect);
        painter->save();
        painter->setClipRect(textRect, Qt::IntersectClip);
        painter->setFont(opt.font);
        painter->setPen(
            opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QPoint(at.left(), at.top() + metrics.ascent()), text);
        painter->restore();
    }
    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = opt.rect;
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor =
            opt.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                               const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (editorOf(m_model, index) != Editor::CheckBox) {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    if (!(model->flags(index) & Qt::ItemIsUserCheckable)) {
        return false;
    }
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        return true; // no second toggle from the double-click's press
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
    }
    if (!toggle) {
        return false;
    }
    const bool on = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void prepareTableFonts() {
    // A font's first use matches it against the system's fonts and sets up its renderer and its
    // shaping tables: a few milliseconds for each of the two. Measuring a text has that done.
    for (const QFont& font : {tableFont(), boldTableFont()}) {
        (void)QFontMetrics(font).horizontalAdvance(QStringLiteral("Device 0123456789"));
    }
}

GridView::GridView(QWidget* parent, const QString& objectName, GridModel& model)
    : QTableView(parent), m_model(model) {
    setObjectName(objectName);
    setFont(tableFont());
    // Rows have a fixed height and no visible header: set before the model arrives, so that
    // attaching 256 rows measures nothing.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    setHorizontalHeader(new FixedHeightHeader(Qt::Horizontal, this));
    horizontalHeader()->setFixedHeight(kHeaderHeight);
    setModel(&model);
    m_delegate = new GridDelegate(model, this);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    setCornerButtonEnabled(false);

    QHeaderView* header = horizontalHeader();
    header->setFont(boldTableFont());
    header->setFixedHeight(kHeaderHeight);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setMinimumSectionSize(8);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Fitting a column is the program's option, not the header's own double-click on a divider.
    disconnect(header, &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    connect(header, &QHeaderView::sectionDoubleClicked, this,
            [this](int column) { emit headerDoubleClicked(column); });
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, [this, header](QPoint pos) {
        const int column = header->logicalIndexAt(pos);
        if (column >= 0) {
            emit headerMenuRequested(column, header->mapToGlobal(pos));
        }
    });

    for (int c = 0; c < model.columnCount(); ++c) {
        const Column& column = model.grid().column(c);
        setColumnWidth(c, column.width);
        setColumnHidden(c, !column.visible);
    }
}

int GridView::currentGridRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? GridModel::gridRow(i) : 0;
}

int GridView::currentGridColumn() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : 0;
}

void GridView::setCurrentGridCell(int row, int column) {
    setCurrentIndex(m_model.indexOf(row, column));
}

void GridView::commitEdit() {
    if (QWidget* editor = m_delegate->openEditor(); editor && state() == EditingState) {
        commitData(editor);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool GridView::clearSelectedCells() {
    QModelIndexList cells = selectionModel()->selectedIndexes();
    if (cells.isEmpty() && currentIndex().isValid()) {
        cells.append(currentIndex());
    }
    bool cleared = false;
    for (const QModelIndex& i : cells) {
        const Editor editor = editorOf(m_model, i);
        const bool clearable = editor == Editor::Text || editor == Editor::ListWithText ||
                               (editor == Editor::List && clearsListCells);
        // The model's own path, as a cell's editor writes a text typed into it.
        if (clearable && (m_model.flags(i) & Qt::ItemIsEditable)) {
            cleared = m_model.setData(i, QString(), Qt::EditRole) || cleared;
        }
    }
    return cleared;
}

void GridView::keyPressEvent(QKeyEvent* event) {
    if (state() != QAbstractItemView::EditingState) {
        if (onKey && onKey(event)) {
            event->accept();
            return;
        }
        const bool clearKey = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
        if (clearKey && event->modifiers() == Qt::NoModifier) {
            event->accept();
            clearSelectedCells();
            return;
        }
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && state() != QAbstractItemView::EditingState) {
        // Enter never reaches the dialog (it would press a button).
        event->accept();
        if (onEnter && onEnter()) {
            return;
        }
        if (currentIndex().isValid()) {
            // Not edit(index): on a cell that cannot be edited it complains on standard error.
            edit(currentIndex(), AllEditTriggers, nullptr);
        }
        return;
    }
    QTableView::keyPressEvent(event);
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // A click on the current cell (or a double-click) opens a list cell's list at once; a key
    // press opens the editor for typing.
    // (The click's editor opens after the double-click interval, through edit(index), which
    // passes every trigger: that one leaves the mark as the click set it.)
    if (trigger != NoEditTriggers && trigger != AllEditTriggers) {
        m_delegate->openNextListAtOnce(trigger == SelectedClicked || trigger == DoubleClicked);
    }
    return QTableView::edit(index, trigger, event);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Enter in an editor commits the cell; with the jump option it then moves on like Enter on
    // the table.
    if (hint == QAbstractItemDelegate::SubmitModelCache && onEnter) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        onEnter();
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.isValid()) {
        m_model.grid().setCurrent(GridModel::gridRow(current), current.column());
    }
}

} // namespace dali
