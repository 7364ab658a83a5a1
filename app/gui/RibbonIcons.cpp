/*
 * Draws each ribbon and button picture at run time with QPainter into a square, transparent
 * pixmap, then wraps that pixmap in a QIcon. icon() sets up what all pictures share (antialiasing
 * and a navy pen whose width grows with the size) and picks one drawing helper by the Picture
 * value. Each helper draws into the rectangle (0, 0, size, size) and sets its own brush, and some
 * set their own pen. Every shape is placed as a fraction of the width and height, so one picture
 * scales to any requested size.
 */
#include "RibbonIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace venor::ribbonIcons
{

    namespace
    {
        // The outline colour set by icon(); the helpers that replace the pen (spreadsheet, number)
        // draw their later strokes in their own colour.
        const QColor kNavy(0, 0, 128);

        void envelope(QPainter& p, const QRectF& r)
        {
            // The body is inset 10% at the sides, 25% at the top and 20% at the bottom: at size 40
            // it runs from x 4 to 36 and y 10 to 32, and the flap's point lands at y 21 + 2.2 =
            // 23.2.
            const QRectF body = r.adjusted(r.width() * 0.1, r.height() * 0.25, -r.width() * 0.1, -r.height() * 0.2);
            p.setBrush(QColor(250, 250, 240));
            p.drawRect(body);
            QPainterPath flap;
            flap.moveTo(body.topLeft());
            flap.lineTo(body.center().x(), body.center().y() + body.height() * 0.1);
            flap.lineTo(body.topRight());
            // The brush is cleared so that the open flap path is stroked only; with the cream
            // brush still set, the V would be filled as a closed triangle.
            p.setBrush(Qt::NoBrush);
            p.drawPath(flap);
        }

        void clock(QPainter& p, const QRectF& r)
        {
            // The face is inset 12% on every side; one hand points up to 20% below the face's top
            // and the other right to 25% short of its right edge.
            const QRectF face = r.adjusted(r.width() * 0.12, r.height() * 0.12, -r.width() * 0.12, -r.height() * 0.12);
            p.setBrush(QColor(250, 250, 240));
            p.drawEllipse(face);
            const QPointF c = face.center();
            p.drawLine(c, QPointF(c.x(), face.top() + face.height() * 0.2));
            p.drawLine(c, QPointF(face.right() - face.width() * 0.25, c.y()));
        }

        void flash(QPainter& p, const QRectF& r)
        {
            QPolygonF bolt;
            const qreal w = r.width(), h = r.height();
            // The points are fractions of r's width and height with no offset by r's top-left, so
            // the bolt lands inside r only because icon() passes a rectangle at the origin.
            bolt << QPointF(w * 0.55, h * 0.08) << QPointF(w * 0.25, h * 0.55) << QPointF(w * 0.48, h * 0.55)
                 << QPointF(w * 0.4, h * 0.92) << QPointF(w * 0.75, h * 0.4) << QPointF(w * 0.52, h * 0.4);
            p.setBrush(QColor(255, 200, 0));
            p.drawPolygon(bolt);
        }

        void bell(QPainter& p, const QRectF& r)
        {
            const qreal w = r.width(), h = r.height();
            QPainterPath path;
            path.moveTo(w * 0.2, h * 0.72);
            // Two cubic curves form the bell's left and right sides, which meet at the top (0.5,
            // 0.18); closeSubpath then draws the rim straight across at 72% of the height.
            path.cubicTo(w * 0.3, h * 0.6, w * 0.25, h * 0.2, w * 0.5, h * 0.18);
            path.cubicTo(w * 0.75, h * 0.2, w * 0.7, h * 0.6, w * 0.8, h * 0.72);
            path.closeSubpath();
            p.setBrush(QColor(255, 210, 80));
            p.drawPath(path);
            p.drawEllipse(QPointF(w * 0.5, h * 0.8), w * 0.07, h * 0.07);
        }

        void spreadsheet(QPainter& p, const QRectF& r)
        {
            const QRectF sheet = r.adjusted(r.width() * 0.15, r.height() * 0.1, -r.width() * 0.15, -r.height() * 0.1);
            p.setBrush(Qt::white);
            p.drawRect(sheet);
            p.setPen(QPen(QColor(33, 115, 70), 1));
            // Three horizontal lines divide the sheet into quarters (i = 1..3), and one vertical
            // line splits it down the middle.
            for (int i = 1; i < 4; ++i) {
                const qreal y = sheet.top() + sheet.height() * i / 4;
                p.drawLine(QPointF(sheet.left(), y), QPointF(sheet.right(), y));
            }
            p.drawLine(QPointF(sheet.center().x(), sheet.top()), QPointF(sheet.center().x(), sheet.bottom()));
            // The green header band is filled after the grid, so it paints over the part of the
            // middle line that falls in the top quarter.
            p.fillRect(QRectF(sheet.left(), sheet.top(), sheet.width(), sheet.height() / 4), QColor(33, 115, 70));
        }

        void number(QPainter& p, const QRectF& r, bool block)
        {
            // The phone body takes the middle 40% of the width and 80% of the height.
            const QRectF phone = r.adjusted(r.width() * 0.3, r.height() * 0.1, -r.width() * 0.3, -r.height() * 0.1);
            p.setBrush(QColor(230, 230, 230));
            p.drawRoundedRect(phone, 3, 3);
            // The stroke width is 8% of the size, e.g. 3.2 px at size 40. A block draws a red
            // diagonal across the phone; an unblock draws a green check mark in two strokes.
            p.setPen(QPen(block ? QColor(200, 0, 0) : QColor(0, 150, 0), r.width() * 0.08));
            if (block) {
                p.drawLine(r.topLeft() + QPointF(r.width() * 0.2, r.height() * 0.2),
                           r.bottomRight() - QPointF(r.width() * 0.2, r.height() * 0.2));
            } else {
                p.drawLine(QPointF(r.width() * 0.25, r.height() * 0.55), QPointF(r.width() * 0.45, r.height() * 0.75));
                p.drawLine(QPointF(r.width() * 0.45, r.height() * 0.75), QPointF(r.width() * 0.8, r.height() * 0.3));
            }
        }
    } // namespace

    QIcon icon(Picture picture, int size)
    {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen width is size / 20 but never less than 1: size 40 gives 2, and size 16 gives
        // 0.8, which is raised to 1.
        p.setPen(QPen(kNavy, std::max(1.0, size / 20.0)));
        const QRectF r(0, 0, size, size);
        // There is no default case: a value outside the enum leaves the pixmap fully transparent.
        switch (picture) {
        case Picture::Envelope:
            envelope(p, r);
            break;
        case Picture::Clock:
            clock(p, r);
            break;
        case Picture::Flash:
            flash(p, r);
            break;
        case Picture::Bell:
            bell(p, r);
            break;
        case Picture::Spreadsheet:
            spreadsheet(p, r);
            break;
        case Picture::BlockNumber:
            number(p, r, true);
            break;
        case Picture::UnblockNumber:
            number(p, r, false);
            break;
        }
        return QIcon(pixmap);
    }

} // namespace venor::ribbonIcons
