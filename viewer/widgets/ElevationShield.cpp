#include "viewer/widgets/ElevationShield.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

namespace {

// A shield quartered blue and yellow, as the system draws the elevation mark.
QPixmap drawnShield(int size) {
    const int height = std::max(size, 8);
    const int width = height * 7 / 8;
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width - 1.0;
    const qreal h = height - 1.0;
    QPainterPath shield;
    shield.moveTo(w / 2, 0.5);
    shield.lineTo(w, h * 0.15);
    shield.cubicTo(w, h * 0.6, w * 0.8, h * 0.85, w / 2, h);
    shield.cubicTo(w * 0.2, h * 0.85, 0.5, h * 0.6, 0.5, h * 0.15);
    shield.closeSubpath();
    painter.setClipPath(shield);
    const QColor blue(38, 92, 184);
    const QColor yellow(250, 200, 40);
    painter.fillRect(QRectF(0, 0, w / 2, h * 0.45), blue);
    painter.fillRect(QRectF(w / 2, 0, w / 2 + 1, h * 0.45), yellow);
    painter.fillRect(QRectF(0, h * 0.45, w / 2, h), yellow);
    painter.fillRect(QRectF(w / 2, h * 0.45, w / 2 + 1, h), blue);
    painter.setClipping(false);
    painter.setPen(QPen(QColor(40, 40, 60), 1.0));
    painter.drawPath(shield);
    return pixmap;
}

} // namespace

QIcon elevationShield(int size) {
    const QIcon own = QApplication::style()->standardIcon(QStyle::SP_VistaShield);
    if (!own.isNull() && !own.availableSizes().isEmpty())
        return own;
    return QIcon(drawnShield(size));
}
