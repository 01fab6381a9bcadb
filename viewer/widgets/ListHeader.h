// The column header of the viewer's lists: a caption wider than its column ends in an ellipsis instead of being cut
// off (Qt's header clips captions, also with an elide mode set).
#pragma once

#include <QHeaderView>

class ListHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit ListHeader(QWidget *parent = nullptr);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
};
