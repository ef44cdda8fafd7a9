/*
 * Shows the entries of FunctionList as rows of a list widget, painted by a delegate in fixed
 * colours. Sorting stays off, so a row's number is the entry's index in the table; RowChosen
 * reports that number and ShowSelected takes it. A selection by the user goes out through
 * RowChosen, one made by ShowSelected stays silent, and a few keys are diverted to WindowKey
 * before the list can act on them.
 */
#include "shell/function_list_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "engine/function_list.h"
#include "shell/display_window.h"

namespace pixloom::shell {
namespace {

class RowPainter final : public QStyledItemDelegate {
public:
    RowPainter(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int row = index.row();
        const QColor text = IsHeaderRow(row) ? QColor(0, 0, 192) : QColor(Qt::black);
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(option.rect, selected ? QColor(192, 0, 0) : QColor(Qt::white));
        painter->setPen(selected ? QColor(Qt::white) : text);
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), height_);
    }

private:
    int height_;
};

}  // namespace

FunctionListView::FunctionListView(int rowHeight, QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new RowPainter(rowHeight, this));
    setUniformItemSizes(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (std::string_view text : FunctionList)
        addItem(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means that no row is current, so losing the selection is not reported as a
        // choice.
        if (!signalsBlocked() && row >= 0) Q_EMIT RowChosen(row);
    });
}

bool FunctionListView::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        switch (k->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Shift:
        case Qt::Key_Escape:
        case Qt::Key_U:
        case Qt::Key_F1:
            // A held Shift is reported once, without its repeats; the other keys listed pass their
            // repeats on. Either way the list itself never handles them.
            if (!k->isAutoRepeat() || k->key() != Qt::Key_Shift)
                Q_EMIT WindowKey(KeyCode(k->key()), e->type() == QEvent::KeyPress);
            return true;
        default: break;
        }
    }
    return QListWidget::event(e);
}

bool FunctionListView::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) return false;
    return QListWidget::viewportEvent(e);
}

void FunctionListView::ShowSelected(int row) {
    // While signals are blocked, currentRowChanged does not reach the constructor's lambda, so
    // RowChosen stays quiet. The blocker restores the earlier state on return.
    const QSignalBlocker quiet(this);
    if (row >= 0 && row < count()) {
        setCurrentRow(row);
        scrollToItem(item(row));
    } else {
        // A row outside the list, such as -1, leaves nothing selected.
        clearSelection();
        setCurrentRow(-1);
    }
}

}  // namespace pixloom::shell
