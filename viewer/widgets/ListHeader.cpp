#include "viewer/widgets/ListHeader.h"

#include <QStyleOptionHeader>

ListHeader::ListHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    setTextElideMode(Qt::ElideRight);
}

void ListHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // The room the style leaves the caption: the section less its margins and the sort arrow.
    QStyleOptionHeader label = *option;
    label.rect = QRect(0, 0, sectionSize(logicalIndex), height());
    const int width = style()->subElementRect(QStyle::SE_HeaderLabel, &label, this).width();
    option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, width);
}
